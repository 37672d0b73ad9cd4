/*
 * Keeps a plug-in editor open on a thread of its own while another thread processes audio. Both
 * view classes hand their open, tick and close steps to one shared loop; the constructor returns
 * once the editor is open, and the destructor asks the loop to stop and joins it. A failed step
 * ends the whole process. The CLAP timer id is one value for the whole program, so only one CLAP
 * view can be open at a time.
 */
#include "bench/open_view.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "tests/support/host_window.h"
#include "vst3/interface/view.h"

namespace {

constexpr auto kTick = std::chrono::milliseconds(16);

[[noreturn]] void giveUp(const char* what)
{
    std::fprintf(stderr, "bench: %s\n", what);
    std::exit(1);
}

// Runs `open`, then `tick` every 16 ms until `stop`, then `close`, on the
// calling thread (the editor's UI thread); `opened` is set once it is open.
void runEditor(std::atomic<bool>& opened, std::atomic<bool>& stop, const std::function<void(std::uintptr_t)>& open,
               const std::function<void()>& tick, const std::function<void()>& close)
{
    // Declared here so that the parent window outlives the editor, which close() takes down before
    // this function returns.
    testhost::HostWindow parent(800, 500);
    open(parent.handle());
    opened.store(true);
    // A stop raised during the sleep still gets one last tick before the loop ends.
    while (!stop.load()) {
        std::this_thread::sleep_for(kTick);
        tick();
    }
    close();
}

void waitFor(const std::atomic<bool>& flag)
{
    while (!flag.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The CLAP host's timers: the one the editor registers, ticked by the UI thread.
std::atomic<clap_id> registeredTimer{0};

// Hands out a fixed non-zero id, as 0 stands for no timer. The requested period is ignored: the
// loop ticks at kTick.
bool registerTimer(const clap_host*, std::uint32_t, clap_id* id)
{
    *id = 7;
    registeredTimer.store(7);
    return true;
}

bool unregisterTimer(const clap_host*, clap_id)
{
    registeredTimer.store(0);
    return true;
}

const void* hostExtension(const clap_host*, const char* id)
{
    static const clap_host_timer_support timers = {registerTimer, unregisterTimer};
    return std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0 ? &timers : nullptr;
}

void noRequest(const clap_host*) {}

const clap_host kHost = {kClapVersion, nullptr, "Lumpet bench", "hollowmere", "", "1",
                         hostExtension, noRequest, noRequest, noRequest};

}  // namespace

OpenVst3View::OpenVst3View(vst3::IEditController* controller)
{
    vst3::IPlugView* view = controller->createView("editor");
    if (view == nullptr) {
        giveUp("no VST3 editor");
    }
    void* timer = nullptr;
    // A successful query adds a reference, which the close step releases.
    if (view->queryInterface(reinterpret_cast<const char*>(vst3::linux_loop::kITimerHandlerIid.bytes), &timer) !=
        vst3::kResultOk) {
        giveUp("the VST3 editor takes no timer");
    }
    auto* ticks = static_cast<vst3::linux_loop::ITimerHandler*>(timer);
    ui = std::thread([this, view, ticks] {
        runEditor(
            opened, stop,
            [view](std::uintptr_t parent) {
                if (view->attached(reinterpret_cast<void*>(parent), vst3::kPlatformTypeX11) != vst3::kResultOk) {
                    giveUp("the VST3 editor did not attach");
                }
            },
            [ticks] { ticks->onTimer(); },
            [view, ticks] {
                // The timer reference and the view's attachment both go before the view's own
                // reference is given up.
                ticks->release();
                view->removed();
                view->release();
            });
    });
    waitFor(opened);
}

OpenVst3View::~OpenVst3View()
{
    // Must precede the join, which would otherwise wait forever on the loop.
    stop.store(true);
    ui.join();
}

const clap_host* clapHostWithTimers()
{
    return &kHost;
}

OpenClapView::OpenClapView(const clap_plugin* plugin)
{
    auto gui = static_cast<const clap_plugin_gui*>(plugin->get_extension(plugin, CLAP_EXT_GUI));
    auto timer = static_cast<const clap_plugin_timer_support*>(plugin->get_extension(plugin, CLAP_EXT_TIMER_SUPPORT));
    if (gui == nullptr || timer == nullptr) {
        giveUp("no CLAP editor");
    }
    ui = std::thread([this, plugin, gui, timer] {
        runEditor(
            opened, stop,
            [plugin, gui](std::uintptr_t parent) {
                clap_window window{};
                window.api = CLAP_WINDOW_API_X11;
                window.x11 = parent;
                // The calls run in this order and stop at the first failure. The timer is checked
                // last, giving the editor until the end of show to register it.
                if (!gui->create(plugin, CLAP_WINDOW_API_X11, false) || !gui->set_parent(plugin, &window) ||
                    !gui->show(plugin) || registeredTimer.load() == 0) {
                    giveUp("the CLAP editor did not open");
                }
            },
            [plugin, timer] { timer->on_timer(plugin, registeredTimer.load()); },
            [plugin, gui] { gui->destroy(plugin); });
    });
    waitFor(opened);
}

OpenClapView::~OpenClapView()
{
    stop.store(true);
    ui.join();
}
