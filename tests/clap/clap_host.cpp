/*
 * Acts as a CLAP host for tests: it loads the plug-in binary once, makes instances through the
 * factory and feeds them events and audio. Plugin wraps one instance, and its render passes whole
 * blocks with the parameter changes as timed events. vst2Render and modelRender put the same input
 * and changes through a VST2 effect and a reference engine, cutting the blocks at the changes
 * instead, so that the outputs can be compared. seedNumber relies on this to find which seeds an
 * instance was given.
 */
#include "tests/clap/clap_host.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/seeds.h"
#include "params/chunk.h"
#include "tests/support/reference_engine.h"

namespace claphost {

namespace {

using testhost::Stereo;

// The exported record, through the system's loader as a host finds it.
const clap_plugin_entry* loadEntry(const std::string& path)
{
#ifdef _WIN32
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
        std::fprintf(stderr, "LoadLibrary(%s): error %lu\n", path.c_str(), GetLastError());
        return nullptr;
    }
    return reinterpret_cast<const clap_plugin_entry*>(
        reinterpret_cast<void*>(GetProcAddress(module, "clap_entry")));
#else
    // RTLD_NOW makes an unresolved symbol fail here rather than in a later call, and RTLD_LOCAL
    // keeps the plug-in's symbols out of other libraries' lookups. The handle stays open because
    // the returned record lies inside the library.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "dlopen: %s\n", dlerror());
        return nullptr;
    }
    return static_cast<const clap_plugin_entry*>(dlsym(handle, "clap_entry"));
#endif
}

// Offers the plug-in no extension at all, but counts the question. The request callbacks add to
// the same counter, so a test can see whether the plug-in called its host.
const void* hostExtension(const clap_host*, const char*)
{
    ++hostCalls();
    return nullptr;
}

void hostRequest(const clap_host*)
{
    ++hostCalls();
}

const clap_host kHost = {kClapVersion, nullptr, "Lumpet tests", "hollowmere", "", "1",
                         hostExtension, hostRequest, hostRequest, hostRequest};

// NaN keeps the previous value and the rest is held to 0 to 1: -0.5 gives 0 and 1.7 gives 1. NaN
// is tested first because it fails both comparisons and would otherwise come out as the result.
float clampLikeTheEdition(float previous, double value)
{
    return std::isnan(value) ? previous : value < 0.0 ? 0.0f : value > 1.0 ? 1.0f
                                                                           : static_cast<float>(value);
}

// Runs `frames` in blocks, each cut at the changes inside it as a VST2 host
// cuts: `run(start, length, block index)` for each piece with frames in it,
// `apply(change)` between.
template <class Run, class Apply>
void runCut(std::size_t frames, std::size_t block, const std::vector<Change>& changes, Run&& run,
            Apply&& apply)
{
    // With 100 frames, blocks of 64 and changes at 10 and 64, run gets (0, 10, 0), (10, 54, 0) and
    // (64, 36, 1); the change at 64 falls on a block's start and cuts nothing. Changes should come
    // in frame order, since one that lies before `at` is applied only at the point already
    // reached. Those at or past `frames` are not applied, and block must be above 0.
    for (std::size_t start = 0, n = 0; start < frames; start += block, ++n) {
        const std::size_t end = std::min(start + block, frames);
        std::size_t at = start;
        for (const Change& change : changes) {
            if (change.frame >= start && change.frame < end) {
                if (change.frame > at) {
                    run(at, change.frame - at, n);
                    at = change.frame;
                }
                apply(change);
            }
        }
        if (end > at) {
            run(at, end - at, n);
        }
    }
}

}  // namespace

const std::string& clapPath()
{
    // Worked out on the first call and then kept, so changing the environment variable later has
    // no effect.
    static const std::string path = [] {
        const char* fromEnvironment = std::getenv("LUMPET_CLAP");
        return std::string(fromEnvironment != nullptr ? fromEnvironment : LUMPET_CLAP_PATH);
    }();
    return path;
}

const clap_plugin_entry& entry()
{
    // The static makes loading and init happen once, on first use. CLAP requires init before
    // get_factory, which is why factory() goes through this function.
    static const clap_plugin_entry* record = [] {
        const clap_plugin_entry* found = loadEntry(clapPath());
        if (found == nullptr || !found->init(clapPath().c_str())) {
            std::fprintf(stderr, "no clap_entry in %s, or its init failed\n", clapPath().c_str());
            std::abort();
        }
        return found;
    }();
    return *record;
}

const clap_plugin_factory& factory()
{
    return *static_cast<const clap_plugin_factory*>(entry().get_factory(CLAP_PLUGIN_FACTORY_ID));
}

int& hostCalls()
{
    // One count for the whole test program, returned by reference so that a test can also reset
    // it.
    static int calls = 0;
    return calls;
}

const clap_host* host()
{
    return &kHost;
}

void EventList::add(const void* event, std::size_t size)
{
    // Rounds the size up to units of 8 and adds a spare one: 60 bytes give (60 + 7) / 8 + 1 = 9.
    // The event is copied, so the caller's own may go out of scope.
    events_.emplace_back((size + 7) / 8 + 1);
    std::memcpy(events_.back().data(), event, size);
}

void EventList::addParameter(std::uint32_t time, std::uint32_t id, double value, std::uint32_t size)
{
    clap_event_param_value event{};
    // The header carries the size the caller claims, which need not be the size of the struct.
    event.header = {size, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    event.param_id = id;
    // In CLAP -1 is the wildcard: the change is for the parameter as a whole, not for one note,
    // port, channel or key.
    event.note_id = -1;
    event.port_index = event.channel = event.key = -1;
    event.value = value;
    // A claimed size above the struct's must not make the copy read past the struct.
    add(&event, std::min<std::size_t>(size, sizeof event));
}

void EventList::addOther(std::uint32_t time, std::uint16_t space, std::uint16_t type,
                         std::uint32_t size)
{
    // There is room for a full header even if `size` claims less. The filler shows up if a plug-in
    // takes the event for a parameter change, since eight 0xff bytes read as a double are NaN.
    std::vector<unsigned char> bytes(std::max<std::size_t>(size, sizeof(clap_event_header)), 0xff);
    const clap_event_header header{size, time, space, type, 0};
    std::memcpy(bytes.data(), &header, sizeof header);
    add(bytes.data(), bytes.size());
}

std::uint32_t EventList::count(const clap_input_events* list)
{
    // The C callbacks get no object, so ctx has to hold the address of the EventList.
    return static_cast<std::uint32_t>(static_cast<const EventList*>(list->ctx)->events_.size());
}

const clap_event_header* EventList::get(const clap_input_events* list, std::uint32_t index)
{
    const auto& events = static_cast<const EventList*>(list->ctx)->events_;
    return index < events.size() ? reinterpret_cast<const clap_event_header*>(events[index].data())
                                 : nullptr;
}

bool OutputEvents::tryPush(const clap_output_events* list, const clap_event_header*)
{
    // True tells the plug-in that the event was taken. The callers below then expect the count to
    // be 0, so a pushed event fails the test.
    ++static_cast<OutputEvents*>(list->ctx)->pushed;
    return true;
}

Plugin::Plugin(bool activated, double rate, const char* id, const clap_host* withHost)
{
    plugin_ = factory().create_plugin(&factory(), withHost != nullptr ? withHost : host(), id);
    // CLAP lets a host ask for extensions only from init onwards, so this order matters. A failure
    // aborts, because the other methods call through plugin_ and the extension pointers without a
    // check.
    if (plugin_ == nullptr || !plugin_->init(plugin_)) {
        ADD_FAILURE() << "no instance";
        std::abort();
    }
    params_ = static_cast<const clap_plugin_params*>(plugin_->get_extension(plugin_, CLAP_EXT_PARAMS));
    state_ = static_cast<const clap_plugin_state*>(plugin_->get_extension(plugin_, CLAP_EXT_STATE));
    ports_ = static_cast<const clap_plugin_audio_ports*>(
        plugin_->get_extension(plugin_, CLAP_EXT_AUDIO_PORTS));
    if (params_ == nullptr || state_ == nullptr || ports_ == nullptr) {
        ADD_FAILURE() << "an extension is missing";
        std::abort();
    }
    if (activated) {
        EXPECT_TRUE(activate(rate));
    }
}

Plugin::~Plugin()
{
    // CLAP wants a plug-in inactive before destroy; for one that was never activated this call
    // does nothing.
    deactivate();
    plugin_->destroy(plugin_);
}

bool Plugin::activate(double rate)
{
    // Promises the plug-in blocks of 1 to 8192 frames, so the frame counts given to process must
    // stay in that range. start_processing is called only when activation succeeded.
    active_ = plugin_->activate(plugin_, rate, 1, 8192) && plugin_->start_processing(plugin_);
    return active_;
}

void Plugin::deactivate()
{
    if (active_) {
        // Undoes activate in reverse, as CLAP requires processing to stop before deactivation.
        // Clearing active_ lets a later call, such as the destructor's, pass without effect.
        plugin_->stop_processing(plugin_);
        plugin_->deactivate(plugin_);
        active_ = false;
    }
}

namespace {

// The common path of the four process methods, for either sample width and with or without a key
// input.
template <class Sample>
std::int32_t processCall(const clap_plugin* plugin, Sample* const in[2], Sample* const out[2],
                         std::uint32_t frames, const EventList& events,
                         const clap_audio_buffer* key = nullptr)
{
    clap_audio_buffer inputs[2] = {}, output{};
    inputs[0].channel_count = output.channel_count = 2;
    // Only the pointer of this sample width is set. The other stays null from the zeroing above,
    // which lets the plug-in tell the two widths apart.
    if constexpr (sizeof(Sample) == sizeof(double)) {
        inputs[0].data64 = const_cast<double**>(in);
        output.data64 = const_cast<double**>(out);
    } else {
        inputs[0].data32 = const_cast<float**>(in);
        output.data32 = const_cast<float**>(out);
    }
    if (key != nullptr) {
        // Taken as it stands, channel count and pointers included, so the test decides all of the
        // second input.
        inputs[1] = *key;
    }
    OutputEvents sent;
    // A steady time of -1 means that none is available, and a null transport means a host that
    // runs freely. The input count is 2 only when there is a key.
    const clap_process call{-1, frames, nullptr, inputs, &output, key != nullptr ? 2u : 1u, 1,
                            events.list(), &sent.list};
    const std::int32_t status = plugin->process(plugin, &call);
    EXPECT_EQ(0, sent.pushed);
    return status;
}

}  // namespace

std::int32_t Plugin::process(float* const in[2], float* const out[2], std::uint32_t frames,
                             const EventList& events)
{
    return processCall(plugin_, in, out, frames, events);
}

std::int32_t Plugin::process(double* const in[2], double* const out[2], std::uint32_t frames,
                             const EventList& events)
{
    return processCall(plugin_, in, out, frames, events);
}

std::int32_t Plugin::processKeyed(float* const in[2], float* const out[2], std::uint32_t frames,
                                  const clap_audio_buffer* key, const EventList& events)
{
    return processCall(plugin_, in, out, frames, events, key);
}

std::int32_t Plugin::processKeyed(double* const in[2], double* const out[2], std::uint32_t frames,
                                  const clap_audio_buffer* key, const EventList& events)
{
    return processCall(plugin_, in, out, frames, events, key);
}

void Plugin::flush(const EventList& events)
{
    OutputEvents sent;
    params_->flush(plugin_, events.list(), &sent.list);
    EXPECT_EQ(0, sent.pushed);
}

double Plugin::value(std::uint32_t id)
{
    // Starts outside 0 to 1, so a value that the plug-in failed to write stands out.
    double value = -1.0;
    EXPECT_TRUE(params_->get_value(plugin_, id, &value)) << id;
    return value;
}

void Plugin::set(const ParameterValues& values)
{
    // Goes through flush rather than process, so parameters can be set without any audio being
    // rendered.
    EventList events;
    for (const ParameterInfo& info : kParameterTable) {
        events.addParameter(0, info.index, values.*info.field);
    }
    flush(events);
}

std::string Plugin::text(std::uint32_t id, double value)
{
    char buffer[CLAP_NAME_SIZE];
    // Filled with a character other than null, so the memchr below succeeds only if the plug-in
    // ended the text itself.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_TRUE(params_->value_to_text(plugin_, id, value, buffer, sizeof buffer)) << id;
    EXPECT_NE(nullptr, std::memchr(buffer, '\0', sizeof buffer));
    return buffer;
}

namespace {

// Takes at most `step` bytes a call and returns how many it took, so the plug-in must loop to save
// everything. With a step of 3, a write of 8 bytes needs three calls: 3, 3 and 2.
struct OutStream {
    std::vector<unsigned char> bytes;
    std::size_t step;
    static std::int64_t write(const clap_ostream* stream, const void* buffer, std::uint64_t size)
    {
        auto* self = static_cast<OutStream*>(stream->ctx);
        const std::size_t n = std::min<std::uint64_t>(size, self->step);
        const auto* from = static_cast<const unsigned char*>(buffer);
        self->bytes.insert(self->bytes.end(), from, from + n);
        return static_cast<std::int64_t>(n);
    }
};

struct InStream {
    const std::vector<unsigned char>& bytes;
    std::size_t step;
    std::size_t at = 0;
    static std::int64_t read(const clap_istream* stream, void* buffer, std::uint64_t size)
    {
        auto* self = static_cast<InStream*>(stream->ctx);
        // The least of what is asked for, the step and what is left. At the end this is 0, which
        // CLAP defines as the end of the stream.
        const std::size_t n =
            std::min<std::uint64_t>({size, self->step, self->bytes.size() - self->at});
        // The data pointer of an empty vector may be null, and memcpy must not be given that even
        // for 0 bytes.
        if (n > 0) {
            std::memcpy(buffer, self->bytes.data() + self->at, n);
        }
        self->at += n;
        return static_cast<std::int64_t>(n);
    }
};

}  // namespace

std::vector<unsigned char> Plugin::save(std::size_t step)
{
    OutStream out{{}, step};
    const clap_ostream stream{&out, OutStream::write};
    EXPECT_TRUE(state_->save(plugin_, &stream));
    return out.bytes;
}

// Returns the plug-in's answer rather than expecting success as save does, so a test can check
// that bytes are refused.
bool Plugin::load(const std::vector<unsigned char>& bytes, std::size_t step)
{
    InStream in{bytes, step};
    const clap_istream stream{&in, InStream::read};
    return state_->load(plugin_, &stream);
}

Stereo<double> Plugin::render(const Stereo<float>& input, std::size_t block,
                              const std::vector<Change>& changes, const WidthOf& wide, bool inPlace)
{
    Stereo<double> output(input.frames());
    for (std::size_t start = 0, n = 0; start < input.frames(); start += block, ++n) {
        const std::size_t length = std::min(block, input.frames() - start);
        EventList events;
        // Event times count from the start of the block: with blocks of 64, the change at frame 70
        // gets time 6 in block 1. CLAP wants events sorted by time, so `changes` must be in frame
        // order.
        for (const Change& change : changes) {
            if (change.frame >= start && change.frame < start + length) {
                events.addParameter(static_cast<std::uint32_t>(change.frame - start), change.id,
                                    change.value);
            }
        }
        // The argument only carries the type: its value is never read, and decltype picks float or
        // double buffers.
        auto run = [&](auto sample) {
            using Sample = decltype(sample);
            std::vector<Sample> inL(input.left.begin() + start, input.left.begin() + start + length);
            std::vector<Sample> inR(input.right.begin() + start, input.right.begin() + start + length);
            std::vector<Sample> outL(length), outR(length);
            Sample* in[2] = {inL.data(), inR.data()};
            Sample* out[2] = {outL.data(), outR.data()};
            // In place, the plug-in writes over inL and inR. These are copies, so the caller's
            // input is left alone in both modes.
            Sample* const* target = inPlace ? in : out;
            EXPECT_EQ(CLAP_PROCESS_CONTINUE,
                      process(in, target, static_cast<std::uint32_t>(length), events));
            std::copy(target[0], target[0] + length, output.left.begin() + start);
            std::copy(target[1], target[1] + length, output.right.begin() + start);
        };
        if (wide(n)) {
            run(double{});
        } else {
            run(float{});
        }
    }
    return output;
}

std::uint64_t seedNumber(Plugin& plugin)
{
    // The probe needs default parameters, so the instance's own values are kept here and put back
    // once it is rendered.
    ParameterValues kept{};
    for (const ParameterInfo& info : kParameterTable) {
        kept.*info.field = static_cast<float>(plugin.value(info.index));
    }
    plugin.set(defaultParameterValues());
    // Reset before the probe so that earlier audio does not reach it, and again afterwards so that
    // the probe does not reach later blocks.
    plugin.record()->reset(plugin.record());
    const Stereo<float> probe = testhost::musicLike(64, 9);
    const Stereo<double> output = plugin.render(probe, 64, {}, allNarrow);
    plugin.record()->reset(plugin.record());
    plugin.set(kept);
    // Tries each k in turn until the model gives the same bits. The model runs at 44100, so the
    // instance is expected to be active at that rate. A miss also returns 0, a valid k, and only
    // the added failure tells the two apart.
    for (std::uint64_t k = 0; k < 20000; ++k) {
        if (sameBits(modelRender(k, defaultParameterValues(), 44100.0f, probe, 64, {}, allNarrow),
                     output)) {
            return k;
        }
    }
    ADD_FAILURE() << "the instance's seeds are none of the first 20000 of the sequence";
    return 0;
}

Stereo<double> vst2Render(testhost::Effect& effect, const Stereo<float>& input, std::size_t block,
                          const std::vector<Change>& changes, const WidthOf& wide)
{
    Stereo<double> output(input.frames());
    runCut(
        input.frames(), block, changes,
        [&](std::size_t start, std::size_t length, std::size_t n) {
            auto run = [&](auto sample) {
                using Sample = decltype(sample);
                std::vector<Sample> l(input.left.begin() + start, input.left.begin() + start + length);
                std::vector<Sample> r(input.right.begin() + start, input.right.begin() + start + length);
                Sample* channels[2] = {l.data(), r.data()};
                if constexpr (sizeof(Sample) == sizeof(double)) {
                    // Input and output are the same pointers, so the effect works in place on the
                    // copies l and r.
                    effect.processDoubleReplacing(channels, channels, static_cast<VstInt32>(length));
                } else {
                    effect.processReplacing(channels, channels, static_cast<VstInt32>(length));
                }
                std::copy(l.begin(), l.end(), output.left.begin() + start);
                std::copy(r.begin(), r.end(), output.right.begin() + start);
            };
            if (wide(n)) {
                run(double{});
            } else {
                run(float{});
            }
        },
        [&](const Change& change) {
            // Ids beyond the parameters are skipped here. The effect's current value is passed
            // along because a NaN has to leave it unchanged.
            if (change.id < static_cast<std::uint32_t>(kNumParameters)) {
                const auto index = static_cast<VstInt32>(change.id);
                effect.setParameter(index, clampLikeTheEdition(effect.getParameter(index), change.value));
            }
        });
    return output;
}

Stereo<double> modelRender(std::uint64_t k, const ParameterValues& values, float rate,
                           const Stereo<float>& input, std::size_t block,
                           const std::vector<Change>& changes, const WidthOf& wide)
{
    // An instance takes two neighbouring seeds of the sequence, so k = 4 uses seeds 4 and 5.
    reference::Engine model(seedAt(k), seedAt(k + 1));
    model.parameters = {values.attack,  values.release, values.baseFrq, values.moveFrq,
                        values.baseRes, values.moveRes, values.output};
    model.sampleRate = rate;
    // Indexed by a change's id below, so the order must be that of the parameter ids.
    float* const fields[] = {&model.parameters.attack,  &model.parameters.release,
                             &model.parameters.baseFrq, &model.parameters.moveFrq,
                             &model.parameters.baseRes, &model.parameters.moveRes,
                             &model.parameters.output};
    Stereo<double> output(input.frames());
    runCut(
        input.frames(), block, changes,
        [&](std::size_t start, std::size_t length, std::size_t n) {
            const int frames = static_cast<int>(length);
            if (wide(n)) {
                // Wide blocks are computed directly in the output. Narrow ones go through float
                // copies, so the model works on floats, and widening the results to double
                // afterwards is exact.
                double* l = output.left.data() + start;
                double* r = output.right.data() + start;
                std::copy(input.left.begin() + start, input.left.begin() + start + length, l);
                std::copy(input.right.begin() + start, input.right.begin() + start + length, r);
                model.processDouble(l, r, frames);
            } else {
                std::vector<float> l(input.left.begin() + start, input.left.begin() + start + length);
                std::vector<float> r(input.right.begin() + start, input.right.begin() + start + length);
                model.processFloat(l.data(), r.data(), frames);
                std::copy(l.begin(), l.end(), output.left.begin() + start);
                std::copy(r.begin(), r.end(), output.right.begin() + start);
            }
        },
        [&](const Change& change) {
            if (change.id < static_cast<std::uint32_t>(kNumParameters)) {
                *fields[change.id] = clampLikeTheEdition(*fields[change.id], change.value);
            }
        });
    return output;
}

double largestDifference(const Stereo<double>& a, const Stereo<double>& b)
{
    double largest = 0.0;
    for (std::size_t i = 0; i < a.frames(); ++i) {
        for (auto [x, y] : {std::pair{a.left[i], b.left[i]}, std::pair{a.right[i], b.right[i]}}) {
            // Each difference is divided by floatUnit of the pair's larger magnitude, which makes
            // it relative to the size of the samples. The worst of both channels is kept, and b
            // needs at least as many frames as a.
            largest = std::max(largest, std::fabs(x - y) /
                                            testhost::floatUnit(std::max(std::fabs(x), std::fabs(y))));
        }
    }
    return largest;
}

bool sameBits(const Stereo<double>& a, const Stereo<double>& b)
{
    // Compares bytes, not values: 0.0 and -0.0 differ, while NaNs with the same bits are equal.
    // The frame counts are checked first, so memcmp does not read past a shorter signal.
    return a.frames() == b.frames() &&
           std::memcmp(a.left.data(), b.left.data(), a.frames() * sizeof(double)) == 0 &&
           std::memcmp(a.right.data(), b.right.data(), a.frames() * sizeof(double)) == 0;
}

Stereo<float> loud(std::size_t frames, std::uint32_t seed)
{
    Stereo<float> s = testhost::musicLike(frames, seed);
    for (std::vector<float>* channel : {&s.left, &s.right}) {
        for (float& x : *channel) {
            // Anything quieter than 1e-6 becomes +1e-6 whatever its sign, so 0 and -5e-7 both do
            // and no sample is left at zero.
            x = std::fabs(x) < 1e-6f ? 1e-6f : x;
        }
    }
    return s;
}

}  // namespace claphost
