// The VST3 binary interface, part three: the component, its buses and its
// state.
#pragma once

#include <cstddef>

#include "vst3/interface/base.h"

namespace vst3 {

// Media types, bus directions and bus types.
constexpr std::int32_t kAudio = 0;
constexpr std::int32_t kEvent = 1;
// Media types, directions and bus types share the values 0 and 1, so the compiler cannot catch
// swapped arguments: getBusCount(kOutput, kAudio) would ask for the event inputs.
constexpr std::int32_t kInput = 0;
constexpr std::int32_t kOutput = 1;
constexpr std::int32_t kMainBus = 0;
constexpr std::int32_t kAuxBus = 1;
constexpr std::uint32_t kDefaultActive = 1;  // BusInfo flag

struct BusInfo {
    std::int32_t mediaType;
    std::int32_t direction;
    std::int32_t channelCount;
    String128 name;
    std::int32_t busType;
    std::uint32_t flags;
};
// Three 4-byte fields and a 256-byte name put busType at 12 + 256 = 268; it and flags end the
// record at 276.
static_assert(sizeof(BusInfo) == 276 && offsetof(BusInfo, busType) == 268, "layout");

struct RoutingInfo {
    std::int32_t mediaType;
    std::int32_t busIndex;
    std::int32_t channel;
};
static_assert(sizeof(RoutingInfo) == 12, "layout");

// Calls go by position in the method table: after three methods of FUnknown and two of
// IPluginBase, getControllerClassId is the sixth. Moving or inserting a method would send the
// host's calls to the wrong one.
class IComponent : public IPluginBase {
public:
    // Filled with the 16 raw bytes of a class ID, not with text.
    virtual tresult LUMPET_VST3_CALL getControllerClassId(char* classId) = 0;
    virtual tresult LUMPET_VST3_CALL setIoMode(std::int32_t mode) = 0;
    virtual std::int32_t LUMPET_VST3_CALL getBusCount(std::int32_t type, std::int32_t direction) = 0;
    virtual tresult LUMPET_VST3_CALL getBusInfo(std::int32_t type, std::int32_t direction,
                                                std::int32_t index, BusInfo& bus) = 0;
    virtual tresult LUMPET_VST3_CALL getRoutingInfo(RoutingInfo& in, RoutingInfo& out) = 0;
    virtual tresult LUMPET_VST3_CALL activateBus(std::int32_t type, std::int32_t direction,
                                                 std::int32_t index, TBool state) = 0;
    virtual tresult LUMPET_VST3_CALL setActive(TBool state) = 0;
    virtual tresult LUMPET_VST3_CALL setState(IBStream* state) = 0;
    virtual tresult LUMPET_VST3_CALL getState(IBStream* state) = 0;

protected:
    ~IComponent() = default;
};
constexpr Uid kIComponentIid = makeUid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);

}  // namespace vst3
