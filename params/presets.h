// The factory presets: one table that the LV2 bundle's presets and
// lumpet-render's --preset read.
#pragma once

#include <string_view>

#include "params/parameters.h"

struct Preset {
    const char* name;        // what a host shows
    const char* id;          // lower case and dashes: the LV2 preset URI's fragment ends in it
    ParameterValues values;  // in index order: attack, release, basefrq, movefrq, baseres, moveres, output
};

// Each chosen by spectrogram and level on the demo material (lumpet-render --demo).
constexpr Preset kPresetTable[] = {
    // Every hit snaps the filter open to about 4 kHz; it falls back to 1 kHz within a beat.
    {"Quick Wah", "quick-wah", {0.45f, 0.75f, 0.25f, 0.85f, 0.6f, 0.6f, 1.0f}},
    // Rises over a bar from about 2 to 5 kHz as the notes go on, and sinks over seconds.
    {"Slow Sweep", "slow-sweep", {0.78f, 0.9f, 0.12f, 0.95f, 0.55f, 0.5f, 0.8f}},
    // Open at rest; each hit pulls the cutoff down to about 500 Hz, then it climbs back.
    {"Reverse Sweep", "reverse-sweep", {0.5f, 0.8f, 0.65f, 0.05f, 0.5f, 0.5f, 0.9f}},
    // A narrow ringing peak that glides from 3 kHz down to 1.5 kHz after each hit.
    {"Vowel", "vowel", {0.55f, 0.8f, 0.35f, 0.7f, 0.75f, 0.5f, 1.0f}},
    // A gentle low-pass that takes the top off and opens a little with the playing.
    {"Touch", "touch", {0.5f, 0.75f, 0.38f, 0.7f, 0.3f, 0.5f, 1.0f}},
};
constexpr int kNumPresets = sizeof kPresetTable / sizeof kPresetTable[0];

constexpr char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// The preset whose name or id is `text`, in any case; null for none.
constexpr const Preset* findPreset(std::string_view text)
{
    for (const Preset& preset : kPresetTable) {
        if (sameIgnoringCase(text, preset.name) || sameIgnoringCase(text, preset.id)) {
            return &preset;
        }
    }
    return nullptr;
}

// Every value within 0..1, and no name or id that another preset answers to.
constexpr bool presetTableIsSound()
{
    for (const Preset& preset : kPresetTable) {
        for (const ParameterInfo& info : kParameterTable) {
            const float value = preset.values.*info.field;
            if (!(value >= 0.0f && value <= 1.0f)) {
                return false;
            }
        }
        if (findPreset(preset.name) != &preset || findPreset(preset.id) != &preset) {
            return false;
        }
    }
    return true;
}
static_assert(presetTableIsSound(), "preset values lie in 0..1; names and ids are unique");
