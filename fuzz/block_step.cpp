// Processing calls as a fuzzed host makes them: either path, any frame count
// that fits the buffers (zero and negative too), separate or shared buffers,
// and samples of any value. Every sample outside the frames written must stay
// as it was, and the output must be finite whenever the host played fair.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "fuzz/session.h"

namespace {

constexpr int kMaxFrames = 2048;
constexpr int kGuard = 8;  // samples past the largest block, never to be written
constexpr int kLength = kMaxFrames + kGuard;
constexpr double kModest = 1e6;

template <typename Sample>
struct Buffers {
    std::vector<Sample> channel[4] = {std::vector<Sample>(kLength), std::vector<Sample>(kLength),
                                      std::vector<Sample>(kLength), std::vector<Sample>(kLength)};
    std::vector<Sample> before[4] = {std::vector<Sample>(kLength), std::vector<Sample>(kLength),
                                     std::vector<Sample>(kLength), std::vector<Sample>(kLength)};
};

template <typename Sample>
Buffers<Sample>& buffers()
{
    static Buffers<Sample> held;
    return held;
}

std::int32_t pickFrames(FuzzInput& in)
{
    switch (in.byte() % 8) {
    case 0:
        return 0;
    case 1:
        return -static_cast<std::int32_t>(in.u32() & 0x7FFFFFFF) - 1;  // down to INT32_MIN
    case 2:
        return 1;
    default:
        return 1 + static_cast<std::int32_t>(in.u16() % kMaxFrames);
    }
}

bool parametersInRange(AEffect* effect)
{
    for (VstInt32 index = 0; index < effect->numParams; ++index) {
        const float value = effect->getParameter(effect, index);
        if (!(value >= 0.0f && value <= 1.0f)) {
            return false;
        }
    }
    return true;
}

// The deprecated accumulating process shares the 32-bit buffers: it must
// write nothing at all.
enum class Path { replacing, deprecated };

template <typename Sample>
void call(AEffect* effect, Path path, Sample** in, Sample** out, std::int32_t frames);

template <>
void call<float>(AEffect* effect, Path path, float** in, float** out, std::int32_t frames)
{
    if (path == Path::deprecated) {
        effect->process(effect, in, out, frames);
    } else {
        effect->processReplacing(effect, in, out, frames);
    }
}

template <>
void call<double>(AEffect* effect, Path /*path*/, double** in, double** out, std::int32_t frames)
{
    effect->processDoubleReplacing(effect, in, out, frames);
}

// Nothing outside the block's frames of an output, and nothing of an input
// that is no output, may change; the frames written must be finite when
// the host played fair.
template <typename Sample>
void check(const Buffers<Sample>& b, Sample* const* outputs, int used, bool expectFinite)
{

    for (int c = 0; c < 4; ++c) {
        const bool isOutput = b.channel[c].data() == outputs[0] || b.channel[c].data() == outputs[1];
        const int from = isOutput ? used : 0;
        if (std::memcmp(b.channel[c].data() + from, b.before[c].data() + from,
                        (kLength - from) * sizeof(Sample)) != 0) {
            fail(isOutput ? "a sample past the block was written" : "an input was written");
        }
    }
    if (expectFinite) {
        for (int c = 0; c < 2; ++c) {
            for (int i = 0; i < used; ++i) {
                if (!std::isfinite(static_cast<double>(outputs[c][i]))) {
                    fail("non-finite output from parameters in 0..1 and modest inputs");
                }
            }
        }
    }
}

template <typename Sample>
void playOn(Session& session, Path path)
{
    FuzzInput& in = session.in;
    Buffers<Sample>& b = buffers<Sample>();
    const std::int32_t frames = pickFrames(in);
    fillSamples(in, b.channel[0]);
    fillSamples(in, b.channel[1]);
    // Outputs never written to start as a NaN of our own payload.
    const Sample marker = std::numeric_limits<Sample>::quiet_NaN();
    std::fill(b.channel[2].begin(), b.channel[2].end(), marker);
    std::fill(b.channel[3].begin(), b.channel[3].end(), marker);

    // 0: separate buffers; 1: in place; 2: in place and crosswise.
    const int layout = in.byte() % 3;
    Sample* inputs[2] = {b.channel[0].data(), b.channel[1].data()};
    Sample* outputs[2] = {b.channel[2].data(), b.channel[3].data()};
    if (layout == 1) {
        outputs[0] = inputs[0];
        outputs[1] = inputs[1];
    } else if (layout == 2) {
        outputs[0] = inputs[1];
        outputs[1] = inputs[0];
    }

    const int used = frames > 0 && path == Path::replacing ? frames : 0;
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < used; ++i) {
            const double x = b.channel[c][i];
            if (std::isfinite(x) && std::fabs(x) > kModest) {
                session.inputsModest = false;
            }
        }
    }
    for (int c = 0; c < 4; ++c) {
        b.before[c] = b.channel[c];
    }
    const bool inRange = parametersInRange(session.effect);

    // Now and then the same block many times over: some states (a hold at the
    // slowest attack, say) are only reached after a hundred thousand frames.
    const std::uint8_t repeatPick = in.byte();
    const int repeats = repeatPick < 8 ? 1 + 16 * repeatPick : 1;
    for (int r = 0; r < repeats; ++r) {
        if (r > 0) {
            for (int c = 0; c < 4; ++c) {
                b.channel[c] = b.before[c];
            }
        }
        const bool expectFinite = inRange && session.lastSetUpInRange && session.inputsModest;
        const char* name = path == Path::deprecated ? "process"
                           : sizeof(Sample) == sizeof(float) ? "processReplacing"
                                                             : "processDoubleReplacing";
        trace("%s(%d frames), layout %d, first samples %g %g, expect finite %d\n", name, frames,
              layout, static_cast<double>(b.channel[0][0]), static_cast<double>(b.channel[1][0]),
              expectFinite ? 1 : 0);
        call<Sample>(session.effect, path, inputs, outputs, frames);
        if (path == Path::replacing) {
            session.lastSetUpInRange = inRange;  // the set-up runs whatever the frame count
        }
        check(b, outputs, used, expectFinite);
    }
}

}  // namespace

template <typename Sample>
void fillSamples(FuzzInput& in, std::vector<Sample>& samples)
{
    switch (in.byte() % 4) {
    case 0:
        std::fill(samples.begin(), samples.end(), Sample(0));
        break;
    case 1: {  // noise of a fuzzed amplitude, from a fuzzed seed
        const double amplitude = in.anyDouble();
        std::uint32_t noise = in.u32() | 1u;
        for (Sample& s : samples) {
            noise = noise * 1664525u + 1013904223u;
            s = static_cast<Sample>(amplitude * (static_cast<double>(noise >> 8) / 8388608.0 - 1.0));
        }
        break;
    }
    case 2: {  // the input's own bytes as samples
        std::size_t taken = 0;
        const std::uint8_t* raw = in.bytes(samples.size() * sizeof(Sample), taken);
        std::fill(samples.begin(), samples.end(), Sample(0));
        std::memcpy(samples.data(), raw, taken);
        break;
    }
    default: {  // a sparse scattering of awkward values over a quiet background
        std::fill(samples.begin(), samples.end(), Sample(1e-3));
        const std::size_t count = in.byte() % 16;
        for (std::size_t k = 0; k < count; ++k) {
            samples[in.u16() % samples.size()] = static_cast<Sample>(in.anyDouble());
        }
        break;
    }
    }
}

template void fillSamples(FuzzInput&, std::vector<float>&);
template void fillSamples(FuzzInput&, std::vector<double>&);

void playBlock(Session& session)
{
    switch (session.in.byte() % 5) {
    case 0:
        playOn<float>(session, Path::deprecated);
        break;
    case 1:
    case 2:
        playOn<float>(session, Path::replacing);
        break;
    default:
        playOn<double>(session, Path::replacing);
        break;
    }
}
