// Times the engine's two paths block by block (also keyed, and with a meter
// as an open view takes its points), and the LV2, VST3 and CLAP
// editions' processing calls as a host makes them, Lumpet Key's too (the
// VST3 and CLAP ones through the tests' own hosts, tests/vst3 and
// tests/clap); beside them the view's drawing (bench/view_bench.cpp). Each
// benchmark runs one instance's state through a
// 2-second signal, block after block, wrapping round at its end. Reports
// nanoseconds per stereo frame ("ns/frame") and how many times faster than
// real time at 44.1 kHz ("x_realtime").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_input.h"
#include "bench/lv2_instance.h"
#include "bench/open_view.h"
#include "bench/view_bench.h"
#include "engine/engine.h"
#include "tests/clap/clap_host.h"
#include "tests/vst3/vst3_host.h"

namespace {

constexpr float kSampleRate = 44100.0f;
constexpr std::size_t kSignalFrames = 22 * 4096;  // about 2 s, a whole number of every block size

// Values with which the envelope moves both the cutoff and the resonance.
constexpr ParameterValues kMovingFilter{0.4f, 0.6f, 0.55f, 0.8f, 0.35f, 0.7f, 1.0f};

template <typename Sample>
std::vector<Sample> samplesOf(const std::vector<double>& values)
{
    return std::vector<Sample>(values.begin(), values.end());
}

// Calls process(at) once an iteration, `at` stepping through the signal
// block by block and wrapping round at its end, and reports the figures.
template <typename Process>
void timeBlocks(benchmark::State& bench, std::int32_t blockSize, Process process)
{
    std::size_t at = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : bench) {
        process(at);
        benchmark::ClobberMemory();
        at += static_cast<std::size_t>(blockSize);
        if (at == kSignalFrames) {
            at = 0;
        }
    }
    // Plain numbers from the loop's own clock (the library's rate counters
    // would print a unit of seconds beside them).
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    const double nsPerFrame =
        elapsed.count() / (static_cast<double>(bench.iterations()) * blockSize);
    bench.counters["ns/frame"] = nsPerFrame;
    bench.counters["x_realtime"] = 1e9 / kSampleRate / nsPerFrame;
}

// A view's side of the meter, as cheap as the engine's callers make it: the
// latest point kept.
void keepLatest(void* context, const MeterPoint& point)
{
    *static_cast<MeterPoint*>(context) = point;
}

// Plain Lumpet, or keyed (Lumpet Key) by the signal's channels crossed over,
// so that the key is another signal than the input. With `metered`, the
// engine hands its meter points to a sink as it does while a view is open;
// without, as it runs with none.
template <typename Sample>
void runEngine(benchmark::State& bench, const StereoSignal& signal, std::int32_t blockSize,
               bool keyed = false, bool metered = false)
{
    MeterPoint latest{};
    const MeterSink sink{&keepLatest, &latest};
    const MeterSink* meter = metered ? &sink : nullptr;
    const std::vector<Sample> inLeft = samplesOf<Sample>(signal.left);
    const std::vector<Sample> inRight = samplesOf<Sample>(signal.right);
    std::vector<Sample> outLeft(blockSize);
    std::vector<Sample> outRight(blockSize);
    Sample* outputs[2] = {outLeft.data(), outRight.data()};
    EngineState state = initialEngineState(0x9e3779b9u, 0x7f4a7c15u);
    timeBlocks(bench, blockSize, [&](std::size_t at) {
        const Sample* inputs[2] = {inLeft.data() + at, inRight.data() + at};
        const Sample* keys[2] = {inRight.data() + at, inLeft.data() + at};
        processBlock(state, kMovingFilter, kSampleRate, inputs, outputs, blockSize,
                     keyed ? keys : nullptr, meter);
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::DoNotOptimize(&latest);
        benchmark::DoNotOptimize(outRight.data());
    });
}

// The LV2 edition through lilv, from the bundle in this build tree: the
// 32-bit path behind the plug-in's run(), with the meter outputs left out or
// connected (as a host does for a UI).
void runLv2(benchmark::State& bench, const StereoSignal& signal, std::int32_t blockSize,
            bool meters = false)
{
    const std::vector<float> inLeft = samplesOf<float>(signal.left);
    const std::vector<float> inRight = samplesOf<float>(signal.right);
    std::vector<float> outLeft(blockSize);
    std::vector<float> outRight(blockSize);
    Lv2Instance plugin(LUMPET_BENCH_LV2_BUNDLE, kSampleRate, kMovingFilter, meters);
    timeBlocks(bench, blockSize, [&](std::size_t at) {
        plugin.run(inLeft.data() + at, inRight.data() + at, outLeft.data(), outRight.data(),
                   static_cast<std::uint32_t>(blockSize));
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::DoNotOptimize(outRight.data());
    });
}

[[noreturn]] void giveUp(const char* what)
{
    std::fprintf(stderr, "bench: %s\n", what);
    std::exit(1);
}

// The VST3 edition on its 32-bit path: one process call per block, the
// parameters set beforehand as a host sets them (a 0-frame call with one
// point per parameter), so no block carries a queue. Lumpet Key when
// `keyed`, its aux holding the signal's channels crossed over, as
// runEngine keys the engine. `withView`: its editor open and ticking on a
// UI thread meanwhile.
void runVst3(benchmark::State& bench, const StereoSignal& signal, std::int32_t blockSize,
             bool keyed = false, bool withView = false)
{
    std::vector<float> inLeft = samplesOf<float>(signal.left);
    std::vector<float> inRight = samplesOf<float>(signal.right);
    std::vector<float> outLeft(blockSize);
    std::vector<float> outRight(blockSize);
    float* outputs[2] = {outLeft.data(), outRight.data()};
    vst3host::Plugin plugin(vst3::kSample32, kSampleRate, keyed);
    if (plugin.processor == nullptr) {
        giveUp("no VST3 instance");
    }
    plugin.set(kMovingFilter);
    const std::unique_ptr<OpenVst3View> view(withView ? new OpenVst3View(plugin.controller) : nullptr);
    vst3::tresult result = vst3::kResultOk;
    timeBlocks(bench, blockSize, [&](std::size_t at) {
        float* inputs[2] = {inLeft.data() + at, inRight.data() + at};
        float* keys[2] = {inRight.data() + at, inLeft.data() + at};
        result |= plugin.processKeyed(inputs, outputs, blockSize, vst3host::KeyBus<float>{keys, 2},
                                      keyed ? 2 : 1);
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::DoNotOptimize(outRight.data());
    });
    if (result != vst3::kResultOk) {
        giveUp("a VST3 process call failed");
    }
}

// The CLAP edition on its 32-bit path: empty event lists, the parameters
// set beforehand by a flush. Lumpet Key when `keyed`, keyed as runVst3 keys
// it. `withView`: its editor open and ticking on a UI thread meanwhile.
void runClap(benchmark::State& bench, const StereoSignal& signal, std::int32_t blockSize,
             bool keyed = false, bool withView = false)
{
    std::vector<float> inLeft = samplesOf<float>(signal.left);
    std::vector<float> inRight = samplesOf<float>(signal.right);
    std::vector<float> outLeft(blockSize);
    std::vector<float> outRight(blockSize);
    float* const outputs[2] = {outLeft.data(), outRight.data()};
    claphost::Plugin plugin(true, kSampleRate, keyed ? claphost::kLumpetKeyId : claphost::kLumpetId,
                            withView ? clapHostWithTimers() : nullptr);
    plugin.set(kMovingFilter);
    const std::unique_ptr<OpenClapView> view(withView ? new OpenClapView(plugin.record()) : nullptr);
    const claphost::EventList none;
    bool allContinued = true;
    timeBlocks(bench, blockSize, [&](std::size_t at) {
        float* const inputs[2] = {inLeft.data() + at, inRight.data() + at};
        float* keys[2] = {inRight.data() + at, inLeft.data() + at};
        clap_audio_buffer key{};
        key.data32 = keys;
        key.channel_count = 2;
        allContinued &= plugin.processKeyed(inputs, outputs, static_cast<std::uint32_t>(blockSize),
                                            keyed ? &key : nullptr, none) == CLAP_PROCESS_CONTINUE;
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::DoNotOptimize(outRight.data());
    });
    if (!allContinued) {
        giveUp("a CLAP process call did not answer CONTINUE");
    }
}

void registerAll()
{
    static const StereoSignal music = musicLike(kSignalFrames, kSampleRate);
    static const StereoSignal quiet = silence(kSignalFrames);
    const struct {
        const char* name;
        const StereoSignal* signal;
    } inputs[] = {{"music", &music}, {"silence", &quiet}};
    for (const auto& input : inputs) {
        for (std::int32_t blockSize : {32, 512, 4096}) {
            const std::string suffix =
                std::string("/") + input.name + "/" + std::to_string(blockSize);
            const StereoSignal* signal = input.signal;
            benchmark::RegisterBenchmark(("32-bit" + suffix).c_str(),
                                         [=](benchmark::State& s) {
                                             runEngine<float>(s, *signal, blockSize);
                                         });
            benchmark::RegisterBenchmark(("32-bit-key" + suffix).c_str(),
                                         [=](benchmark::State& s) {
                                             runEngine<float>(s, *signal, blockSize, true);
                                         });
            benchmark::RegisterBenchmark(("64-bit" + suffix).c_str(),
                                         [=](benchmark::State& s) {
                                             runEngine<double>(s, *signal, blockSize);
                                         });
            benchmark::RegisterBenchmark(("32-bit+meter" + suffix).c_str(),
                                         [=](benchmark::State& s) {
                                             runEngine<float>(s, *signal, blockSize, false, true);
                                         });
            benchmark::RegisterBenchmark(("64-bit+meter" + suffix).c_str(),
                                         [=](benchmark::State& s) {
                                             runEngine<double>(s, *signal, blockSize, false, true);
                                         });
            benchmark::RegisterBenchmark(("lv2" + suffix).c_str(), [=](benchmark::State& s) {
                runLv2(s, *signal, blockSize);
            });
            benchmark::RegisterBenchmark(("lv2+meter" + suffix).c_str(), [=](benchmark::State& s) {
                runLv2(s, *signal, blockSize, true);
            });
            benchmark::RegisterBenchmark(("vst3" + suffix).c_str(), [=](benchmark::State& s) {
                runVst3(s, *signal, blockSize);
            });
            benchmark::RegisterBenchmark(("clap" + suffix).c_str(), [=](benchmark::State& s) {
                runClap(s, *signal, blockSize);
            });
            benchmark::RegisterBenchmark(("vst3+view" + suffix).c_str(), [=](benchmark::State& s) {
                runVst3(s, *signal, blockSize, false, true);
            });
            benchmark::RegisterBenchmark(("clap+view" + suffix).c_str(), [=](benchmark::State& s) {
                runClap(s, *signal, blockSize, false, true);
            });
            benchmark::RegisterBenchmark(("vst3-key" + suffix).c_str(), [=](benchmark::State& s) {
                runVst3(s, *signal, blockSize, true);
            });
            benchmark::RegisterBenchmark(("clap-key" + suffix).c_str(), [=](benchmark::State& s) {
                runClap(s, *signal, blockSize, true);
            });
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    registerAll();
    registerViewBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
