// The renders that the Linux and the Windows builds of the plug-in must agree
// on: a table of settings, a test signal that is the same bits on every
// platform, and both processing paths through the plug-in's record.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace agreement {

struct Case {
    const char* name;
    float values[7];      // parameters in index order
    float sampleRate;
    std::size_t block;    // frames per processing call
    bool automate;        // the base cutoff moves from block to block
    float inputGain;
};

const std::vector<Case>& cases();

constexpr std::size_t kFrames = 44100;

// One case through a fresh instance of the loaded plug-in: the 64-bit path's
// left and right outputs, then the 32-bit path's (each kFrames long), widened.
std::vector<double> render(const Case& c);

}  // namespace agreement
