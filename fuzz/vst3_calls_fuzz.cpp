// The VST3 edition under a fuzzed host: the factory's calls with any index,
// an instance of either class (Lumpet, Lumpet Key) made through any
// interface ID, then any sequence of calls on
// it: queryInterface, addRef and release, initialize and terminate on
// either side, setActive, setupProcessing, setProcessing and bus
// arrangements in any order and with any values, bus and parameter queries,
// state through streams that move few bytes a call, end early, run on or
// fail, and process with odd ProcessData (bus and channel counts, null
// channels, both sample sizes and others, any frame count; Lumpet Key's aux
// holding its own key, the input's or the output's buffers, cut short or
// missing) and parameter
// queues of any number of points at any offset and value, queues that lie
// about their size or fail. A crash, a sanitizer report, a write where the
// plug-in may not write, a reference count that goes wrong, a state out of
// 0..1 or a non-finite output from modest inputs ends the run as a fault.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/session.h"
#include "fuzz/stereo_block.h"
#include "fuzz/vst3_host_objects.h"
#include "vst3/interface/component.h"
#include "vst3/interface/controller.h"
#include "vst3/interface/view.h"
#include "vst3/interface/factory.h"
#include "vst3/interface/processor.h"

using namespace vst3;
using namespace fuzzvst3;

namespace {

constexpr int kMaxSteps = 512;

IPluginFactory* factory = nullptr;

// What the harness knows of the instance: its three sides and how many
// references it holds, which is every reference there is.
struct Instance {
    FuzzInput& in;
    IComponent* component;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;
    std::uint32_t references = 1;
    std::int32_t sampleSize = kSample32;  // the last one set up
    bool keyed = false;                   // Lumpet Key: input bus 1 is the key
    Handler handler{};
    // Since the engine last started afresh, every input sample it ran was
    // modest (finite ones at most 1e6), and the parameters lay in 0..1 at the
    // start of the last call that ran audio, where its ramps were computed.
    bool inputsModest = true;
    bool lastRunInRange = true;
};

// An interface ID: each one the plug-in answers, others it does not, random bytes or null.
const char* pickIid(FuzzInput& in, unsigned char (&scratch)[16])
{
    static const Uid kIids[] = {kFUnknownIid,        kIPluginBaseIid,       kIComponentIid,
                                kIAudioProcessorIid, kIEditControllerIid,   kIProcessContextRequirementsIid,
                                kIBStreamIid,        kIPluginFactoryIid,    kIComponentHandlerIid};
    const std::size_t pick = in.below(sizeof kIids / sizeof kIids[0] + 2);
    if (pick < sizeof kIids / sizeof kIids[0]) {
        return reinterpret_cast<const char*>(kIids[pick].bytes);
    }
    if (pick == sizeof kIids / sizeof kIids[0]) {
        return nullptr;
    }
    for (unsigned char& b : scratch) {
        b = in.byte();
    }
    return reinterpret_cast<const char*>(scratch);
}

bool answers(const char* iid)
{
    for (const Uid& known : {kFUnknownIid, kIPluginBaseIid, kIComponentIid, kIAudioProcessorIid,
                             kIEditControllerIid, kIProcessContextRequirementsIid}) {
        if (known.matches(iid)) {
            return true;
        }
    }
    return false;
}

void playReferences(Instance& s)
{
    FuzzInput& in = s.in;
    switch (in.byte() % 3) {
    case 0: {
        unsigned char scratch[16];
        const char* iid = pickIid(in, scratch);
        const bool nullObject = in.byte() % 16 == 0;
        void* object = &s;
        trace("queryInterface(%s)\n", iid == nullptr ? "null" : answers(iid) ? "known" : "other");
        const tresult result = s.component->queryInterface(iid, nullObject ? nullptr : &object);
        if (nullObject) {
            if (result == kResultOk) {
                fail("queryInterface answered into a null pointer");
            }
            break;
        }
        if ((result == kResultOk) != answers(iid) || (result == kResultOk) != (object != nullptr)) {
            fail("queryInterface answered the wrong interfaces");
        }
        if (result == kResultOk) {
            ++s.references;
            if (s.references > 16) {
                static_cast<FUnknown*>(object)->release();
                --s.references;
            }
        }
        break;
    }
    case 1:
        if (s.component->addRef() != ++s.references) {
            fail("addRef miscounted");
        }
        break;
    default:
        if (s.references > 1 && s.component->release() != --s.references) {
            fail("release miscounted");
        }
        break;
    }
}

void playLifeCycle(Instance& s)
{
    FuzzInput& in = s.in;
    switch (in.byte() % 6) {
    case 0:
    case 1: {
        IPluginBase* side = in.byte() % 2 == 0 ? static_cast<IPluginBase*>(s.component)
                                               : static_cast<IPluginBase*>(s.controller);
        const bool start = in.byte() % 2 == 0;
        trace("%s on the %s\n", start ? "initialize" : "terminate",
              side == s.component ? "component" : "controller");
        if ((start ? side->initialize(in.byte() % 2 == 0 ? nullptr : &s.handler) : side->terminate()) !=
            kResultOk) {
            fail("initialize or terminate refused");
        }
        break;
    }
    case 2: {
        const TBool state = in.byte() % 4 == 3 ? in.byte() : in.byte() % 2;
        trace("setActive(%d)\n", state);
        s.component->setActive(state);
        if (state != 0) {
            s.inputsModest = s.lastRunInRange = true;  // the engine forgets its history
        }
        break;
    }
    case 3: {
        constexpr std::int32_t kSizes[] = {kSample32, kSample64, 2, -1};
        ProcessSetup setup{static_cast<std::int32_t>(in.below(4)), kSizes[in.below(4)],
                           static_cast<std::int32_t>(in.u32()), pickHostRate(in)};
        trace("setupProcessing(size %d, rate %g)\n", setup.symbolicSampleSize, setup.sampleRate);
        const tresult result = s.processor->setupProcessing(setup);
        if ((result == kResultOk) != (setup.symbolicSampleSize == kSample32 ||
                                      setup.symbolicSampleSize == kSample64)) {
            fail("setupProcessing took a sample size it cannot process, or refused one it can");
        }
        if (result == kResultOk) {
            s.sampleSize = setup.symbolicSampleSize;
        }
        break;
    }
    case 4:
        trace("setProcessing\n");
        s.processor->setProcessing(in.byte() % 2);
        break;
    default: {
        constexpr SpeakerArrangement kArrangements[] = {kStereo, 1u << 19, 0, 7, ~SpeakerArrangement{0}};
        SpeakerArrangement ins[3], outs[3];
        for (int k = 0; k < 3; ++k) {
            ins[k] = kArrangements[in.below(5)];
            outs[k] = kArrangements[in.below(5)];
        }
        const std::int32_t numIns = static_cast<std::int32_t>(in.below(5)) - 1;
        const std::int32_t numOuts = static_cast<std::int32_t>(in.below(5)) - 1;
        const bool nullIns = in.byte() % 8 == 0;
        trace("setBusArrangements(%d, %d)\n", numIns, numOuts);
        const tresult result = s.processor->setBusArrangements(nullIns ? nullptr : ins, numIns, outs, numOuts);
        // Lumpet Key's key stereo too, or empty as Ardour gives an inactive one.
        const bool stereo = !nullIns && numIns == (s.keyed ? 2 : 1) && numOuts == 1 && ins[0] == kStereo &&
                            outs[0] == kStereo && (!s.keyed || ins[1] == kStereo || ins[1] == 0);
        if ((result == kResultOk) != stereo) {
            fail("setBusArrangements answered other than for the stereo buses it has");
        }
        break;
    }
    }
}

// The bus and class queries, into buffers with a canary past what they may fill.
void playQueries(Instance& s)
{
    FuzzInput& in = s.in;
    const std::int32_t type = static_cast<std::int32_t>(in.below(4)) - 1;
    const std::int32_t direction = static_cast<std::int32_t>(in.below(4)) - 1;
    const std::int32_t index = in.byte() < 240 ? static_cast<std::int32_t>(in.below(4)) - 1
                                               : static_cast<std::int32_t>(in.u32());
    alignas(8) unsigned char buffer[sizeof(BusInfo) + 64];
    std::memset(buffer, kCanary, sizeof buffer);
    trace("bus query %d %d %d\n", type, direction, index);
    switch (in.byte() % 6) {
    case 0:
        s.component->getBusCount(type, direction);
        break;
    case 1:
        s.component->getBusInfo(type, direction, index, *reinterpret_cast<BusInfo*>(buffer));
        checkCanary(buffer + sizeof(BusInfo), 64, "getBusInfo wrote past the record");
        break;
    case 2:
        s.component->activateBus(type, direction, index, in.byte());
        break;
    case 3:
        s.processor->getBusArrangement(direction, index, *reinterpret_cast<SpeakerArrangement*>(buffer));
        checkCanary(buffer + sizeof(SpeakerArrangement), 64, "getBusArrangement wrote past its answer");
        break;
    case 4:
        s.component->getControllerClassId(reinterpret_cast<char*>(buffer));
        checkCanary(buffer + 16, 64, "getControllerClassId wrote past 16 bytes");
        break;
    default: {
        RoutingInfo routing[2] = {{type, index, direction}, {}};
        s.component->getRoutingInfo(routing[0], routing[1]);
        s.component->setIoMode(index);
        s.processor->getLatencySamples();
        s.processor->getTailSamples();
        s.processor->canProcessSampleSize(index);
        break;
    }
    }
}

// Whether every value lies in 0..1, from the state saved through a fair
// stream: 28 bytes, each value clamped to 0..1 unless NaN (a loaded chunk
// keeps NaN as the VST2 edition's does).
bool valuesInRange(Instance& s)
{
    Stream stream;
    if (s.component->getState(&stream) != kResultOk || stream.bytes.size() != 28) {
        fail("no 28-byte state through a fair stream");
    }
    bool inRange = true;
    for (std::size_t k = 0; k < 28; k += 4) {
        float value = 0.0f;
        std::memcpy(&value, stream.bytes.data() + k, sizeof value);
        if (value < 0.0f || value > 1.0f) {
            fail("a saved state holds a value out of 0..1");
        }
        inRange = inRange && value == value;
    }
    return inRange;
}

void playState(Instance& s)
{
    FuzzInput& in = s.in;
    const std::uint8_t call = in.byte() % 6;
    Stream stream(pickStreamPlan(in, call % 2 == 0));
    const bool nullStream = in.byte() % 16 == 0;
    IBStream* given = nullStream ? nullptr : &stream;
    trace("state call %d over %zu bytes, %zu a call, failing at %zu\n", call, stream.bytes.size(),
          stream.perCall, stream.failAt);
    switch (call) {
    case 0:
        s.component->setState(given);
        break;
    case 1:
        s.component->getState(given);
        break;
    case 2:
        s.controller->setComponentState(given);
        break;
    case 3:
        s.controller->getState(given);
        break;
    case 4:
        s.controller->setState(given);
        break;
    default:
        valuesInRange(s);
        break;
    }
    if (stream.references != 1) {
        fail("the plug-in kept a reference to the host's stream");
    }
}

void playController(Instance& s)
{
    FuzzInput& in = s.in;
    const ParamID id = in.byte() < 224 ? in.byte() % 9 : in.u32();
    const double value = in.anyDouble();
    trace("controller call, id %u, value %g\n", id, value);
    switch (in.byte() % 6) {
    case 0: {
        alignas(8) unsigned char buffer[sizeof(vst3::ParameterInfo) + 64];
        std::memset(buffer, kCanary, sizeof buffer);
        s.controller->getParameterCount();
        s.controller->getParameterInfo(static_cast<std::int32_t>(id),
                                       *reinterpret_cast<vst3::ParameterInfo*>(buffer));
        checkCanary(buffer + sizeof(vst3::ParameterInfo), 64, "getParameterInfo wrote past the record");
        break;
    }
    case 1: {
        char16 text[128 + 32];
        std::memset(text, kCanary, sizeof text);
        if (s.controller->getParamStringByValue(id, value, text) == kResultOk &&
            std::char_traits<char16>::find(text, 128, u'\0') == nullptr) {
            fail("a parameter text not terminated within its 128 units");
        }
        checkCanary(reinterpret_cast<unsigned char*>(text + 128), 64, "a parameter text past 128 units");
        break;
    }
    case 2: {
        std::vector<char16> text(in.byte() % 160 + 1, u'\0');
        for (std::size_t k = 0; k + 1 < text.size(); ++k) {
            const std::uint8_t c = in.byte();
            text[k] = c < 128 ? static_cast<char16>(c) : static_cast<char16>(c << 8 | in.byte());
        }
        ParamValue parsed = 0.0;
        s.controller->getParamValueByString(id, text.data(), parsed);
        break;
    }
    case 3:
        s.controller->normalizedParamToPlain(id, value);
        s.controller->plainParamToNormalized(id, value);
        s.controller->getParamNormalized(id);
        s.controller->setParamNormalized(id, value);
        break;
    case 4:
        s.controller->setComponentHandler(in.byte() % 2 == 0 ? nullptr : &s.handler);
        break;
    default: {
        const char* names[] = {"editor", "", nullptr};
        const int pick = in.byte() % 3;
        IPlugView* view = s.controller->createView(names[pick]);
        if ((view != nullptr) != (pick == 0)) {
            fail("a view for a name other than \"editor\", or none for it");
        }
        if (view != nullptr) {
            // Asked and sized as a host's scan does; never attached, as no
            // X server runs here.
            view->isPlatformTypeSupported(in.byte() % 2 == 0 ? "X11EmbedWindowID" : "HWND");
            ViewRect rect{};
            view->getSize(&rect);
            view->release();
        }
        break;
    }
    }
}

// The queues of one block, from the input: up to eight, each of any id and
// any number of points (thousands too) at any offsets; the count of queues
// may claim more than there are, or be negative.
void pickChanges(FuzzInput& in, Changes& changes)
{
    changes.held = static_cast<std::int32_t>(in.byte() % 9);
    changes.claimed = in.byte() % 8 == 0 ? static_cast<std::int32_t>(in.u16()) - 100 : changes.held;
    for (std::int32_t q = 0; q < changes.held; ++q) {
        Queue& queue = changes.queues[q];
        queue.id = in.byte() < 240 ? in.byte() % 8 : in.u32();
        const std::uint8_t many = in.byte();
        // Past the plug-in's 4096 points now and then, though never more than
        // a host could hold: the plug-in asks for every point claimed.
        queue.count = many < 192 ? many % 5 : many < 240 ? in.u16() % 8192 : in.u16() % 16384;
        queue.failFrom = in.byte() % 8 == 0 ? in.byte() : queue.count;
        queue.first = in.byte() < 224 ? in.u16() % 2100 : static_cast<std::int32_t>(in.u32());
        queue.step = static_cast<std::int32_t>(in.byte() % 64) - 8;
        for (double& v : queue.values) {
            v = in.anyDouble();
        }
    }
}

// A bus as a host hands one over: mostly stereo, else with no, one or three
// channels, or a channel missing.
template <class Sample>
void pickBus(FuzzInput& in, AudioBusBuffers& bus, Sample** channels, std::int32_t sampleSize)
{
    const std::uint8_t pick = in.byte();
    bus.numChannels = pick < 200 ? 2 : static_cast<std::int32_t>(pick % 4);
    bus.silenceFlags = in.byte() % 2 == 0 ? 0 : in.u64();
    if (pick >= 250) {
        channels[pick % 2] = nullptr;
    }
    const bool noArray = in.byte() % 32 == 0;
    if (sampleSize == kSample64) {
        bus.channelBuffers64 = noArray ? nullptr : reinterpret_cast<double**>(channels);
    } else {
        bus.channelBuffers32 = noArray ? nullptr : reinterpret_cast<float**>(channels);
    }
}

template <class Sample>
void playProcessOn(Instance& s, std::int32_t sampleSize)
{
    FuzzInput& in = s.in;
    StereoBlock<Sample>& block = stereoBlock<Sample>();
    const std::uint8_t framesPick = in.byte();
    const std::int32_t numSamples = framesPick < 240 ? static_cast<std::int32_t>(pickBlockFrames(in))
                                                     : static_cast<std::int32_t>(in.u32() | 0x80000000u);
    const std::uint32_t frames = numSamples > 0 ? static_cast<std::uint32_t>(numSamples) : 0;
    block.prepare(in, frames, s.inputsModest);
    Sample* inChannels[3] = {block.in[0], block.in[1], block.in[2]};
    Sample* outChannels[3] = {block.out[0], block.out[1], block.out[2]};
    AudioBusBuffers buses[4] = {};  // two inputs, two outputs
    pickBus(in, buses[0], inChannels, sampleSize);
    pickBus(in, buses[2], outChannels, sampleSize);
    buses[1] = buses[0];
    buses[3] = buses[2];
    Sample* keyChannels[3] = {};
    if (s.keyed) {
        block.prepareKey(in, frames, s.inputsModest, keyChannels);
        pickBus(in, buses[1], keyChannels, sampleSize);
        trace("key bus: %d channels%s\n", buses[1].numChannels,
              buses[1].channelBuffers32 == nullptr ? ", no array" : "");
    }
    const std::int32_t numInputs =
        in.byte() % 8 == 0 ? static_cast<std::int32_t>(in.below(4)) - 1 : s.keyed ? 2 : 1;
    const std::int32_t numOutputs = in.byte() % 8 == 0 ? static_cast<std::int32_t>(in.below(4)) - 1 : 1;
    static Changes changes;
    Changes outputChanges;
    pickChanges(in, changes);
    const bool noChanges = in.byte() % 4 == 0;

    ProcessData data{};
    data.processMode = static_cast<std::int32_t>(in.below(3));
    data.symbolicSampleSize = sampleSize;
    data.numSamples = numSamples;
    data.numInputs = numInputs;
    data.numOutputs = numOutputs;
    data.inputs = in.byte() % 32 == 0 ? nullptr : &buses[0];
    data.outputs = in.byte() % 32 == 0 ? nullptr : &buses[2];
    data.inputParameterChanges = noChanges ? nullptr : &changes;
    data.outputParameterChanges = &outputChanges;

    // What the call may use: a bus of two present channels on each side, of
    // the size the call names; without them it only takes the points.
    const auto usable = [&](const AudioBusBuffers* bus, std::int32_t count, Sample* const* channels) {
        return count >= 1 && bus != nullptr && bus->numChannels >= 2 && bus->channelBuffers32 != nullptr &&
               channels[0] != nullptr && channels[1] != nullptr;
    };
    const bool runs = frames > 0 && (sampleSize == kSample32 || sampleSize == kSample64) &&
                      usable(data.inputs, numInputs, inChannels) && usable(data.outputs, numOutputs, outChannels);
    const AudioBusBuffers busesBefore[4] = {buses[0], buses[1], buses[2], buses[3]};
    const bool inRange = valuesInRange(s);
    const int repeats = pickRepeats(in);
    for (int r = 0; r < repeats; ++r) {
        if (r > 0) {
            block.restore();
        }
        trace("process(%d frames, size %d, %d in, %d out, %d queues%s), runs %d, modest %d\n", numSamples,
              sampleSize, numInputs, numOutputs, changes.held, noChanges ? " unused" : "", runs ? 1 : 0,
              s.inputsModest ? 1 : 0);
        const tresult result = s.processor->process(data);
        if ((result == kResultOk) != (runs || frames == 0)) {
            fail("process answered other than for what it could run");
        }
        block.check(runs ? frames : 0, inRange && s.lastRunInRange && s.inputsModest);
        s.lastRunInRange = runs ? inRange : s.lastRunInRange;
        for (int k = 0; k < 4; ++k) {
            AudioBusBuffers expected = busesBefore[k];
            if (k == 2 && runs) {
                expected.silenceFlags = buses[2].silenceFlags;  // the one field a call may write
            }
            if (std::memcmp(&buses[k], &expected, sizeof expected) != 0) {
                fail("process changed a bus record");
            }
        }
    }
    if (outputChanges.added != 0) {
        fail("output parameter changes from a plug-in that reports none");
    }
}

void playProcess(Instance& s)
{
    FuzzInput& in = s.in;
    const std::uint8_t pick = in.byte();
    // Mostly the size set up; now and then another, and some no processor has.
    const std::int32_t size = pick < 192 ? s.sampleSize : pick < 216 ? kSample32 : pick < 240 ? kSample64
                                                                                              : pick % 2 ? 2 : -1;
    if (size == kSample64) {
        playProcessOn<double>(s, size);
    } else {
        playProcessOn<float>(s, size);
    }
}

// The factory's answers, into records with a canary past their end.
void playFactory(FuzzInput& in)
{
    const std::int32_t index = in.byte() < 224 ? static_cast<std::int32_t>(in.below(4)) - 1
                                               : static_cast<std::int32_t>(in.u32());
    alignas(8) unsigned char buffer[sizeof(PClassInfoW) + 64];
    std::memset(buffer, kCanary, sizeof buffer);
    std::size_t size = 0;
    trace("factory query, index %d\n", index);
    switch (in.byte() % 5) {
    case 0:
        factory->getFactoryInfo(reinterpret_cast<PFactoryInfo*>(buffer));
        size = sizeof(PFactoryInfo);
        break;
    case 1:
        factory->getClassInfo(index, reinterpret_cast<PClassInfo*>(buffer));
        size = sizeof(PClassInfo);
        break;
    case 2:
        static_cast<IPluginFactory2*>(factory)->getClassInfo2(index, reinterpret_cast<PClassInfo2*>(buffer));
        size = sizeof(PClassInfo2);
        break;
    case 3:
        static_cast<IPluginFactory3*>(factory)->getClassInfoUnicode(index, reinterpret_cast<PClassInfoW*>(buffer));
        size = sizeof(PClassInfoW);
        break;
    default:
        static_cast<IPluginFactory3*>(factory)->setHostContext(nullptr);
        factory->countClasses();
        break;
    }
    checkCanary(buffer + size, sizeof buffer - size, "a factory record written past its end");
}

}  // namespace

void loadVst3(void* library)
{
    using EntryProc = bool (*)(void*);
    using FactoryProc = IPluginFactory* (*)();
    auto moduleEntry = reinterpret_cast<EntryProc>(dlsym(library, "ModuleEntry"));
    auto getFactory = reinterpret_cast<FactoryProc>(dlsym(library, "GetPluginFactory"));
    if (moduleEntry == nullptr || dlsym(library, "ModuleExit") == nullptr || getFactory == nullptr ||
        !moduleEntry(library) || (factory = getFactory()) == nullptr) {
        std::fprintf(stderr, "the VST3 module has no factory, or its entry points fail\n");
        std::exit(1);
    }
    void* asked = nullptr;
    if (factory->queryInterface(reinterpret_cast<const char*>(kIPluginFactory3Iid.bytes), &asked) != kResultOk) {
        std::fprintf(stderr, "the VST3 factory is no IPluginFactory3\n");
        std::exit(1);
    }
    factory->release();
}

void playVst3(FuzzInput& in)
{
    // A class by the ID the factory gives, or by another; as any interface.
    const std::uint8_t classPick = in.byte();
    const std::int32_t index = classPick / 16 % 2;  // Lumpet or Lumpet Key
    PClassInfo info{};
    if (factory->getClassInfo(index, &info) != kResultOk) {
        fail("no class 0 or 1 in the factory");
    }
    unsigned char otherClass[16];
    const bool ownClass = classPick % 16 != 0;
    if (!ownClass) {
        std::memcpy(otherClass, info.cid, sizeof otherClass);
        otherClass[in.byte() % 16] ^= static_cast<unsigned char>(1 + in.byte() % 255);
    }
    unsigned char scratch[16];
    const char* iid = in.byte() % 4 == 0 ? pickIid(in, scratch) : reinterpret_cast<const char*>(kIComponentIid.bytes);
    void* object = nullptr;
    trace("createInstance(%s class %d, %s interface)\n", ownClass ? "own" : "other", index,
          iid != nullptr && answers(iid) ? "known" : "other");
    const tresult made = factory->createInstance(ownClass ? reinterpret_cast<const char*>(info.cid)
                                                          : reinterpret_cast<const char*>(otherClass),
                                                 iid, &object);
    if (!ownClass || iid == nullptr || !answers(iid)) {
        if (made == kResultOk || object != nullptr) {
            fail("an instance of another class or interface");
        }
        playFactory(in);
        return;
    }
    if (made != kResultOk || object == nullptr) {
        fail("no instance of the factory's own class");
    }
    // The harness works through the component: asked for, then the one it was made as let go.
    void* side = nullptr;
    auto* unknown = static_cast<FUnknown*>(object);
    if (unknown->queryInterface(reinterpret_cast<const char*>(kIComponentIid.bytes), &side) != kResultOk ||
        unknown->release() != 1) {
        fail("an instance without its component, or miscounted");
    }
    Instance s{in, static_cast<IComponent*>(side)};
    if (s.component->queryInterface(reinterpret_cast<const char*>(kIAudioProcessorIid.bytes), &side) != kResultOk) {
        fail("a component without its processor");
    }
    s.processor = static_cast<IAudioProcessor*>(side);
    if (s.component->queryInterface(reinterpret_cast<const char*>(kIEditControllerIid.bytes), &side) != kResultOk) {
        fail("a component without its controller");
    }
    s.controller = static_cast<IEditController*>(side);
    s.references = 3;
    s.keyed = index == 1;
    if (s.component->getBusCount(kAudio, kInput) != (s.keyed ? 2 : 1)) {
        fail("a class with other input buses than its own");
    }

    for (int step = 0; step < kMaxSteps && !in.empty(); ++step) {
        switch (in.byte() % 10) {
        case 0:
            playReferences(s);
            break;
        case 1:
            playLifeCycle(s);
            break;
        case 2:
            playQueries(s);
            break;
        case 3:
            playState(s);
            break;
        case 4:
            playController(s);
            break;
        case 5:
            playFactory(in);
            break;
        default:
            playProcess(s);
            break;
        }
    }
    // Let go as a host does: every reference, the last one freeing the instance.
    while (s.references > 0) {
        if (s.component->release() != --s.references) {
            fail("release miscounted");
        }
    }
    if (s.handler.references != 1) {
        fail("the instance kept the component handler after it was freed");
    }
}
