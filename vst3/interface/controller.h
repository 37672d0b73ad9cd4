// The VST3 binary interface, part five: the edit controller, the parameters
// it describes, and the host's handler it reports edits to.
#pragma once

#include <cstddef>

#include "vst3/interface/base.h"

namespace vst3 {

constexpr std::int32_t kCanAutomate = 1;  // ParameterInfo flag

struct ParameterInfo {
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    // A stepped parameter counts its steps, not its states: an on/off switch has 1.
    std::int32_t stepCount;  // 0: continuous
    ParamValue defaultNormalizedValue;
    std::int32_t unitId;  // 0: the root unit
    std::int32_t flags;
};
// The ID and three 256-byte strings put stepCount at 4 + 768 = 772. It ends at 776, a multiple of
// 8, so the double follows without padding; unitId is then at 784 and flags at 788.
static_assert(offsetof(ParameterInfo, stepCount) == 772 &&
                  offsetof(ParameterInfo, defaultNormalizedValue) == 776 &&
                  offsetof(ParameterInfo, flags) == 788 && sizeof(ParameterInfo) == 792,
              "layout");

// Implemented by the host and called by the controller. One gesture is a beginEdit, its
// performEdit calls and an endEdit, all with the same ID.
class IComponentHandler : public FUnknown {
public:
    virtual tresult LUMPET_VST3_CALL beginEdit(ParamID id) = 0;
    virtual tresult LUMPET_VST3_CALL performEdit(ParamID id, ParamValue value) = 0;
    virtual tresult LUMPET_VST3_CALL endEdit(ParamID id) = 0;
    virtual tresult LUMPET_VST3_CALL restartComponent(std::int32_t flags) = 0;

protected:
    ~IComponentHandler() = default;
};
constexpr Uid kIComponentHandlerIid = makeUid(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);

// A declaration is enough here, since createView only returns a pointer to it.
class IPlugView;  // the editor's view (view.h)

class IEditController : public IPluginBase {
public:
    // Receives what the component's getState wrote, so that the controller can show the same
    // values; setState and getState below carry the controller's own data.
    virtual tresult LUMPET_VST3_CALL setComponentState(IBStream* state) = 0;
    virtual tresult LUMPET_VST3_CALL setState(IBStream* state) = 0;
    virtual tresult LUMPET_VST3_CALL getState(IBStream* state) = 0;
    virtual std::int32_t LUMPET_VST3_CALL getParameterCount() = 0;
    virtual tresult LUMPET_VST3_CALL getParameterInfo(std::int32_t index, ParameterInfo& info) = 0;
    // The buffer comes without a length; it is a String128, so 128 characters with the terminator.
    virtual tresult LUMPET_VST3_CALL getParamStringByValue(ParamID id, ParamValue value,
                                                           char16* text) = 0;
    virtual tresult LUMPET_VST3_CALL getParamValueByString(ParamID id, char16* text,
                                                           ParamValue& value) = 0;
    // These conversions return the value itself, which leaves no result code to report an unknown
    // ID.
    virtual ParamValue LUMPET_VST3_CALL normalizedParamToPlain(ParamID id, ParamValue value) = 0;
    virtual ParamValue LUMPET_VST3_CALL plainParamToNormalized(ParamID id, ParamValue value) = 0;
    virtual ParamValue LUMPET_VST3_CALL getParamNormalized(ParamID id) = 0;
    virtual tresult LUMPET_VST3_CALL setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult LUMPET_VST3_CALL setComponentHandler(IComponentHandler* handler) = 0;
    virtual IPlugView* LUMPET_VST3_CALL createView(FIDString name) = 0;

protected:
    ~IEditController() = default;
};
constexpr Uid kIEditControllerIid = makeUid(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);

}  // namespace vst3
