/*
 * Plays the host for the tests: it loads the built module through the system's loader, makes
 * instances from its factory and drives them through the VST3 interfaces. factory() loads once per
 * run; a Plugin takes its instance from it, brings it up to processing in its constructor and
 * takes it down again in its destructor. Audio goes from render, block by block, through process
 * and processKeyed to the plug-in's own process call, with an optional ParameterChanges beside
 * each block. MemoryStream stands in for the host's state stream and can be told to give short
 * counts or to fail. The functions at the end prepare and compare stereo buffers. Failures are
 * reported through gtest expectations, so this code belongs inside a running test.
 */
#include "tests/vst3/vst3_host.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace vst3host {

using namespace vst3;

// From the facts: IComponent and the class ID, in this platform's order.
#ifdef _WIN32
const unsigned char kComponentIidBytes[16] = {0x31, 0xFF, 0x31, 0xE8, 0xD5, 0xF2, 0x01, 0x43,
                                              0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
const unsigned char kLumpetClassIdBytes[16] = {0x8F, 0xAC, 0x39, 0x7E, 0x68, 0xAF, 0x53, 0x2E,
                                               0xEB, 0x08, 0x53, 0xF4, 0xCA, 0xC9, 0x30, 0xC0};
const unsigned char kLumpetKeyClassIdBytes[16] = {0xD8, 0x04, 0x6E, 0x4C, 0x19, 0x0F, 0x32, 0xAA,
                                                  0x9C, 0x3C, 0x62, 0x15, 0xE9, 0x50, 0x52, 0xEB};
#else
// The same IDs as in the Windows branch, with the first four bytes reversed and the next two pairs
// swapped; the last eight are equal. A changed ID has to be changed in both branches.
const unsigned char kComponentIidBytes[16] = {0xE8, 0x31, 0xFF, 0x31, 0xF2, 0xD5, 0x43, 0x01,
                                              0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
const unsigned char kLumpetClassIdBytes[16] = {0x7E, 0x39, 0xAC, 0x8F, 0xAF, 0x68, 0x2E, 0x53,
                                               0xEB, 0x08, 0x53, 0xF4, 0xCA, 0xC9, 0x30, 0xC0};
const unsigned char kLumpetKeyClassIdBytes[16] = {0x4C, 0x6E, 0x04, 0xD8, 0x0F, 0x19, 0xAA, 0x32,
                                                  0x9C, 0x3C, 0x62, 0x15, 0xE9, 0x50, 0x52, 0xEB};
#endif

const std::string& modulePath()
{
    // Worked out at the first call and kept, so setting the variable later in the run changes
    // nothing.
    static const std::string path = [] {
        const char* fromEnvironment = std::getenv("LUMPET_VST3");
        return std::string(fromEnvironment != nullptr ? fromEnvironment : LUMPET_VST3_MODULE);
    }();
    return path;
}

namespace {

// The system's loader and the module's entry, as a host calls them.
IPluginFactory* loadFactory(std::string& error)
{
#ifdef _WIN32
    HMODULE module = LoadLibraryA(modulePath().c_str());
    if (module == nullptr) {
        error = "LoadLibrary error " + std::to_string(GetLastError());
        return nullptr;
    }
    using InitProc = bool(LUMPET_VST3_CALL*)();
    // A module without the entry and one whose entry returns false are refused alike. The step
    // through void* keeps compilers from warning about a cast between unlike function types.
    auto init = reinterpret_cast<InitProc>(reinterpret_cast<void*>(GetProcAddress(module, "InitDll")));
    if (init == nullptr || !init()) {
        error = "no InitDll, or it failed";
        return nullptr;
    }
    auto entry = reinterpret_cast<GetFactoryProc>(
        reinterpret_cast<void*>(GetProcAddress(module, "GetPluginFactory")));
#else
    // RTLD_LOCAL keeps the module's symbols from serving later loaded libraries. The handle isn't
    // kept, so the module stays loaded while the factory and its instances run code in it.
    void* module = dlopen(modulePath().c_str(), RTLD_LAZY | RTLD_LOCAL);  // as Ardour opens it
    if (module == nullptr) {
        error = dlerror();
        return nullptr;
    }
    using EntryProc = bool (*)(void*);
    // ModuleEntry gets the dlopen handle and must succeed before the factory is asked for.
    // ModuleExit is only looked up, so that a module lacking it is refused.
    auto moduleEntry = reinterpret_cast<EntryProc>(dlsym(module, "ModuleEntry"));
    if (moduleEntry == nullptr || dlsym(module, "ModuleExit") == nullptr || !moduleEntry(module)) {
        error = "no ModuleEntry or ModuleExit, or ModuleEntry failed";
        return nullptr;
    }
    auto entry = reinterpret_cast<GetFactoryProc>(dlsym(module, "GetPluginFactory"));
#endif
    if (entry == nullptr) {
        error = "no GetPluginFactory";
        return nullptr;
    }
    return entry();
}

}  // namespace

IPluginFactory* factory()
{
    // Declared before loaded, whose initialiser writes into it. It is static because the load is
    // tried once but the expectation runs at each call: every test that needs a missing module
    // then fails with the reason.
    static std::string error;
    static IPluginFactory* const loaded = loadFactory(error);
    EXPECT_NE(loaded, nullptr) << modulePath() << ": " << error;
    return loaded;
}

tresult MemoryStream::queryInterface(const char* iid, void** object)
{
    const bool known = kFUnknownIid.matches(iid) || kIBStreamIid.matches(iid);
    *object = known ? this : nullptr;
    // The caller gets a reference of its own, to be given back with release.
    if (known) {
        addRef();
    }
    return known ? kResultOk : kNoInterface;
}

// Hands out the smallest of what is asked, perCall, what is left and the distance to failAt. With
// 10 bytes, position 8 and a count of 4, and neither limit in the way, it gives 2 and still
// returns kResultOk; at the end it gives 0, also with kResultOk.
tresult MemoryStream::read(void* buffer, std::int32_t count, std::int32_t* done)
{
    // Must come before the sizes are worked out: a negative count would turn into a huge size_t,
    // and failAt - position would wrap below zero.
    if (position >= failAt || count < 0) {
        return kInternalError;
    }
    // A seek may have put the position past the end, where the plain difference would wrap.
    const std::size_t left = position < bytes.size() ? bytes.size() - position : 0;
    const std::size_t n = std::min({static_cast<std::size_t>(count), static_cast<std::size_t>(perCall),
                                    left, failAt - position});
    if (n > 0) {  // an empty stream's data() may be null, which memcpy must not get
        std::memcpy(buffer, bytes.data() + position, n);
    }
    position += n;
    if (done != nullptr) {
        *done = static_cast<std::int32_t>(n);
    }
    return kResultOk;
}

tresult MemoryStream::write(void* buffer, std::int32_t count, std::int32_t* done)
{
    if (position >= failAt || count < 0) {
        return kInternalError;
    }
    // A write that would cross failAt is cut short and succeeds; the next one fails. With failAt
    // 10 and position 6, a count of 8 stores 4 bytes if perCall allows them.
    const std::size_t n = std::min({static_cast<std::size_t>(count), static_cast<std::size_t>(perCall),
                                    failAt - position});
    // Grows only as far as needed and otherwise overwrites in place: 4 bytes at position 3 of a
    // 5-byte stream make it 7 long. A gap left by a seek past the end is filled with zeros.
    if (bytes.size() < position + n) {
        bytes.resize(position + n);
    }
    std::memcpy(bytes.data() + position, buffer, n);
    position += n;
    if (done != nullptr) {
        *done = static_cast<std::int32_t>(n);
    }
    return kResultOk;
}

// Mode 0 counts from the start, 1 from the present position, any other from the end. A target
// before the start is refused and the position stays; one past the end is accepted.
tresult MemoryStream::seek(std::int64_t to, std::int32_t mode, std::int64_t* result)
{
    const std::int64_t base = mode == 0 ? 0 : mode == 1 ? static_cast<std::int64_t>(position)
                                                        : static_cast<std::int64_t>(bytes.size());
    if (base + to < 0) {
        return kInvalidArgument;
    }
    position = static_cast<std::size_t>(base + to);
    if (result != nullptr) {
        *result = static_cast<std::int64_t>(position);
    }
    return kResultOk;
}

tresult MemoryStream::tell(std::int64_t* at)
{
    *at = static_cast<std::int64_t>(position);
    return kResultOk;
}

tresult ParameterChanges::Queue::queryInterface(const char* iid, void** object)
{
    const bool known = kFUnknownIid.matches(iid) || kIParamValueQueueIid.matches(iid);
    *object = known ? this : nullptr;
    return known ? kResultOk : kNoInterface;
}

std::int32_t ParameterChanges::Queue::getPointCount()
{
    return static_cast<std::int32_t>(points.size());
}

// Points come in the order they were added. A bad index leaves offset and value untouched.
tresult ParameterChanges::Queue::getPoint(std::int32_t index, std::int32_t& offset, ParamValue& value)
{
    if (index < 0 || index >= getPointCount()) {
        return kInvalidArgument;
    }
    offset = points[index].first;
    value = points[index].second;
    return kResultOk;
}

// The index is read before the append, so it is the new point's own place. Nothing sorts by
// offset.
tresult ParameterChanges::Queue::addPoint(std::int32_t offset, ParamValue value, std::int32_t& index)
{
    index = getPointCount();
    points.emplace_back(offset, value);
    return kResultOk;
}

// Keeps one queue per parameter: two adds for the same id, at frames 3 and 40, give one queue of
// two points.
void ParameterChanges::add(ParamID id, std::int32_t offset, double value)
{
    for (Queue& queue : queues) {
        if (queue.id == id) {
            queue.points.emplace_back(offset, value);
            return;
        }
    }
    addQueue(id, {{offset, value}});
}

// Appends without looking for the id, so a test can build two queues for one parameter or one with
// no points.
void ParameterChanges::addQueue(ParamID id, std::vector<std::pair<std::int32_t, double>> points)
{
    queues.emplace_back();
    queues.back().id = id;
    queues.back().points = std::move(points);
}

tresult ParameterChanges::queryInterface(const char* iid, void** object)
{
    const bool known = kFUnknownIid.matches(iid) || kIParameterChangesIid.matches(iid);
    *object = known ? this : nullptr;
    return known ? kResultOk : kNoInterface;
}

std::int32_t ParameterChanges::getParameterCount()
{
    return static_cast<std::int32_t>(queues.size());
}

IParamValueQueue* ParameterChanges::getParameterData(std::int32_t index)
{
    return index >= 0 && index < getParameterCount() ? &queues[index] : nullptr;
}

IParamValueQueue* ParameterChanges::addParameterData(const ParamID& id, std::int32_t& index)
{
    index = getParameterCount();
    addQueue(id, {});
    return &queues.back();
}

// Uses EXPECT throughout, since ASSERT returns a value-less return that a constructor can't take.
// If no instance can be made it stops early, and a test should check component before using the
// rest.
Plugin::Plugin(std::int32_t sampleSize, double rate, bool keyed) : keyed(keyed)
{
    IPluginFactory* f = factory();
    if (f == nullptr) {
        return;
    }
    void* object = nullptr;
    EXPECT_EQ(f->createInstance(reinterpret_cast<const char*>(keyed ? kLumpetKeyClassIdBytes
                                                                    : kLumpetClassIdBytes),
                                reinterpret_cast<const char*>(kComponentIidBytes), &object),
              kResultOk);
    // The first of three references to one object; the two queryInterface calls below add the
    // others, and the destructor counts them down.
    component = static_cast<IComponent*>(object);
    if (component == nullptr) {
        return;
    }
    EXPECT_EQ(component->initialize(nullptr), kResultOk);
    EXPECT_EQ(component->queryInterface(reinterpret_cast<const char*>(kIAudioProcessorIid.bytes), &object),
              kResultOk);
    processor = static_cast<IAudioProcessor*>(object);
    EXPECT_EQ(component->queryInterface(reinterpret_cast<const char*>(kIEditControllerIid.bytes), &object),
              kResultOk);
    controller = static_cast<IEditController*>(object);
    EXPECT_EQ(controller->initialize(nullptr), kResultOk);
    // Entries 0 and 1 are for the inputs, of which the unkeyed plug-in uses one; entry 2 is for
    // the output.
    SpeakerArrangement stereo[3] = {kStereo, kStereo, kStereo};
    const std::int32_t inputBuses = keyed ? 2 : 1;
    EXPECT_EQ(processor->setBusArrangements(&stereo[0], inputBuses, &stereo[2], 1), kResultOk);
    for (std::int32_t bus = 0; bus < inputBuses; ++bus) {  // every bus on, as Ardour does
        EXPECT_EQ(component->activateBus(kAudio, kInput, bus, 1), kResultOk);
    }
    EXPECT_EQ(component->activateBus(kAudio, vst3::kOutput, 0, 1), kResultOk);
    // 8192 is the largest block the plug-in is told to expect, so a test's blocks must not be
    // longer. The setup has to come before setActive, and setActive before setProcessing.
    ProcessSetup setup{kRealtime, sampleSize, 8192, rate};
    EXPECT_EQ(processor->setupProcessing(setup), kResultOk);
    EXPECT_EQ(component->setActive(1), kResultOk);
    EXPECT_EQ(processor->setProcessing(1), kResultOk);
}

// Undoes the constructor in reverse order. With no component nothing was set up, and the other two
// pointers must not be touched.
Plugin::~Plugin()
{
    if (component == nullptr) {
        return;
    }
    processor->setProcessing(0);
    component->setActive(0);
    // Makes the plug-in drop the test's handler while that still exists, so a handler has to be
    // declared before its Plugin.
    controller->setComponentHandler(nullptr);
    EXPECT_EQ(controller->terminate(), kResultOk);
    EXPECT_EQ(component->terminate(), kResultOk);
    // The counts show that the three pointers share one object and that nothing else, such as a
    // view, still holds it.
    EXPECT_EQ(controller->release(), 2u);
    EXPECT_EQ(processor->release(), 1u);
    EXPECT_EQ(component->release(), 0u);  // the last: the instance is gone
}

template <class Sample>
tresult Plugin::process(Sample** in, Sample** out, std::int32_t frames, IParameterChanges* changes)
{
    // Lumpet Key's aux as Ardour hands an unused one over: pointers to zeros.
    std::vector<Sample> zeros(keyed && frames > 0 ? frames : 0);
    // Both channels may share one buffer, as it is input only. It has to live until processKeyed
    // returns.
    Sample* silence[2] = {zeros.data(), zeros.data()};
    return processKeyed(in, out, frames, keyed ? KeyBus<Sample>{silence, 2} : KeyBus<Sample>{},
                        keyed ? 2 : 1, changes);
}

// The bus count is given apart from the key bus, so a test can choose the two independently.
template <class Sample>
tresult Plugin::processKeyed(Sample** in, Sample** out, std::int32_t frames, KeyBus<Sample> key,
                             std::int32_t numInputs, IParameterChanges* changes)
{
    AudioBusBuffers inputs[2] = {}, outputs{};
    inputs[0].numChannels = outputs.numChannels = 2;
    inputs[1].numChannels = key.numChannels;
    // Has to be if constexpr: a float** can't be assigned to the 64-bit field, nor a double** to
    // the 32-bit one, so the branch not taken must not be compiled.
    if constexpr (sizeof(Sample) == 4) {
        inputs[0].channelBuffers32 = in;
        inputs[1].channelBuffers32 = key.channels;
        outputs.channelBuffers32 = out;
    } else {
        inputs[0].channelBuffers64 = in;
        inputs[1].channelBuffers64 = key.channels;
        outputs.channelBuffers64 = out;
    }
    // Zeroed first, so whatever isn't set below reaches the plug-in as null or 0.
    ProcessData data{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = sizeof(Sample) == 4 ? kSample32 : kSample64;
    data.numSamples = frames;
    data.numInputs = numInputs;
    data.numOutputs = 1;
    data.inputs = inputs;
    data.outputs = &outputs;
    data.inputParameterChanges = changes;
    return processor->process(data);
}

// 1000 frames in blocks of 512 go as 512 and then 488. Entry n of changes goes with block n, and
// blocks beyond the list get none. block must be above 0, since the loop advances by it.
template <class Sample>
Stereo<Sample> Plugin::render(const Stereo<Sample>& input, std::size_t block,
                              std::vector<ParameterChanges>* changes)
{
    Stereo<Sample> output(input.frames());
    for (std::size_t at = 0, n = 0; at < input.frames(); at += block, ++n) {
        const std::size_t frames = std::min(block, input.frames() - at);
        // process takes plain pointers for its inputs too, hence the const_cast.
        Sample* in[2] = {const_cast<Sample*>(input.left.data()) + at,
                         const_cast<Sample*>(input.right.data()) + at};
        Sample* out[2] = {output.left.data() + at, output.right.data() + at};
        IParameterChanges* blockChanges =
            changes != nullptr && n < changes->size() ? &(*changes)[n] : nullptr;
        EXPECT_EQ(process(in, out, static_cast<std::int32_t>(frames), blockChanges), kResultOk);
    }
    return output;
}

// The template bodies are in this source file, so other files can link only to the forms named
// here; a further sample type needs its own lines.
template tresult Plugin::process(float**, float**, std::int32_t, IParameterChanges*);
template tresult Plugin::process(double**, double**, std::int32_t, IParameterChanges*);
template tresult Plugin::processKeyed(float**, float**, std::int32_t, KeyBus<float>, std::int32_t,
                                      IParameterChanges*);
template tresult Plugin::processKeyed(double**, double**, std::int32_t, KeyBus<double>,
                                      std::int32_t, IParameterChanges*);
template Stereo<float> Plugin::render(const Stereo<float>&, std::size_t, std::vector<ParameterChanges>*);
template Stereo<double> Plugin::render(const Stereo<double>&, std::size_t, std::vector<ParameterChanges>*);

// Sets both sides, as a host does: the controller directly, the processor through a queue with one
// point at frame 0.
void Plugin::set(const ParameterValues& values)
{
    ParameterChanges changes;
    for (const ::ParameterInfo& info : kParameterTable) {
        changes.add(static_cast<ParamID>(info.index), 0, values.*info.field);
        controller->setParamNormalized(static_cast<ParamID>(info.index), values.*info.field);
    }
    // No frames and no buffers: the call only delivers the parameters. float is spelled out
    // because nullptr gives nothing to deduce it from.
    EXPECT_EQ(process<float>(nullptr, nullptr, 0, &changes), kResultOk);
}

// Each float has an exact double, so this step adds no rounding.
Stereo<double> widened(const Stereo<float>& input)
{
    Stereo<double> wide(input.frames());
    std::copy(input.left.begin(), input.left.end(), wide.left.begin());
    std::copy(input.right.begin(), input.right.end(), wide.right.begin());
    return wide;
}

// Lifts samples nearer to zero than 1e-6 to +1e-6, whatever their sign: 0 and -1e-7 both become
// 1e-6, while -0.5 stays. Works on its own copy.
Stereo<float> loud(Stereo<float> input)
{
    for (std::vector<float>* channel : {&input.left, &input.right}) {
        for (float& x : *channel) {
            x = std::fabs(x) < 1e-6f ? 1e-6f : x;
        }
    }
    return input;
}

// Gives the largest difference over both channels, in units of testhost::floatUnit at the larger
// magnitude: for 1.0 against 0.5 the unit is that of 1.0. The subtraction is done in double so as
// not to round. b must be at least as long as a.
double floatUnitsApart(const Stereo<float>& a, const Stereo<float>& b)
{
    double largest = 0.0;
    for (std::size_t i = 0; i < a.frames(); ++i) {
        for (auto [x, y] : {std::pair{a.left[i], b.left[i]}, std::pair{a.right[i], b.right[i]}}) {
            const double diff = std::fabs(double{x} - double{y});
            largest = std::max(largest, diff / testhost::floatUnit(std::max(std::fabs(x), std::fabs(y))));
        }
    }
    return largest;
}

// Compares bits, not values: 0.0 and -0.0 differ, while two NaNs with the same bits are equal. The
// lengths are compared first, so memcmp can't run past a shorter b.
template <class Sample>
bool sameSamples(const Stereo<Sample>& a, const Stereo<Sample>& b)
{
    return a.frames() == b.frames() &&
           std::memcmp(a.left.data(), b.left.data(), a.frames() * sizeof(Sample)) == 0 &&
           std::memcmp(a.right.data(), b.right.data(), a.frames() * sizeof(Sample)) == 0;
}

bool sameBits(const Stereo<float>& a, const Stereo<float>& b)
{
    return sameSamples(a, b);
}

bool sameBits(const Stereo<double>& a, const Stereo<double>& b)
{
    return sameSamples(a, b);
}

}  // namespace vst3host
