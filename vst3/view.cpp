#include "vst3/view.h"

#include <atomic>
#include <cstring>

#include "common/malloc_storage.h"
#include "common/view_feed.h"
#include "view/view.h"
#include "vst3/plugin.h"

using namespace vst3;
using namespace vst3::linux_loop;

namespace {

constexpr TimerInterval kTickMilliseconds = 16;  // about 60 Hz

#ifdef _WIN32
constexpr const char* kOurPlatformType = kPlatformTypeHwnd;
#else
constexpr const char* kOurPlatformType = kPlatformTypeX11;
#endif

bool isOurPlatformType(FIDString type)
{
    return type != nullptr && std::strcmp(type, kOurPlatformType) == 0;
}

class EditorView final : public IPlugView,
                         public IPlugViewContentScaleSupport,
                         public ITimerHandler,
                         public IEventHandler,
                         public MallocStorage,
                         private ViewHost {
public:
    explicit EditorView(LumpetVst3& owner) : plugin(owner), view(*this, LumpetView::systemScale()) { plugin.addRef(); }

    ~EditorView()
    {
        detach();
        setFrame(nullptr);
        plugin.release();
    }

    // Any thread: each answered interface adds a reference.
    tresult LUMPET_VST3_CALL queryInterface(const char* iid, void** object) override
    {
        if (object == nullptr) {
            return kInvalidArgument;
        }
        void* side = nullptr;
        if (kFUnknownIid.matches(iid) || kIPlugViewIid.matches(iid)) {
            side = static_cast<IPlugView*>(this);
        } else if (kIPlugViewContentScaleSupportIid.matches(iid)) {
            side = static_cast<IPlugViewContentScaleSupport*>(this);
        } else if (kITimerHandlerIid.matches(iid)) {
            side = static_cast<ITimerHandler*>(this);
        } else if (kIEventHandlerIid.matches(iid)) {
            side = static_cast<IEventHandler*>(this);
        }
        *object = side;
        if (side == nullptr) {
            return kNoInterface;
        }
        addRef();
        return kResultOk;
    }

    std::uint32_t LUMPET_VST3_CALL addRef() override
    {
        return references.fetch_add(1, std::memory_order_relaxed) + 1;
    }

    // UI thread: the last release closes the window if the host never removed it.
    std::uint32_t LUMPET_VST3_CALL release() override
    {
        const std::uint32_t left = references.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    // UI thread, often on views never attached: answers from the name alone.
    tresult LUMPET_VST3_CALL isPlatformTypeSupported(FIDString type) override
    {
        return isOurPlatformType(type) ? kResultTrue : kResultFalse;
    }

    // UI thread: our child window in the host's, and on Linux the ticks.
    tresult LUMPET_VST3_CALL attached(void* parent, FIDString type) override
    {
        if (parent == nullptr || !isOurPlatformType(type) || view.isOpen()) {
            return kResultFalse;
        }
        if (!view.open(reinterpret_cast<std::uintptr_t>(parent))) {
            return kResultFalse;
        }
        feed.start(view, plugin.controllerValues(), plugin.meterRing());
        startTicks();
        return kResultOk;
    }

    // UI thread: the host takes its window away; ours goes with the ticks.
    tresult LUMPET_VST3_CALL removed() override
    {
        if (!view.isOpen()) {
            return kResultFalse;
        }
        detach();
        return kResultOk;
    }

    // UI thread: the window gets its own pointer and keys from the system.
    tresult LUMPET_VST3_CALL onWheel(float /*distance*/) override { return kResultFalse; }
    tresult LUMPET_VST3_CALL onKeyDown(char16, std::int16_t, std::int16_t) override { return kResultFalse; }
    tresult LUMPET_VST3_CALL onKeyUp(char16, std::int16_t, std::int16_t) override { return kResultFalse; }

    // UI thread, before attached as well: the size at the current scale.
    tresult LUMPET_VST3_CALL getSize(ViewRect* size) override
    {
        if (size == nullptr) {
            return kInvalidArgument;
        }
        *size = rectOf(view.size());
        return kResultOk;
    }

    // UI thread: the view is not resizable; only its own size is taken.
    tresult LUMPET_VST3_CALL onSize(ViewRect* newSize) override
    {
        if (newSize == nullptr) {
            return kInvalidArgument;
        }
        const Size ours = view.size();
        return newSize->right - newSize->left == ours.width && newSize->bottom - newSize->top == ours.height
                   ? kResultOk
                   : kResultFalse;
    }

    tresult LUMPET_VST3_CALL onFocus(TBool /*state*/) override { return kResultOk; }

    // UI thread, before attached and with null before the last release.
    tresult LUMPET_VST3_CALL setFrame(IPlugFrame* newFrame) override
    {
        if (newFrame != nullptr) {
            newFrame->addRef();
        }
        if (frame != nullptr) {
            frame->release();
        }
        frame = newFrame;
        return kResultOk;
    }

    // A fixed size per scale: a resizable view loops with Ardour's size allocation.
    tresult LUMPET_VST3_CALL canResize() override { return kResultFalse; }

    tresult LUMPET_VST3_CALL checkSizeConstraint(ViewRect* rect) override
    {
        if (rect == nullptr) {
            return kInvalidArgument;
        }
        const ViewRect ours = rectOf(view.size());
        rect->right = rect->left + ours.right;
        rect->bottom = rect->top + ours.bottom;
        return kResultOk;
    }

    // UI thread: 2 at 200 %. An open window takes the new size, and the
    // host is asked to make room for it.
    tresult LUMPET_VST3_CALL setContentScaleFactor(float factor) override
    {
        if (!(factor >= 0.5f && factor <= 4.0f)) {
            return kResultFalse;
        }
        view.setScale(factor);
        if (view.isOpen() && frame != nullptr) {
            ViewRect rect = rectOf(view.size());
            frame->resizeView(this, &rect);
        }
        return kResultOk;
    }

    // UI thread, from the host's run loop (Linux): what changed, then the view's own tick.
    void LUMPET_VST3_CALL onTimer() override { tick(); }
    void LUMPET_VST3_CALL onFDIsSet(FileDescriptor /*fd*/) override { tick(); }

private:
    static ViewRect rectOf(Size size) { return ViewRect{0, 0, size.width, size.height}; }

    void tick()
    {
        if (view.isOpen()) {
            feedView();
            view.tick();
        }
    }

    void feedView()
    {
        feed.values(view, plugin.controllerValues());
        feed.meters(view);
    }

    // Linux: a timer and the display connection's descriptor on the host's
    // loop, which the frame offers. Elsewhere the window ticks itself.
    void startTicks()
    {
#ifndef _WIN32
        if (frame == nullptr || frame->queryInterface(reinterpret_cast<const char*>(kIRunLoopIid.bytes), reinterpret_cast<void**>(&loop)) !=
                                    kResultOk) {
            loop = nullptr;
            return;  // a host without a run loop gets a still picture
        }
        loop->registerTimer(this, kTickMilliseconds);
        if (view.eventFd() >= 0) {
            loop->registerEventHandler(this, view.eventFd());
        }
#endif
    }

    void detach()
    {
        if (loop != nullptr) {
            loop->unregisterTimer(this);
            loop->unregisterEventHandler(this);
            loop->release();
            loop = nullptr;
        }
        if (view.isOpen()) {
            feed.stop();
            view.close();
        }
    }

    // ViewHost, UI thread from inside the view's pointer handling: the
    // controller shows the value at once, the processor gets it from the host.
    void beginEdit(ParameterIndex index) override
    {
        if (IComponentHandler* handler = plugin.componentHandler()) {
            handler->beginEdit(static_cast<ParamID>(index));
        }
    }

    void performEdit(ParameterIndex index, float value) override
    {
        applyHostValue(plugin.controllerValues(), static_cast<std::uint32_t>(index), value);
        if (IComponentHandler* handler = plugin.componentHandler()) {
            handler->performEdit(static_cast<ParamID>(index), value);
        }
    }

    void endEdit(ParameterIndex index) override
    {
        if (IComponentHandler* handler = plugin.componentHandler()) {
            handler->endEdit(static_cast<ParamID>(index));
        }
    }

    // The size is fixed per scale; a new one comes only with the host's scale.
    bool requestResize(int /*width*/, int /*height*/) override { return false; }

    // Windows, from the window's own timer: a VST3 host gives no ticks there.
    void beforeOwnTick() override { feedView(); }

    std::atomic<std::uint32_t> references{1};
    LumpetVst3& plugin;  // held with a reference
    IPlugFrame* frame = nullptr;  // held with a reference while set
    IRunLoop* loop = nullptr;     // held with a reference while ticking
    LumpetView view;
    ViewFeed feed;
};

}  // namespace

IPlugView* createEditorView(LumpetVst3& plugin, FIDString name)
{
    if (name == nullptr || std::strcmp(name, "editor") != 0) {
        return nullptr;
    }
    return new EditorView(plugin);  // null without memory
}
