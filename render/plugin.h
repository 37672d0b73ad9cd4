// A VST 2.4 effect, loaded from its library with dlopen and driven only
// through its AEffect record, in the order a host uses.
#pragma once

#include <string>
#include <vector>

#include "vst2/interface/aeffect.h"

// One instance of the effect. Instances are independent: each may run on a
// thread of its own.
class Plugin {
public:
    // What the host tells this instance when it asks.
    struct HostAnswers {
        VstIntPtr sampleRate = 44100;
        VstIntPtr blockSize = 512;
    };

    // Loads the library, calls its entry point (VSTPluginMain, else main),
    // checks that the effect is a stereo one and opens it. Throws Failure.
    explicit Plugin(const std::string& path);
    ~Plugin();  // stops if running, closes the effect, unloads the library
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    const std::string& path() const { return path_; }
    const AEffect& record() const { return *effect_; }
    bool hasDoublePath() const { return (effect_->flags & effFlagsCanDoubleReplacing) != 0; }

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f);
    // A text answer, read from a roomy zeroed buffer up to its first zero.
    std::string text(VstInt32 opcode, VstInt32 index = 0);

    int parameterCount() const { return effect_->numParams; }
    // A name in any case, or an index; throws Failure for neither.
    int findParameter(const std::string& nameOrIndex);
    float parameter(int index) { return effect_->getParameter(effect_, index); }
    void setParameter(int index, float value) { effect_->setParameter(effect_, index, value); }

    // The bank chunk; throws Failure when the effect keeps none.
    std::vector<unsigned char> state();
    // Takes only a chunk of the size the effect itself hands out.
    void loadState(const std::vector<unsigned char>& bytes, const std::string& from);

    // Sample rate, block size, precision, resume, start: ready for blocks.
    void start(double sampleRate, int blockSize, bool doublePrecision);
    void process(float** inputs, float** outputs, int frames);
    void process(double** inputs, double** outputs, int frames);
    void stop();  // stop, suspend

private:
    std::string path_;
    void* library_ = nullptr;
    AEffect* effect_ = nullptr;
    HostAnswers answers_;
    bool running_ = false;
};

// The Lumpet library of this build (beside the program, or where an install
// puts it), else the first one in the usual VST folders. Throws Failure.
std::string findDefaultPlugin();
