// The VST3 binary interface, part six: the editor's view, the host's frame
// around it, the content scale, and on Linux the host's run loop that gives
// the view its ticks (Linux has no event loop a plug-in could use itself).
// Every method is called on the host's UI thread.
#pragma once

#include "vst3/interface/base.h"

namespace vst3 {

// Window types a host may hand to attached().
constexpr const char* kPlatformTypeX11 = "X11EmbedWindowID";  // an X Window ID
constexpr const char* kPlatformTypeHwnd = "HWND";

// A view's rectangle in physical pixels.
struct ViewRect {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

class IPlugFrame;

class IPlugView : public FUnknown {
public:
    virtual tresult LUMPET_VST3_CALL isPlatformTypeSupported(FIDString type) = 0;
    virtual tresult LUMPET_VST3_CALL attached(void* parent, FIDString type) = 0;
    virtual tresult LUMPET_VST3_CALL removed() = 0;
    virtual tresult LUMPET_VST3_CALL onWheel(float distance) = 0;
    virtual tresult LUMPET_VST3_CALL onKeyDown(char16 key, std::int16_t keyCode, std::int16_t modifiers) = 0;
    virtual tresult LUMPET_VST3_CALL onKeyUp(char16 key, std::int16_t keyCode, std::int16_t modifiers) = 0;
    virtual tresult LUMPET_VST3_CALL getSize(ViewRect* size) = 0;
    virtual tresult LUMPET_VST3_CALL onSize(ViewRect* newSize) = 0;
    virtual tresult LUMPET_VST3_CALL onFocus(TBool state) = 0;
    virtual tresult LUMPET_VST3_CALL setFrame(IPlugFrame* frame) = 0;
    virtual tresult LUMPET_VST3_CALL canResize() = 0;
    virtual tresult LUMPET_VST3_CALL checkSizeConstraint(ViewRect* rect) = 0;

protected:
    ~IPlugView() = default;
};
constexpr Uid kIPlugViewIid = makeUid(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);

// The host's: a view asks for a new size; the host answers with onSize in
// the same call.
class IPlugFrame : public FUnknown {
public:
    virtual tresult LUMPET_VST3_CALL resizeView(IPlugView* view, ViewRect* newSize) = 0;

protected:
    ~IPlugFrame() = default;
};
constexpr Uid kIPlugFrameIid = makeUid(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);

// The view's: 1 at 100 %, 2 at 200 %.
class IPlugViewContentScaleSupport : public FUnknown {
public:
    virtual tresult LUMPET_VST3_CALL setContentScaleFactor(float factor) = 0;

protected:
    ~IPlugViewContentScaleSupport() = default;
};
constexpr Uid kIPlugViewContentScaleSupportIid =
    makeUid(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);

// Linux: the run loop that the host's frame answers queryInterface for.
namespace linux_loop {

using FileDescriptor = int;
using TimerInterval = std::uint64_t;  // milliseconds

// The plug-in's: the host calls it when the registered descriptor is readable.
class IEventHandler : public FUnknown {
public:
    virtual void LUMPET_VST3_CALL onFDIsSet(FileDescriptor fd) = 0;

protected:
    ~IEventHandler() = default;
};
constexpr Uid kIEventHandlerIid = makeUid(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);

// The plug-in's: the host calls it at the registered interval.
class ITimerHandler : public FUnknown {
public:
    virtual void LUMPET_VST3_CALL onTimer() = 0;

protected:
    ~ITimerHandler() = default;
};
constexpr Uid kITimerHandlerIid = makeUid(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);

// The host's.
class IRunLoop : public FUnknown {
public:
    virtual tresult LUMPET_VST3_CALL registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
    virtual tresult LUMPET_VST3_CALL unregisterEventHandler(IEventHandler* handler) = 0;
    virtual tresult LUMPET_VST3_CALL registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0;
    virtual tresult LUMPET_VST3_CALL unregisterTimer(ITimerHandler* handler) = 0;

protected:
    ~IRunLoop() = default;
};
constexpr Uid kIRunLoopIid = makeUid(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);

}  // namespace linux_loop

}  // namespace vst3
