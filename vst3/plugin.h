// The VST3 edition's plug-in: one object that is the component, the audio
// processor and the edit controller at once (a single-component effect),
// over the instance core every edition shares.
#pragma once

#include <atomic>
#include <cstddef>

#include "common/edition_core.h"
#include "common/plugins.h"
#include "common/view_meters.h"
#include "vst3/interface/component.h"
#include "vst3/interface/controller.h"
#include "vst3/interface/processor.h"
#include "vst3/parameter_points.h"

// IComponent and IEditController both declare getState and setState with
// one signature: these two give each side its own pair under its own name.
class ComponentSide : public vst3::IComponent {
public:
    vst3::tresult LUMPET_VST3_CALL setState(vst3::IBStream* state) final { return loadComponentState(state); }
    vst3::tresult LUMPET_VST3_CALL getState(vst3::IBStream* state) final { return saveComponentState(state); }
    virtual vst3::tresult loadComponentState(vst3::IBStream* state) = 0;
    virtual vst3::tresult saveComponentState(vst3::IBStream* state) = 0;

protected:
    ~ComponentSide() = default;
};

class ControllerSide : public vst3::IEditController {
public:
    // The controller keeps nothing of its own: the component's state holds every value.
    vst3::tresult LUMPET_VST3_CALL setState(vst3::IBStream* /*state*/) final { return vst3::kResultOk; }
    vst3::tresult LUMPET_VST3_CALL getState(vst3::IBStream* /*state*/) final { return vst3::kResultOk; }

protected:
    ~ControllerSide() = default;
};

class LumpetVst3 final : public ComponentSide,
                         public vst3::IAudioProcessor,
                         public vst3::IProcessContextRequirements,
                         public ControllerSide {
public:
    // A new instance holding one reference, or null when there is no memory;
    // a keyed one has the aux input bus whose signal the envelope follows.
    static LumpetVst3* create(const PluginKind& kind);

    // FUnknown, shared by all four sides: one count for the object.
    vst3::tresult LUMPET_VST3_CALL queryInterface(const char* iid, void** object) override;
    std::uint32_t LUMPET_VST3_CALL addRef() override;
    std::uint32_t LUMPET_VST3_CALL release() override;

    // IPluginBase, called once as component and once as controller.
    vst3::tresult LUMPET_VST3_CALL initialize(vst3::FUnknown* context) override;
    vst3::tresult LUMPET_VST3_CALL terminate() override;

    // IComponent
    vst3::tresult LUMPET_VST3_CALL getControllerClassId(char* classId) override;
    vst3::tresult LUMPET_VST3_CALL setIoMode(std::int32_t mode) override;
    std::int32_t LUMPET_VST3_CALL getBusCount(std::int32_t type, std::int32_t direction) override;
    vst3::tresult LUMPET_VST3_CALL getBusInfo(std::int32_t type, std::int32_t direction,
                                              std::int32_t index, vst3::BusInfo& bus) override;
    vst3::tresult LUMPET_VST3_CALL getRoutingInfo(vst3::RoutingInfo& in, vst3::RoutingInfo& out) override;
    vst3::tresult LUMPET_VST3_CALL activateBus(std::int32_t type, std::int32_t direction,
                                               std::int32_t index, vst3::TBool state) override;
    vst3::tresult LUMPET_VST3_CALL setActive(vst3::TBool state) override;
    vst3::tresult loadComponentState(vst3::IBStream* state) override;
    vst3::tresult saveComponentState(vst3::IBStream* state) override;

    // IAudioProcessor
    vst3::tresult LUMPET_VST3_CALL setBusArrangements(vst3::SpeakerArrangement* inputs, std::int32_t numIns,
                                                      vst3::SpeakerArrangement* outputs,
                                                      std::int32_t numOuts) override;
    vst3::tresult LUMPET_VST3_CALL getBusArrangement(std::int32_t direction, std::int32_t index,
                                                     vst3::SpeakerArrangement& arrangement) override;
    vst3::tresult LUMPET_VST3_CALL canProcessSampleSize(std::int32_t size) override;
    std::uint32_t LUMPET_VST3_CALL getLatencySamples() override;
    vst3::tresult LUMPET_VST3_CALL setupProcessing(vst3::ProcessSetup& setup) override;
    vst3::tresult LUMPET_VST3_CALL setProcessing(vst3::TBool state) override;
    vst3::tresult LUMPET_VST3_CALL process(vst3::ProcessData& data) override;
    std::uint32_t LUMPET_VST3_CALL getTailSamples() override;

    // IProcessContextRequirements
    std::uint32_t LUMPET_VST3_CALL getProcessContextRequirements() override;

    // IEditController
    vst3::tresult LUMPET_VST3_CALL setComponentState(vst3::IBStream* state) override;
    std::int32_t LUMPET_VST3_CALL getParameterCount() override;
    vst3::tresult LUMPET_VST3_CALL getParameterInfo(std::int32_t index, vst3::ParameterInfo& info) override;
    vst3::tresult LUMPET_VST3_CALL getParamStringByValue(vst3::ParamID id, vst3::ParamValue value,
                                                         vst3::char16* text) override;
    vst3::tresult LUMPET_VST3_CALL getParamValueByString(vst3::ParamID id, vst3::char16* text,
                                                         vst3::ParamValue& value) override;
    vst3::ParamValue LUMPET_VST3_CALL normalizedParamToPlain(vst3::ParamID id, vst3::ParamValue value) override;
    vst3::ParamValue LUMPET_VST3_CALL plainParamToNormalized(vst3::ParamID id, vst3::ParamValue value) override;
    vst3::ParamValue LUMPET_VST3_CALL getParamNormalized(vst3::ParamID id) override;
    vst3::tresult LUMPET_VST3_CALL setParamNormalized(vst3::ParamID id, vst3::ParamValue value) override;
    vst3::tresult LUMPET_VST3_CALL setComponentHandler(vst3::IComponentHandler* handler) override;
    vst3::IPlugView* LUMPET_VST3_CALL createView(vst3::FIDString name) override;

    // The editor's ways in (vst3/view.cpp), UI thread: the values the
    // controller shows, the host's handler (null while none is set), and the
    // ring the processor writes meter points into while a view listens.
    ParameterValues& controllerValues() { return shownValues; }
    vst3::IComponentHandler* componentHandler() const { return handler; }
    MeterRing& meterRing() { return meters.ring; }

private:
    explicit LumpetVst3(const PluginKind& kind);
    ~LumpetVst3() = default;
    bool hasBus(std::int32_t type, std::int32_t direction, std::int32_t index) const;
    template <class Sample>
    const Sample* const* keyChannels(const vst3::ProcessData& data,
                                     Sample** vst3::AudioBusBuffers::*channelsOfSize) const;

    std::atomic<std::uint32_t> references{1};
    EditionCore core;              // the processor's values and engine
    ParameterValues shownValues;   // the controller's: what the host set or the state said
    vst3::IComponentHandler* handler = nullptr;  // held with a reference while set
    ParameterPoints points;        // one block's queue points; audio thread only
    const PluginKind& kind;        // which plug-in; a keyed one's input bus 1 is the key
    std::atomic<bool> keyActive{false};  // the host's switch of that bus; all start off
    ViewMeters meters;             // processor to editor
};
