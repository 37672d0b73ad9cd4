// One frame of the view's drawing, at 100 % and 200 %: "full" draws the whole
// view (as after an expose or a scale change), "tick" what a tick draws
// while a signal plays (16 ms of meter points: the trace scrolls and the
// curve moves). Reports milliseconds per frame ("ms/frame").
#include "bench/view_bench.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "view/editor.h"
#include "view/snapshot/fixed_state.h"
#include "view/snapshot/no_host.h"

namespace {

void runView(benchmark::State& bench, double scale, bool full)
{
    NoHost host;
    Editor editor(host, scale);
    showFixedState(editor);
    constexpr float kRate = 48000.0f;
    const int pointsPerTick = static_cast<int>(kRate * 0.016f) / kMeterFrames;
    int tick = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : bench) {
        if (full) {
            editor.invalidateAll();
        } else {
            // A plucked note every 30 ticks, decaying, pulling the cutoff up.
            for (int i = 0; i < pointsPerTick; ++i) {
                const float e = 0.8f / static_cast<float>(1 + (tick % 30) * pointsPerTick + i);
                MeterPoint p{};
                for (int c = 0; c < 2; ++c) {
                    p.envelope[c] = e;
                    p.cutoff[c] = 0.03f + 0.5f * e;
                    p.damping[c] = 0.2f - 0.15f * e;
                }
                p.sampleRate = kRate;
                p.frames = kMeterFrames;
                editor.meter(p);
            }
            ++tick;
        }
        benchmark::DoNotOptimize(editor.render());
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    bench.counters["ms/frame"] = elapsed.count() / static_cast<double>(bench.iterations());
}

}  // namespace

void registerViewBenchmarks()
{
    for (int percent : {100, 200}) {
        for (bool full : {true, false}) {
            const std::string name =
                std::string("view-") + (full ? "full" : "tick") + "/" + std::to_string(percent) + "%";
            benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) {
                runView(s, percent / 100.0, full);
            });
        }
    }
}
