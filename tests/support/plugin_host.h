// A small VST 2.4 host for tests: loads the built plug-in with dlopen and
// speaks to it only through the AEffect record, as a host does.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vst2/interface/aeffect.h"

namespace testhost {

// The plug-in under test: $LUMPET_PLUGIN, else the library this test was built beside.
const std::string& pluginPath();

// What the host callback answers and remembers. One per process; tests reset it.
struct HostState {
    VstIntPtr versionAnswer = kVstVersion;
    std::vector<VstInt32> opcodes;  // every callback opcode received, in order
};
HostState& host();
VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                       void* ptr, float opt);

// The loaded library; loaded once per process and kept.
VstEntryProc entryPoint(const char* name = "VSTPluginMain");

// One effect instance, closed when the object goes.
class Effect {
public:
    // Calls the entry point with hostCallback; fails the test if it yields null.
    Effect();
    explicit Effect(AEffect* record) : record_(record) {}
    ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    AEffect* record() const { return record_; }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f);
    VstIntPtr close();  // effClose; the record is gone afterwards

    void setParameter(VstInt32 index, float value);
    float getParameter(VstInt32 index);
    void setSampleRate(float rate) { dispatch(effSetSampleRate, 0, 0, nullptr, rate); }

    // Text answers through a canaried buffer; the text is what precedes the first zero.
    std::string text(VstInt32 opcode, VstInt32 index = 0);

    std::vector<unsigned char> chunk(bool preset = false);
    VstIntPtr setChunk(const std::vector<unsigned char>& bytes, bool preset = false);

    // Runs one block on the named path, on separate input and output buffers.
    void process(const std::vector<float>& inL, const std::vector<float>& inR,
                 std::vector<float>& outL, std::vector<float>& outR);
    void process(const std::vector<double>& inL, const std::vector<double>& inR,
                 std::vector<double>& outL, std::vector<double>& outR);
    void processReplacing(float** in, float** out, VstInt32 frames);
    void processDoubleReplacing(double** in, double** out, VstInt32 frames);

private:
    AEffect* record_ = nullptr;
};

// Stereo blocks of a signal, both channels.
template <typename Sample>
struct Stereo {
    std::vector<Sample> left;
    std::vector<Sample> right;
    explicit Stereo(std::size_t frames = 0) : left(frames), right(frames) {}
    std::size_t frames() const { return left.size(); }
};

// Deterministic test signal: decaying tones and bursts, with some silence.
Stereo<float> musicLike(std::size_t frames, std::uint32_t seed = 1);

// A key unlike the input: bursts of a low tone, on for one third of each
// 2100 frames; the right channel is the left's inverse at half its level.
template <typename Sample>
Stereo<Sample> keyBursts(std::size_t frames)
{
    Stereo<Sample> key(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double on = (i / 700) % 3 == 1 ? 0.9 : 0.0;
        key.left[i] = static_cast<Sample>(on * std::sin(0.02 * static_cast<double>(i)));
        key.right[i] = static_cast<Sample>(-0.5 * key.left[i]);
    }
    return key;
}

// Spacing of floats just above the magnitude of x: one unit in the last
// place of a float output there.
double floatUnit(double x);

// The state chunk as the format lays it out, built here rather than by the
// code under test: the seven values as little-endian 32-bit floats in index order.
std::vector<unsigned char> chunkBytes(const float (&values)[7]);

// Feeds `input` through the effect in blocks of `block` frames on one path.
Stereo<float> render(Effect& effect, const Stereo<float>& input, std::size_t block);
Stereo<double> renderDouble(Effect& effect, const Stereo<double>& input, std::size_t block);

}  // namespace testhost
