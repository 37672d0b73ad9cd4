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

// Each chosen by ear and by spectrogram on the demo material (lumpet-render --demo).
constexpr Preset kPresetTable[] = {
    // Every note snaps the filter open and it closes within a beat.
    {"Quick Wah", "quick-wah", {0.45f, 0.75f, 0.25f, 0.85f, 0.6f, 0.6f, 0.8f}},
    // A long rise that the following notes hold up, falling back over seconds.
    {"Slow Sweep", "slow-sweep", {0.7f, 0.88f, 0.15f, 0.95f, 0.55f, 0.5f, 0.8f}},
    // Bright at rest; each note pulls the cutoff down, then it opens again.
    {"Reverse Sweep", "reverse-sweep", {0.5f, 0.8f, 0.6f, 0.1f, 0.5f, 0.5f, 0.8f}},
    // A narrow, ringing peak that moves with the level like a vowel.
    {"Vowel", "vowel", {0.55f, 0.8f, 0.3f, 0.7f, 0.85f, 0.7f, 0.5f}},
    // A gentle low-pass that opens a little with the playing.
    {"Touch", "touch", {0.5f, 0.75f, 0.45f, 0.65f, 0.2f, 0.5f, 1.0f}},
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
