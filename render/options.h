// The command line of lumpet-render, parsed and checked before anything runs.
#pragma once

#include <string>
#include <vector>

#include "params/presets.h"

struct Setting {
    std::string name;  // a parameter name (any case) or an index
    float value;       // 0..1
    std::string text;  // as given, for messages
};

struct Options {
    std::vector<std::string> inputs;  // one, or with --out-dir any number; "-" is standard input
    std::string output;       // without --out-dir; "-" is standard output
    std::string outDir;       // the folder for a batch's outputs
    int jobs = 0;             // files rendered at once; 0: one per processor this program may use
    bool force = false;       // a batch may replace existing outputs
    std::string type;         // the output's container ("wav", "flac", ...); empty: from its name
    std::string plugin;       // empty: look for the Lumpet library
    const Preset* preset = nullptr;  // Lumpet's factory preset, applied before the settings
    std::vector<Setting> settings;
    bool list = false;
    std::string loadState;
    std::string saveState;
    int block = 512;
    int precision = 32;
    double tail = 0.0;        // seconds of silence after the input
    std::string format;       // empty: the input's sample type
    std::string demo;         // folder for the demo files
    bool help = false;
    bool version = false;
};

// Throws UsageFailure for anything that cannot be run.
Options parseOptions(const std::vector<std::string>& arguments);

const char* usageText();

// "lumpet-render 1.0.0": the first line of --version, which is all it prints.
std::string versionText();
