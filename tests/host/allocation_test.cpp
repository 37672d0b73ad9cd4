// Processing allocates and frees nothing and calls nothing of the host, on
// both paths, nor do the LV2 edition's real-time and activation functions,
// nor the CLAP edition's audio-thread calls, nor the VST3 edition's process
// and activation, for Lumpet and Lumpet Key alike.
// This program replaces malloc and its relatives (the loaded plug-in binds to
// them, its C++ runtime's operator new included) and counts the calls made
// while a block is processed.
#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#ifdef LUMPET_LV2_LIBRARY
#include <dlfcn.h>
#include <lv2/core/lv2.h>

#include "lv2/ports.h"
#endif

#include "tests/clap/clap_host.h"
#include "tests/support/plugin_host.h"
#include "tests/vst3/vst3_host.h"

namespace {

bool counting = false;
long heapCalls = 0;

void note()
{
    if (counting) {
        ++heapCalls;
    }
}

}  // namespace

// Exported whatever the visibility preset (clang hides these definitions, GCC
// does not), so that the loaded plug-in binds to them.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* storage, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* storage);

[[gnu::visibility("default")]] void* malloc(std::size_t size)
{
    note();
    return __libc_malloc(size);
}

[[gnu::visibility("default")]] void* calloc(std::size_t count, std::size_t size)
{
    note();
    return __libc_calloc(count, size);
}

[[gnu::visibility("default")]] void* realloc(void* storage, std::size_t size)
{
    note();
    return __libc_realloc(storage, size);
}

[[gnu::visibility("default")]] void* memalign(std::size_t alignment, std::size_t size)
{
    note();
    return __libc_memalign(alignment, size);
}

[[gnu::visibility("default")]] void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    note();
    return __libc_memalign(alignment, size);
}

[[gnu::visibility("default")]] int posix_memalign(void** storage, std::size_t alignment, std::size_t size)
{
    note();
    *storage = __libc_memalign(alignment, size);
    return *storage != nullptr ? 0 : 12;  // ENOMEM
}

[[gnu::visibility("default")]] void free(void* storage)
{
    note();
    __libc_free(storage);
}
}

namespace {

// The heap and host calls made by one processing call.
struct Calls {
    long heap;
    std::size_t host;
};

template <typename Process>
Calls callsDuring(Process process)
{
    const std::size_t hostBefore = testhost::host().opcodes.size();
    heapCalls = 0;
    counting = true;
    process();
    counting = false;
    return Calls{heapCalls, testhost::host().opcodes.size() - hostBefore};
}

}  // namespace

// Every block size from 0 up to more than the engine's run of frames, in
// place and apart, with parameter changes between blocks, on music, silence
// and the non-finite and enormous inputs that make the engine recover.
TEST(Processing, NeitherPathAllocatesNorCallsTheHost)
{
    testhost::Effect effect;
    effect.setSampleRate(48000.0f);
    effect.dispatch(effMainsChanged, 0, 1);
    effect.dispatch(effStartProcess);

    const int sizes[] = {1, 17, 0, 128, 129, 512, 4096, -3, 1000};
    const testhost::Stereo<float> music = testhost::musicLike(4096, 3);
    std::vector<float> fl(4096), fr(4096), gl(4096), gr(4096);
    std::vector<double> dl(4096), dr(4096), el(4096), er(4096);
    int block = 0;
    for (int round = 0; round < 300; ++round) {  // thousands of blocks on each path
        const int pass = round % 3;
        for (int frames : sizes) {
            for (int i = 0; i < 4096; ++i) {
                float x = pass == 1 ? 0.0f : music.left[i];
                if (pass == 2 && i % 97 == 3) {
                    x = i % 2 ? std::numeric_limits<float>::quiet_NaN() : 3e38f;
                }
                fl[i] = x;
                fr[i] = pass == 1 ? 0.0f : music.right[i];
                dl[i] = pass == 2 && i % 89 == 1 ? 1e300 : fl[i];
                dr[i] = fr[i];
            }
            effect.setParameter(block % 7, static_cast<float>((block * 37) % 100) / 100.0f);
            const bool inPlace = block % 3 == 0;
            float* fin[2] = {fl.data(), fr.data()};
            float* fout[2] = {inPlace ? fl.data() : gl.data(), inPlace ? fr.data() : gr.data()};
            double* din[2] = {dl.data(), dr.data()};
            double* dout[2] = {inPlace ? dl.data() : el.data(), inPlace ? dr.data() : er.data()};

            const Calls single = callsDuring([&] { effect.processReplacing(fin, fout, frames); });
            const Calls twice = callsDuring([&] { effect.processDoubleReplacing(din, dout, frames); });
            EXPECT_EQ(single.heap, 0) << "processReplacing, " << frames << " frames, pass " << pass;
            EXPECT_EQ(single.host, 0u) << "processReplacing, " << frames << " frames, pass " << pass;
            EXPECT_EQ(twice.heap, 0) << "processDoubleReplacing, " << frames << " frames, pass " << pass;
            EXPECT_EQ(twice.host, 0u) << "processDoubleReplacing, " << frames << " frames, pass " << pass;
            ++block;
        }
    }
}

// The counter reaches into the plug-in: making an instance allocates it.
TEST(Processing, TheCounterSeesThePlugInsOwnAllocations)
{
    const VstEntryProc entry = testhost::entryPoint();  // loaded before counting
    testhost::host().opcodes.reserve(testhost::host().opcodes.size() + 64);
    AEffect* record = nullptr;
    const Calls calls = callsDuring([&] { record = entry(testhost::hostCallback); });
    ASSERT_NE(record, nullptr);
    testhost::Effect effect(record);  // closes it at the end
    EXPECT_GE(calls.heap, 1);
}

#ifdef LUMPET_LV2_LIBRARY
namespace {

// The LV2 edition's descriptor at this index, from its library as a host loads it.
const LV2_Descriptor* lv2Descriptor(std::uint32_t index)
{
    static const LV2_Descriptor_Function entry = []() -> LV2_Descriptor_Function {
        void* library = dlopen(LUMPET_LV2_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        void* found = library != nullptr ? dlsym(library, "lv2_descriptor") : nullptr;
        return reinterpret_cast<LV2_Descriptor_Function>(found);
    }();
    return entry != nullptr ? entry(index) : nullptr;
}

// One instance of the descriptor's plug-in through 2400 runs: see below.
void runWithoutAllocating(const LV2_Descriptor* d, bool keyed)
{
    ASSERT_NE(d, nullptr) << LUMPET_LV2_LIBRARY;
    const LV2_Feature* const noFeatures[] = {nullptr};
    heapCalls = 0;
    counting = true;
    LV2_Handle instance = d->instantiate(d, 48000.0, "", noFeatures);
    counting = false;
    ASSERT_NE(instance, nullptr);
    EXPECT_GE(heapCalls, 1);  // the counter sees the plug-in's own allocation

    const testhost::Stereo<float> music = testhost::musicLike(4096, 3);
    std::vector<float> inL(4096), inR(4096), outL(4096), outR(4096);
    float controls[7] = {};
    float meters[kNumMeterPorts] = {};
    const float values[] = {0.0f, 0.3f, 1.0f, -2.0f, 7.0f, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity()};
    const std::uint32_t sizes[] = {1, 17, 0, 128, 129, 512, 4096, 1000};
    const std::uint32_t firstMeter = keyed ? 13 : 11;  // the meter outputs come last
    const std::uint32_t ports = firstMeter + kNumMeterPorts;
    EXPECT_EQ(callsDuring([&] { d->activate(instance); }).heap, 0);
    int run = 0;
    for (int round = 0; round < 300; ++round) {
        const int pass = round % 3;
        for (std::uint32_t frames : sizes) {
            for (std::size_t i = 0; i < 4096; ++i) {
                inL[i] = pass == 1 ? 0.0f : pass == 2 && i % 97 == 3 ? 3e38f : music.left[i];
                inR[i] = pass == 1 ? 0.0f : music.right[i];
            }
            controls[run % 7] = values[run % 7 == 6 ? run % 3 : (run / 7) % 7];
            const bool inPlace = run % 3 == 0;
            const int key = run % 3;  // null, the inputs crosswise, the outputs
            const Calls connecting = callsDuring([&] {
                d->connect_port(instance, 0, inL.data());
                d->connect_port(instance, 1, inR.data());
                d->connect_port(instance, 2, inPlace ? inL.data() : outL.data());
                d->connect_port(instance, 3, inPlace ? inR.data() : outR.data());
                for (std::uint32_t port = 4; port < 11; ++port) {
                    d->connect_port(instance, port, &controls[port - 4]);
                }
                if (keyed) {
                    d->connect_port(instance, 11, key == 0 ? nullptr : key == 1 ? inR.data() : outL.data());
                    d->connect_port(instance, 12, key == 0 ? nullptr : key == 1 ? inL.data() : outR.data());
                }
                for (std::uint32_t port = firstMeter; port < ports; ++port) {
                    // The meter outputs, left out now and then as they may be.
                    d->connect_port(instance, port, run % 5 == 4 ? nullptr : &meters[port - firstMeter]);
                }
                d->connect_port(instance, ports, controls);
                d->connect_port(instance, 0xFFFFFFFFu, controls);
            });
            const Calls running = callsDuring([&] { d->run(instance, frames); });
            EXPECT_EQ(connecting.heap, 0) << "connect_port, run " << run;
            EXPECT_EQ(running.heap, 0) << "run of " << frames << " frames, pass " << pass;
            if (run % 50 == 49) {
                const Calls restarting = callsDuring([&] {
                    d->deactivate(instance);
                    d->activate(instance);
                });
                EXPECT_EQ(restarting.heap, 0) << "deactivate and activate, run " << run;
            }
            ++run;
        }
    }
    d->deactivate(instance);
    d->cleanup(instance);
}

}  // namespace

// Runs of every length up to more than the engine's run of frames, in place
// and apart, with any control value between runs (NaN and infinities too),
// ports connected anew and the instance deactivated and activated again;
// Lumpet Key's key ports left null, on the inputs and on the outputs.
TEST(Lv2Processing, RunConnectActivateAndDeactivateNeitherAllocateNorFree)
{
    for (const std::uint32_t index : {0u, 1u}) {
        SCOPED_TRACE(index == 0 ? "Lumpet" : "Lumpet Key");
        runWithoutAllocating(lv2Descriptor(index), index == 1);
    }
}
#endif

// The CLAP edition's audio-thread calls, Lumpet's and Lumpet Key's: process
// on both paths, split at its events (any value, NaN and infinities too, and
// other events among them), a 0-frame process, flush, reset, start and stop;
// Lumpet Key's key port holding a key, the output's buffers, one channel,
// null channels, or missing. None allocates, frees or calls the host.
TEST(ClapProcessing, ProcessFlushResetStartAndStopNeitherAllocateNorCallTheHost)
{
    for (const bool keyed : {false, true}) {
        const char* id = keyed ? claphost::kLumpetKeyId : claphost::kLumpetId;
        claphost::Plugin plugin(true, 44100.0, id);
        const clap_plugin* p = plugin.record();
        const std::uint32_t sizes[] = {1, 17, 0, 128, 129, 512, 4096, 1000};
        const double values[] = {0.0, 0.3, 1.0, -2.0, 7.0, std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::infinity()};
        std::vector<claphost::EventList> lists(std::size(sizes));
        for (std::size_t n = 0; n < lists.size(); ++n) {
            for (std::uint32_t e = 0; e < 5; ++e) {
                lists[n].addParameter(e * sizes[n] / 4, (n + e) % 8, values[(n * 5 + e) % 7]);
            }
            lists[n].addOther(sizes[n] / 2, 1, CLAP_EVENT_PARAM_VALUE, 40);
        }
        const testhost::Stereo<float> music = testhost::musicLike(4096, 3);
        std::vector<float> fl(music.left), fr(music.right), gl(4096), gr(4096);
        std::vector<double> dl(fl.begin(), fl.end()), dr(fr.begin(), fr.end()), el(4096), er(4096);
        std::vector<float> kfl(music.right.rbegin(), music.right.rend()), kfr(kfl);
        std::vector<double> kdl(kfl.begin(), kfl.end()), kdr(kdl);
        kfr[100] = std::numeric_limits<float>::infinity();
        kdr[200] = std::numeric_limits<double>::quiet_NaN();
        claphost::hostCalls() = 0;
        int call = 0;
        for (int round = 0; round < 100; ++round) {
            for (std::size_t n = 0; n < lists.size(); ++n, ++call) {
                const bool inPlace = (round + n) % 3 == 0;
                float* fin[2] = {fl.data(), fr.data()};
                float* fout[2] = {inPlace ? fl.data() : gl.data(), inPlace ? fr.data() : gr.data()};
                double* din[2] = {dl.data(), dr.data()};
                double* dout[2] = {inPlace ? dl.data() : el.data(), inPlace ? dr.data() : er.data()};
                float* fkey[2] = {kfl.data(), kfr.data()};
                double* dkey[2] = {kdl.data(), kdr.data()};
                // The key: its own, the output's buffers, one channel, null
                // channels, or no key port at all (Lumpet's every call).
                const int way = keyed ? call % 5 : 4;
                if (way == 3) {
                    fkey[0] = fkey[1] = nullptr;
                    dkey[0] = dkey[1] = nullptr;
                }
                clap_audio_buffer narrowKey{}, wideKey{};
                narrowKey.channel_count = wideKey.channel_count = way == 2 ? 1 : 2;
                narrowKey.data32 = way == 1 ? fout : fkey;
                wideKey.data64 = way == 1 ? dout : dkey;
                const bool port = way != 4;
                const Calls narrow = callsDuring(
                    [&] { plugin.processKeyed(fin, fout, sizes[n], port ? &narrowKey : nullptr, lists[n]); });
                const Calls wide = callsDuring(
                    [&] { plugin.processKeyed(din, dout, sizes[n], port ? &wideKey : nullptr, lists[n]); });
                EXPECT_EQ(narrow.heap, 0) << "32-bit process, " << sizes[n] << " frames, " << id;
                EXPECT_EQ(wide.heap, 0) << "64-bit process, " << sizes[n] << " frames, " << id;
            }
            const Calls others = callsDuring([&] {
                plugin.flush(lists[round % lists.size()]);
                p->reset(p);
                p->stop_processing(p);
                p->start_processing(p);
            });
            EXPECT_EQ(others.heap, 0) << "flush, reset, stop and start, " << id;
        }
        EXPECT_EQ(0, claphost::hostCalls()) << id;
    }
}

// The VST3 edition, Lumpet and Lumpet Key: process calls of every length on
// both sample sizes, in place and apart, with several queues of several
// points each (out of order, outside the block, NaN, more than the block
// keeps in order), calls of 0 frames, and activation between them; Lumpet
// Key's aux holding a key, the output's buffers, one channel, null channels
// or missing, and switched off and on.
TEST(Vst3Processing, ProcessAndActivationNeitherAllocateNorFree)
{
    for (const bool keyed : {false, true}) {
        heapCalls = 0;
        counting = true;
        auto plugin = std::make_unique<vst3host::Plugin>(vst3::kSample64, 48000.0, keyed);
        counting = false;
        ASSERT_NE(plugin->component, nullptr) << vst3host::modulePath();
        EXPECT_GE(heapCalls, 1);  // the counter sees the plug-in's own allocation

        const testhost::Stereo<float> music = testhost::musicLike(4096, 3);
        std::vector<float> fl(4096), fr(4096), gl(4096), gr(4096), kfl(4096), kfr(4096);
        std::vector<double> dl(4096), dr(4096), el(4096), er(4096), kdl(4096), kdr(4096);
        std::vector<vst3host::ParameterChanges> changes(4);
        const double values[] = {0.3, 1e300, -2.0, std::numeric_limits<double>::quiet_NaN(), 0.8};
        for (std::size_t c = 0; c < changes.size(); ++c) {
            for (int p = 0; p < 9 + 1500 * static_cast<int>(c == 3); ++p) {
                changes[c].add(static_cast<vst3::ParamID>((p * 3 + c) % 8), (p * 977) % 4200 - 50, values[p % 5]);
            }
        }
        const int sizes[] = {1, 17, 0, 128, 129, 512, 4096, 1000};
        int call = 0;
        for (int round = 0; round < 100; ++round) {
            for (int frames : sizes) {
                for (int i = 0; i < 4096; ++i) {
                    fl[i] = music.left[i];
                    fr[i] = round % 2 ? 0.0f : music.right[i];
                    dl[i] = fl[i];
                    dr[i] = fr[i];
                    kfl[i] = round % 3 ? music.right[4095 - i] : 0.0f;
                    kfr[i] = i % 61 == 7 ? std::numeric_limits<float>::infinity() : kfl[i];
                    kdl[i] = kfl[i];
                    kdr[i] = i % 53 == 2 ? std::numeric_limits<double>::quiet_NaN() : kfr[i];
                }
                const bool inPlace = call % 3 == 0;
                float* fin[2] = {fl.data(), fr.data()};
                float* fout[2] = {inPlace ? fl.data() : gl.data(), inPlace ? fr.data() : gr.data()};
                double* din[2] = {dl.data(), dr.data()};
                double* dout[2] = {inPlace ? dl.data() : el.data(), inPlace ? dr.data() : er.data()};
                float* fkey[2] = {kfl.data(), kfr.data()};
                double* dkey[2] = {kdl.data(), kdr.data()};
                // The key: its own, the output's buffers, one channel, null
                // channels, no channel array, or no aux at all.
                const int way = keyed ? call % 6 : 5;
                const std::int32_t channels = way == 2 ? 1 : 2;
                const std::int32_t buses = way == 5 ? 1 : 2;
                if (way == 3) {
                    fkey[0] = fkey[1] = nullptr;
                    dkey[0] = dkey[1] = nullptr;
                }
                const vst3host::KeyBus<float> singleKey{way == 1 ? fout : way == 4 ? nullptr : fkey, channels};
                const vst3host::KeyBus<double> doubleKey{way == 1 ? dout : way == 4 ? nullptr : dkey, channels};
                vst3host::ParameterChanges* queue = &changes[call % changes.size()];
                const Calls single = callsDuring([&] { plugin->processKeyed(fin, fout, frames, singleKey, buses, queue); });
                const Calls twice = callsDuring([&] { plugin->processKeyed(din, dout, frames, doubleKey, buses, queue); });
                EXPECT_EQ(single.heap, 0) << "32-bit samples, " << frames << " frames, call " << call << ", keyed " << keyed;
                EXPECT_EQ(twice.heap, 0) << "64-bit samples, " << frames << " frames, call " << call << ", keyed " << keyed;
                if (call % 50 == 49) {
                    const Calls restarting = callsDuring([&] {
                        plugin->processor->setProcessing(0);
                        plugin->component->setActive(0);
                        if (keyed) {
                            plugin->component->activateBus(vst3::kAudio, vst3::kInput, 1, (call / 50) % 2);
                        }
                        plugin->component->setActive(1);
                        plugin->processor->setProcessing(1);
                    });
                    EXPECT_EQ(restarting.heap, 0) << "deactivate and activate, call " << call << ", keyed " << keyed;
                }
                ++call;
            }
        }
    }
}
