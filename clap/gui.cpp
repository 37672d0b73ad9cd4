#include "clap/gui.h"

#include <cstring>

#include "clap/interface/extensions.h"
#include "clap/interface/gui.h"
#include "common/malloc_storage.h"
#include "common/view_feed.h"
#include "view/view.h"

namespace {

constexpr std::uint32_t kTickMilliseconds = 16;  // about 60 Hz
constexpr std::uint32_t kLiveChange = 1;         // event flag: the user's hand, now

#ifdef _WIN32
constexpr const char* kOurApi = CLAP_WINDOW_API_WIN32;
#else
constexpr const char* kOurApi = CLAP_WINDOW_API_X11;
#endif

bool isOurApi(const char* api, bool isFloating)
{
    return api != nullptr && !isFloating && std::strcmp(api, kOurApi) == 0;
}

template <class Record>
const Record* hostExtension(const clap_host* host, const char* id)
{
    return host != nullptr && host->get_extension != nullptr
               ? static_cast<const Record*>(host->get_extension(host, id))
               : nullptr;
}

}  // namespace

// One editor per instance, between gui.create and gui.destroy. Main thread.
struct EditorGui final : MallocStorage, private ViewHost {
    explicit EditorGui(Instance& owner)
        : instance(owner),
          view(*this, LumpetView::systemScale()),
          timers(hostExtension<clap_host_timer_support>(owner.host, CLAP_EXT_TIMER_SUPPORT)),
          fds(hostExtension<clap_host_posix_fd_support>(owner.host, CLAP_EXT_POSIX_FD_SUPPORT)),
          params(hostExtension<clap_host_params>(owner.host, CLAP_EXT_PARAMS))
    {
    }

    ~EditorGui()
    {
        hide();
        if (fdRegistered) {
            fds->unregister_fd(instance.host, view.eventFd());
        }
        view.close();
    }

    bool setParent(std::uintptr_t parent)
    {
        if (parent == 0 || view.isOpen() || !view.open(parent)) {
            return false;
        }
#ifndef _WIN32
        // The display connection's events: level-triggered, drained by the view's tick.
        if (fds != nullptr && view.eventFd() >= 0) {
            fdRegistered = fds->register_fd(instance.host, view.eventFd(), CLAP_POSIX_FD_READ);
        }
#endif
        return true;
    }

    // The ticks and the meter points run only while shown.
    bool show()
    {
        if (!view.isOpen()) {
            return false;
        }
        if (!shown) {
            feed.start(view, currentValues(), instance.meters.ring);
            // Every platform: the values and meter points come on these
            // ticks (on Windows the window draws on a timer of its own too).
            timerRegistered = timers != nullptr &&
                              timers->register_timer(instance.host, kTickMilliseconds, &timer);
            shown = true;
        }
        return true;
    }

    bool hide()
    {
        if (shown) {
            if (timerRegistered) {
                timers->unregister_timer(instance.host, timer);
                timerRegistered = false;
            }
            feed.stop();
            shown = false;
        }
        return true;
    }

    void tick(bool fromTimer)
    {
        if (!view.isOpen()) {
            return;
        }
        if (fromTimer) {
            feedView();
        }
        view.tick();
    }

    void feedView()
    {
        if (shown) {
            feed.values(view, currentValues());
            feed.meters(view);
        }
    }

    // Windows, from the window's own timer, for a host without timer support.
    void beforeOwnTick() override { feedView(); }

    // While inactive the main thread owns the values (flush and state load
    // run here); while active the audio side publishes the ones it runs with.
    ParameterValues currentValues() const
    {
        return instance.active ? instance.shown.read() : instance.core.values;
    }

    // ViewHost, main thread from inside the view's pointer handling: queued
    // for the audio side, which the host is asked to run soon.
    void beginEdit(ParameterIndex index) override { queue(CLAP_EVENT_PARAM_GESTURE_BEGIN, index, 0.0); }
    void performEdit(ParameterIndex index, float value) override
    {
        queue(CLAP_EVENT_PARAM_VALUE, index, value);
    }
    void endEdit(ParameterIndex index) override { queue(CLAP_EVENT_PARAM_GESTURE_END, index, 0.0); }

    // The size is fixed per scale: the host's, or the system's until the host sets one.
    bool requestResize(int /*width*/, int /*height*/) override { return false; }

    void queue(std::uint16_t type, ParameterIndex index, double value)
    {
        if (instance.edits.push(Edit{type, static_cast<std::uint32_t>(index), value},
                                type == CLAP_EVENT_PARAM_VALUE) &&
            params != nullptr && params->request_flush != nullptr) {
            params->request_flush(instance.host);
        }
    }

    Instance& instance;
    LumpetView view;
    ViewFeed feed;
    const clap_host_timer_support* timers;
    const clap_host_posix_fd_support* fds;
    const clap_host_params* params;
    clap_id timer = 0;
    bool timerRegistered = false;
    bool fdRegistered = false;
    bool shown = false;
};

namespace {

EditorGui* editorOf(const clap_plugin* plugin)
{
    return instanceOf(plugin).gui;
}

// clap.gui: every function on the main thread. Embedded windows only.
bool isApiSupported(const clap_plugin* /*plugin*/, const char* api, bool isFloating)
{
    return isOurApi(api, isFloating);
}

bool preferredApi(const clap_plugin* /*plugin*/, const char** api, bool* isFloating)
{
    if (api == nullptr || isFloating == nullptr) {
        return false;
    }
    *api = kOurApi;
    *isFloating = false;
    return true;
}

// No window yet: that comes with set_parent.
bool create(const clap_plugin* plugin, const char* api, bool isFloating)
{
    Instance& instance = instanceOf(plugin);
    if (!isOurApi(api, isFloating) || instance.gui != nullptr) {
        return false;
    }
    instance.gui = new EditorGui(instance);  // null without memory
    return instance.gui != nullptr;
}

void destroy(const clap_plugin* plugin)
{
    destroyEditor(instanceOf(plugin));
}

bool setScale(const clap_plugin* plugin, double scale)
{
    EditorGui* gui = editorOf(plugin);
    if (gui == nullptr || !(scale >= 0.5 && scale <= 4.0)) {
        return false;
    }
    gui->view.setScale(scale);
    return true;
}

bool getSize(const clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height)
{
    EditorGui* gui = editorOf(plugin);
    if (gui == nullptr || width == nullptr || height == nullptr) {
        return false;
    }
    const Size size = gui->view.size();
    *width = static_cast<std::uint32_t>(size.width);
    *height = static_cast<std::uint32_t>(size.height);
    return true;
}

bool canResize(const clap_plugin* /*plugin*/)
{
    return false;
}

bool resizeHints(const clap_plugin* /*plugin*/, clap_gui_resize_hints* /*hints*/)
{
    return false;  // not resizable: no hints to give
}

// Any size asked for becomes the one size the view has at its scale.
bool adjustSize(const clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height)
{
    return getSize(plugin, width, height);
}

bool setSize(const clap_plugin* plugin, std::uint32_t width, std::uint32_t height)
{
    EditorGui* gui = editorOf(plugin);
    if (gui == nullptr) {
        return false;
    }
    const Size size = gui->view.size();
    return width == static_cast<std::uint32_t>(size.width) && height == static_cast<std::uint32_t>(size.height);
}

bool setParent(const clap_plugin* plugin, const clap_window* window)
{
    EditorGui* gui = editorOf(plugin);
    if (gui == nullptr || window == nullptr || window->api == nullptr ||
        std::strcmp(window->api, kOurApi) != 0) {
        return false;
    }
#ifdef _WIN32
    return gui->setParent(reinterpret_cast<std::uintptr_t>(window->win32));
#else
    return gui->setParent(static_cast<std::uintptr_t>(window->x11));
#endif
}

bool setTransient(const clap_plugin* /*plugin*/, const clap_window* /*window*/)
{
    return false;  // floating windows only
}

void suggestTitle(const clap_plugin* /*plugin*/, const char* /*title*/) {}

bool show(const clap_plugin* plugin)
{
    EditorGui* gui = editorOf(plugin);
    return gui != nullptr && gui->show();
}

bool hide(const clap_plugin* plugin)
{
    EditorGui* gui = editorOf(plugin);
    return gui != nullptr && gui->hide();
}

constexpr clap_plugin_gui kGui = {isApiSupported, preferredApi, create,    destroy,      setScale,
                                  getSize,        canResize,    resizeHints, adjustSize, setSize,
                                  setParent,      setTransient, suggestTitle, show,      hide};

// Main thread, at the period registered in show: what changed, then a tick.
void onTimer(const clap_plugin* plugin, clap_id timer)
{
    EditorGui* gui = editorOf(plugin);
    if (gui != nullptr && gui->timerRegistered && timer == gui->timer) {
        gui->tick(true);
    }
}

constexpr clap_plugin_timer_support kTimerSupport = {onTimer};

// Main thread, while the display connection has events to read.
void onFd(const clap_plugin* plugin, int fd, std::uint32_t /*flags*/)
{
    EditorGui* gui = editorOf(plugin);
    if (gui != nullptr && gui->fdRegistered && fd == gui->view.eventFd()) {
        gui->tick(false);
    }
}

constexpr clap_plugin_posix_fd_support kFdSupport = {onFd};

}  // namespace

const void* editorExtension(const char* id)
{
    if (std::strcmp(id, CLAP_EXT_GUI) == 0) {
        return &kGui;
    }
    if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0) {
        return &kTimerSupport;
    }
#ifndef _WIN32
    if (std::strcmp(id, CLAP_EXT_POSIX_FD_SUPPORT) == 0) {
        return &kFdSupport;
    }
#endif
    return nullptr;
}

void destroyEditor(Instance& instance)
{
    delete instance.gui;
    instance.gui = nullptr;
}

void publishToEditor(Instance& instance)
{
    if (instance.meters.ring.isListening()) {
        instance.shown.publish(instance.core.values);
    }
}

void sendEditorEdits(Instance& instance, const clap_output_events* out, std::uint32_t time)
{
    Edit edit{};
    while (instance.edits.pop(edit)) {
        if (edit.id >= static_cast<std::uint32_t>(kNumParameters)) {
            continue;
        }
        if (edit.type == CLAP_EVENT_PARAM_VALUE) {
            applyHostValue(instance.core.values, edit.id, edit.value);
            clap_event_param_value event{};
            event.header = {sizeof event, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, kLiveChange};
            event.param_id = edit.id;
            event.cookie = nullptr;
            event.note_id = -1;
            event.port_index = -1;
            event.channel = -1;
            event.key = -1;
            event.value = instance.core.values.*kParameterTable[edit.id].field;
            if (out != nullptr && out->try_push != nullptr) {
                out->try_push(out, &event.header);
            }
        } else {
            clap_event_param_gesture event{};
            event.header = {sizeof event, time, CLAP_CORE_EVENT_SPACE_ID, edit.type, kLiveChange};
            event.param_id = edit.id;
            if (out != nullptr && out->try_push != nullptr) {
                out->try_push(out, &event.header);
            }
        }
    }
}
