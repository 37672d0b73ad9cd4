// The audio of one processing call for the VST3 and CLAP harnesses: two
// input and two output channels with guard samples past the largest block,
// laid out apart, in place or crosswise as the input picks, Lumpet Key's key
// channels, and the checks after the call. A stray channel stands for any
// channel past the second, which the plug-in must leave alone.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "fuzz/session.h"

template <class Sample>
class StereoBlock {
public:
    static constexpr std::uint32_t kMaxFrames = 2048;
    static constexpr std::uint32_t kLength = kMaxFrames + 8;

    Sample* in[3] = {};   // the plug-in's input channels: left, right, stray
    Sample* out[3] = {};  // its output channels
    Sample* key[2] = {};  // Lumpet Key's key channels of their own (prepareKey)

    // Fuzzed inputs, NaN in outputs no input shares, and the layout the input
    // picks; clears `modest` when an input sample of the first `frames` is
    // finite but above 1e6.
    void prepare(FuzzInput& input, std::uint32_t frames, bool& modest)
    {
        fillSamples(input, channel_[0]);
        fillSamples(input, channel_[1]);
        std::fill(channel_[2].begin(), channel_[2].end(), std::numeric_limits<Sample>::quiet_NaN());
        std::fill(channel_[3].begin(), channel_[3].end(), std::numeric_limits<Sample>::quiet_NaN());
        std::fill(channel_[4].begin(), channel_[4].end(), Sample(0.25));
        const int layout = input.byte() % 3;  // 0 apart, 1 in place, 2 in place and crosswise
        in[0] = channel_[0].data();
        in[1] = channel_[1].data();
        out[0] = layout == 0 ? channel_[2].data() : layout == 1 ? in[0] : in[1];
        out[1] = layout == 0 ? channel_[3].data() : layout == 1 ? in[1] : in[0];
        in[2] = out[2] = channel_[4].data();
        key[0] = channel_[5].data();
        key[1] = channel_[6].data();
        noteModest(in, frames, modest);
        for (int c = 0; c < kChannels; ++c) {
            before_[c] = channel_[c];
        }
    }

    // Lumpet Key's key, after prepare: fuzzed samples in the key's own
    // channels, and the two channels a host hands over: those, the input's,
    // the output's (the plug-in writes what it reads as the key), or crossed.
    void prepareKey(FuzzInput& input, std::uint32_t frames, bool& modest, Sample** channels)
    {
        fillSamples(input, channel_[5]);
        fillSamples(input, channel_[6]);
        before_[5] = channel_[5];
        before_[6] = channel_[6];
        noteModest(key, frames, modest);
        const std::uint8_t pick = input.byte() % 4;
        Sample* const* from = pick == 0 ? key : pick == 1 ? in : out;
        channels[0] = from[pick == 3 ? 1 : 0];
        channels[1] = from[pick == 3 ? 0 : 1];
        channels[2] = in[2];
    }

    // Back to the samples prepare left, to play the same call again.
    void restore()
    {
        for (int c = 0; c < kChannels; ++c) {
            channel_[c] = before_[c];
        }
    }

    // Only the first `written` frames of the two outputs may have changed,
    // and they must be finite when `expectFinite`.
    void check(std::uint32_t written, bool expectFinite) const
    {
        for (int c = 0; c < kChannels; ++c) {
            const bool isOutput = channel_[c].data() == out[0] || channel_[c].data() == out[1];
            const std::uint32_t from = isOutput ? written : 0;
            if (std::memcmp(channel_[c].data() + from, before_[c].data() + from,
                            (kLength - from) * sizeof(Sample)) != 0) {
                fail(isOutput ? "a sample past the block was written"
                     : c == 4 ? "a channel past the second was written"
                     : c >= 5 ? "the key was written"
                              : "an input was written");
            }
        }
        for (int c = 0; expectFinite && c < 2; ++c) {
            for (std::uint32_t i = 0; i < written; ++i) {
                if (!std::isfinite(static_cast<double>(out[c][i]))) {
                    fail("non-finite output from modest inputs");
                }
            }
        }
    }

private:
    static constexpr int kChannels = 7;  // in, in, out, out, stray, key, key

    // Clears `modest` when a sample of the first `frames` is finite but above 1e6.
    static void noteModest(Sample* const* channels, std::uint32_t frames, bool& modest)
    {
        for (int c = 0; c < 2; ++c) {
            for (std::uint32_t i = 0; i < std::min(frames, kMaxFrames); ++i) {
                const double x = channels[c][i];
                if (std::isfinite(x) && std::fabs(x) > 1e6) {
                    modest = false;
                }
            }
        }
    }

    std::vector<Sample> channel_[kChannels] = {
        std::vector<Sample>(kLength), std::vector<Sample>(kLength), std::vector<Sample>(kLength),
        std::vector<Sample>(kLength), std::vector<Sample>(kLength), std::vector<Sample>(kLength),
        std::vector<Sample>(kLength)};
    std::vector<Sample> before_[kChannels];
};

// One instance of each width, kept for the whole run (a block's buffers are
// large; allocating them per call would slow the fuzzer down).
template <class Sample>
StereoBlock<Sample>& stereoBlock()
{
    static StereoBlock<Sample> held;
    return held;
}

// A block's frame count as a host may give it: 0, 1, or up to the buffers' length.
inline std::uint32_t pickBlockFrames(FuzzInput& input)
{
    const std::uint8_t pick = input.byte() % 8;
    return pick == 0 ? 0 : pick == 1 ? 1 : 1 + input.u16() % StereoBlock<float>::kMaxFrames;
}

// How often to play one call: now and then many times over, since some
// states (a hold at the slowest attack) come only after 100000 frames.
inline int pickRepeats(FuzzInput& input)
{
    const std::uint8_t pick = input.byte();
    return pick < 8 ? 1 + 16 * pick : 1;
}
