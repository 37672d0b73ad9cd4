#include "vst3/plugin.h"

#include <cstdlib>
#include <new>

#include "common/chunk_stream.h"
#include "common/hosttext.h"
#include "common/parameter_text.h"
#include "vst3/identity.h"
#include "vst3/view.h"

// The interface's names; the two that the parameter table also has stay qualified
// (vst3::kOutput, vst3::ParameterInfo).
using namespace vst3;

namespace {

// The output after the input stops never ends: at BaseRes 1 with a low
// BaseFrq the filter has no damping left and, kept going by the engine's
// noise, rings on at 0.05 to 0.45 of full scale (measured 30 s after a
// full-scale burst, 44.1 and 96 kHz); elsewhere the ring falls below -120 dB
// within 4.2 s at the slowest Release. A finite tail would let a host cut
// off a sound that is still there, so the tail is infinite, as an
// instrument's: hosts run the plug-in on after the input ends.

// The 28 bytes through a host's stream; true when all went.
bool writeState(IBStream* stream, const ParameterValues& values)
{
    return stream != nullptr &&
           writeChunkToStream(values, [stream](unsigned char* bytes, std::int64_t count) -> std::int64_t {
               std::int32_t done = 0;
               if (stream->write(bytes, static_cast<std::int32_t>(count), &done) != kResultOk) {
                   return -1;
               }
               return done;
           });
}

// A whole chunk from the stream into `values` (clamped as a VST2 chunk);
// a stream that ends early or fails changes nothing.
bool readState(IBStream* stream, ParameterValues& values)
{
    return stream != nullptr &&
           readChunkFromStream(
               values,
               [stream](unsigned char* bytes, std::int64_t count) -> std::int64_t {
                   std::int32_t done = 0;
                   if (stream->read(bytes, static_cast<std::int32_t>(count), &done) != kResultOk) {
                       return -1;
                   }
                   return done;
               },
               false);  // the host's stream may hold more after the chunk
}

// A bus the host handed over: at least two channels, both present; else null.
template <class Sample>
Sample* const* stereoChannels(const AudioBusBuffers* buses, std::int32_t count,
                              Sample** AudioBusBuffers::*channelsOfSize)
{
    if (count < 1 || buses == nullptr || buses[0].numChannels < 2) {
        return nullptr;
    }
    Sample** channels = buses[0].*channelsOfSize;
    return channels != nullptr && channels[0] != nullptr && channels[1] != nullptr ? channels : nullptr;
}

}  // namespace

LumpetVst3* LumpetVst3::create(const PluginKind& kind)
{
    void* storage = std::malloc(sizeof(LumpetVst3));
    return storage != nullptr ? new (storage) LumpetVst3(kind) : nullptr;
}

// Factory thread: defaults and the instance's seeds.
LumpetVst3::LumpetVst3(const PluginKind& kind) : kind(kind)
{
    initEditionCore(core);
    shownValues = core.values;
}

// Any thread: every answered interface adds a reference.
tresult LumpetVst3::queryInterface(const char* iid, void** object)
{
    if (object == nullptr) {
        return kInvalidArgument;
    }
    void* side = nullptr;
    if (kFUnknownIid.matches(iid) || kIPluginBaseIid.matches(iid) || kIComponentIid.matches(iid)) {
        side = static_cast<IComponent*>(this);
    } else if (kIAudioProcessorIid.matches(iid)) {
        side = static_cast<IAudioProcessor*>(this);
    } else if (kIProcessContextRequirementsIid.matches(iid)) {
        side = static_cast<IProcessContextRequirements*>(this);
    } else if (kIEditControllerIid.matches(iid)) {
        side = static_cast<IEditController*>(this);
    }
    *object = side;
    if (side == nullptr) {
        return kNoInterface;
    }
    addRef();
    return kResultOk;
}

std::uint32_t LumpetVst3::addRef()
{
    return references.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Any thread: the last release frees the object, and its handler's reference.
std::uint32_t LumpetVst3::release()
{
    const std::uint32_t left = references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
        if (handler != nullptr) {
            handler->release();
        }
        this->~LumpetVst3();
        std::free(this);
    }
    return left;
}

// Host thread, once per side: nothing to set up or take down, so any number of
// calls in any order succeed.
tresult LumpetVst3::initialize(FUnknown* /*context*/)
{
    return kResultOk;
}

tresult LumpetVst3::terminate()
{
    return kResultOk;
}

// The object is its own controller: there is no class to name.
tresult LumpetVst3::getControllerClassId(char* /*classId*/)
{
    return kResultFalse;
}

tresult LumpetVst3::setIoMode(std::int32_t /*mode*/)
{
    return kResultOk;
}

// Every bus is stereo audio: the main input and output, and Lumpet Key's
// key, input bus 1.
bool LumpetVst3::hasBus(std::int32_t type, std::int32_t direction, std::int32_t index) const
{
    return type == kAudio && (direction == kInput || direction == vst3::kOutput) &&
           (index == 0 || (index == 1 && direction == kInput && kind.keyed));
}

std::int32_t LumpetVst3::getBusCount(std::int32_t type, std::int32_t direction)
{
    if (type != kAudio || (direction != kInput && direction != vst3::kOutput)) {
        return 0;
    }
    return direction == kInput && kind.keyed ? 2 : 1;
}

tresult LumpetVst3::getBusInfo(std::int32_t type, std::int32_t direction, std::int32_t index,
                               BusInfo& bus)
{
    if (!hasBus(type, direction, index)) {
        return kInvalidArgument;
    }
    bus.mediaType = kAudio;
    bus.direction = direction;
    bus.channelCount = 2;  // as getBusArrangement says: stereo
    copyHostText(bus.name, index == 1 ? "Key" : direction == kInput ? "Input" : "Output", 127);
    bus.busType = index == 1 ? kAuxBus : kMainBus;
    bus.flags = index == 1 ? 0 : kDefaultActive;  // the key is on only when the host says so
    return kResultOk;
}

tresult LumpetVst3::getRoutingInfo(RoutingInfo& /*in*/, RoutingInfo& /*out*/)
{
    return kNotImplemented;
}

// Host thread, processing stopped. The main buses are always on; switching
// one is accepted and changes nothing. The key is heard only while on.
tresult LumpetVst3::activateBus(std::int32_t type, std::int32_t direction, std::int32_t index,
                                TBool state)
{
    if (!hasBus(type, direction, index)) {
        return kInvalidArgument;
    }
    if (index == 1) {
        keyActive.store(state != 0, std::memory_order_relaxed);
    }
    return kResultOk;
}

// Host thread, processing stopped: activation forgets the history, noise
// states included, as after construction; the parameters stay.
tresult LumpetVst3::setActive(TBool state)
{
    if (state != 0) {
        resetEditionEngine(core);
    }
    return kResultOk;
}

// Host thread, also while audio runs: the values are written one float at a time.
tresult LumpetVst3::loadComponentState(IBStream* state)
{
    return readState(state, core.values) ? kResultOk : kResultFalse;
}

tresult LumpetVst3::saveComponentState(IBStream* state)
{
    return writeState(state, core.values) ? kResultOk : kResultFalse;
}

// Exactly one stereo input (and a stereo key) and one stereo output.
tresult LumpetVst3::setBusArrangements(SpeakerArrangement* inputs, std::int32_t numIns,
                                       SpeakerArrangement* outputs, std::int32_t numOuts)
{
    const bool stereo = numIns == getBusCount(kAudio, kInput) && numOuts == 1 &&
                        inputs != nullptr && outputs != nullptr && inputs[0] == kStereo &&
                        outputs[0] == kStereo;
    // Ardour gives an inactive key an empty arrangement.
    const bool keyFits = !kind.keyed || (stereo && (inputs[1] == kStereo || inputs[1] == 0));
    return stereo && keyFits ? kResultOk : kResultFalse;
}

tresult LumpetVst3::getBusArrangement(std::int32_t direction, std::int32_t index,
                                      SpeakerArrangement& arrangement)
{
    if (!hasBus(kAudio, direction, index)) {
        return kInvalidArgument;
    }
    arrangement = kStereo;
    return kResultOk;
}

tresult LumpetVst3::canProcessSampleSize(std::int32_t size)
{
    return size == kSample32 || size == kSample64 ? kResultTrue : kResultFalse;
}

std::uint32_t LumpetVst3::getLatencySamples()
{
    return 0;
}

// Host thread, processing stopped: the rate as the VST2 edition takes one.
tresult LumpetVst3::setupProcessing(ProcessSetup& setup)
{
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue) {
        return kResultFalse;
    }
    setEditionRate(core, setup.sampleRate);
    return kResultOk;
}

tresult LumpetVst3::setProcessing(TBool /*state*/)
{
    return kResultOk;
}

// Lumpet Key's key: the aux bus's two channels while the bus is on and the
// host hands both over (see editionKey). Null for Lumpet.
template <class Sample>
const Sample* const* LumpetVst3::keyChannels(const ProcessData& data,
                                             Sample** AudioBusBuffers::*channelsOfSize) const
{
    const bool present = kind.keyed && keyActive.load(std::memory_order_relaxed) &&
                         data.numInputs >= 2 && data.inputs != nullptr &&
                         data.inputs[1].numChannels == 2;
    return editionKey<Sample>(
        kind, present ? stereoChannels(data.inputs + 1, 1, channelsOfSize) : nullptr);
}

// Audio thread: no allocation, lock or system call. The block is split at
// its queues' points; without usable buffers (and at 0 frames) only the
// points apply.
tresult LumpetVst3::process(ProcessData& data)
{
    const std::uint32_t frames = data.numSamples > 0 ? static_cast<std::uint32_t>(data.numSamples) : 0;
    auto next = [this](ParameterChange& change) { return points.next(change); };
    const float* const* in32 = nullptr;
    float* const* out32 = nullptr;
    const double* const* in64 = nullptr;
    double* const* out64 = nullptr;
    if (data.symbolicSampleSize == kSample32) {
        in32 = stereoChannels(data.inputs, data.numInputs, &AudioBusBuffers::channelBuffers32);
        out32 = stereoChannels(data.outputs, data.numOutputs, &AudioBusBuffers::channelBuffers32);
    } else if (data.symbolicSampleSize == kSample64) {
        in64 = stereoChannels(data.inputs, data.numInputs, &AudioBusBuffers::channelBuffers64);
        out64 = stereoChannels(data.outputs, data.numOutputs, &AudioBusBuffers::channelBuffers64);
    }
    const bool run32 = in32 != nullptr && out32 != nullptr;
    const bool run64 = in64 != nullptr && out64 != nullptr;
    const bool usable = frames == 0 || run32 || run64;
    points.gather(data.inputParameterChanges, usable ? frames : 0);
    if (frames > 0 && usable) {
        data.outputs[0].silenceFlags = 0;
    }
    const MeterSink* meter = meters.sinkIfListening();  // null while no view is open
    if (frames > 0 && run32) {
        processEditionBlock(core, in32, out32, frames, next,
                            keyChannels(data, &AudioBusBuffers::channelBuffers32), meter);
    } else if (frames > 0 && run64) {
        processEditionBlock(core, in64, out64, frames, next,
                            keyChannels(data, &AudioBusBuffers::channelBuffers64), meter);
    } else {
        processEditionBlock<float>(core, nullptr, nullptr, 0, next);
    }
    return usable ? kResultOk : kInvalidArgument;
}

// See the measurement above: no finite tail covers the filter's ring.
std::uint32_t LumpetVst3::getTailSamples()
{
    return kInfiniteTail;
}

std::uint32_t LumpetVst3::getProcessContextRequirements()
{
    return 0;  // needs nothing of the host's transport
}

// Host thread: the controller learns the component's values.
tresult LumpetVst3::setComponentState(IBStream* state)
{
    return readState(state, shownValues) ? kResultOk : kResultFalse;
}

std::int32_t LumpetVst3::getParameterCount()
{
    return kNumParameters;
}

tresult LumpetVst3::getParameterInfo(std::int32_t index, vst3::ParameterInfo& info)
{
    if (!isParameterIndex(index)) {
        return kInvalidArgument;
    }
    const ::ParameterInfo& parameter = kParameterTable[index];
    info.id = static_cast<ParamID>(index);
    copyHostText(info.title, parameter.name, 127);
    copyHostText(info.shortTitle, parameter.name, 127);
    copyHostText(info.units, "", 127);
    info.stepCount = 0;
    info.defaultNormalizedValue = parameter.defaultValue;
    info.unitId = 0;
    info.flags = kCanAutomate;  // hosts drop parameters that cannot be automated
    return kResultOk;
}

// Any thread: the VST2 edition's display of the value as it would be stored.
tresult LumpetVst3::getParamStringByValue(ParamID id, ParamValue value, char16* text)
{
    if (id >= static_cast<ParamID>(kNumParameters) || text == nullptr) {
        return kInvalidArgument;
    }
    char display[kDisplayTextSize];
    formatHostValueText(value, display);
    copyHostText(text, display, 127);
    return kResultOk;
}

// Any thread: a typed number, clamped, whose display is the text typed.
tresult LumpetVst3::getParamValueByString(ParamID id, char16* text, ParamValue& value)
{
    if (id >= static_cast<ParamID>(kNumParameters) || text == nullptr) {
        return kInvalidArgument;
    }
    char narrow[128];
    std::size_t length = 0;
    for (; length < 127 && text[length] != 0; ++length) {
        if (text[length] > 0x7F) {
            return kResultFalse;  // no number has such a character
        }
        narrow[length] = static_cast<char>(text[length]);
    }
    narrow[length] = '\0';
    float parsed = 0.0f;
    if (!parseParameterText(narrow, parsed)) {
        return kResultFalse;
    }
    value = parsed;
    return kResultOk;
}

// The normalized value is the parameter's own: both conversions are the identity.
ParamValue LumpetVst3::normalizedParamToPlain(ParamID /*id*/, ParamValue value)
{
    return value;
}

ParamValue LumpetVst3::plainParamToNormalized(ParamID /*id*/, ParamValue value)
{
    return value;
}

ParamValue LumpetVst3::getParamNormalized(ParamID id)
{
    return getParameterValue(shownValues, id < static_cast<ParamID>(kNumParameters)
                                              ? static_cast<std::int32_t>(id) : -1);
}

// Host thread: what the controller shows; the processor learns it from the queues.
tresult LumpetVst3::setParamNormalized(ParamID id, ParamValue value)
{
    if (id >= static_cast<ParamID>(kNumParameters)) {
        return kInvalidArgument;
    }
    applyHostValue(shownValues, id, value);
    return kResultOk;
}

// Host thread; null lets the previous handler go (hosts do before terminate).
tresult LumpetVst3::setComponentHandler(IComponentHandler* newHandler)
{
    if (newHandler != nullptr) {
        newHandler->addRef();
    }
    if (handler != nullptr) {
        handler->release();
    }
    handler = newHandler;
    return kResultOk;
}

// UI thread: the editor, for the name "editor".
IPlugView* LumpetVst3::createView(FIDString name)
{
    return createEditorView(*this, name);
}
