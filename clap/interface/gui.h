// The CLAP binary interface, part four: the plug-in's window (clap.gui),
// the ticks a host gives it on Linux (timer and file-descriptor support,
// offered by both sides), the gesture events of an edit, and the host's
// parameter requests. Our own declarations, in the C layout hosts use.
#pragma once

#include <cstdint>

#include "clap/interface/plugin.h"
#include "clap/interface/process.h"

extern "C" {

constexpr const char* CLAP_EXT_GUI = "clap.gui";
constexpr const char* CLAP_EXT_TIMER_SUPPORT = "clap.timer-support";
constexpr const char* CLAP_EXT_POSIX_FD_SUPPORT = "clap.posix-fd-support";

constexpr const char* CLAP_WINDOW_API_X11 = "x11";
constexpr const char* CLAP_WINDOW_API_WIN32 = "win32";

// A host's window: `api` says which member holds it.
struct clap_window {
    const char* api;
    union {
        void* cocoa;
        unsigned long x11;  // an X Window ID
        void* win32;        // an HWND
        void* ptr;
    };
};

struct clap_gui_resize_hints {
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    std::uint32_t aspect_ratio_width;
    std::uint32_t aspect_ratio_height;
};

// Every function on the main thread. Sizes in physical pixels on x11 and win32.
struct clap_plugin_gui {
    bool (*is_api_supported)(const clap_plugin* plugin, const char* api, bool is_floating);
    bool (*get_preferred_api)(const clap_plugin* plugin, const char** api, bool* is_floating);
    bool (*create)(const clap_plugin* plugin, const char* api, bool is_floating);
    void (*destroy)(const clap_plugin* plugin);
    bool (*set_scale)(const clap_plugin* plugin, double scale);  // 2: 200 %
    bool (*get_size)(const clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height);
    bool (*can_resize)(const clap_plugin* plugin);
    bool (*get_resize_hints)(const clap_plugin* plugin, clap_gui_resize_hints* hints);
    bool (*adjust_size)(const clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height);
    bool (*set_size)(const clap_plugin* plugin, std::uint32_t width, std::uint32_t height);
    bool (*set_parent)(const clap_plugin* plugin, const clap_window* window);
    bool (*set_transient)(const clap_plugin* plugin, const clap_window* window);
    void (*suggest_title)(const clap_plugin* plugin, const char* title);
    bool (*show)(const clap_plugin* plugin);
    bool (*hide)(const clap_plugin* plugin);
};

// The host's side of clap.gui; request_resize may come from any thread.
struct clap_host_gui {
    void (*resize_hints_changed)(const clap_host* host);
    bool (*request_resize)(const clap_host* host, std::uint32_t width, std::uint32_t height);
    bool (*request_show)(const clap_host* host);
    bool (*request_hide)(const clap_host* host);
    void (*closed)(const clap_host* host, bool was_destroyed);
};

using clap_id = std::uint32_t;

// The plug-in's: the host calls it on the main thread at the registered period.
struct clap_plugin_timer_support {
    void (*on_timer)(const clap_plugin* plugin, clap_id timer_id);
};

struct clap_host_timer_support {
    bool (*register_timer)(const clap_host* host, std::uint32_t period_ms, clap_id* timer_id);
    bool (*unregister_timer)(const clap_host* host, clap_id timer_id);
};

enum : std::uint32_t {
    CLAP_POSIX_FD_READ = 1,
    CLAP_POSIX_FD_WRITE = 2,
    CLAP_POSIX_FD_ERROR = 4,
};

// The plug-in's: the host calls it on the main thread while the condition
// holds (level-triggered).
struct clap_plugin_posix_fd_support {
    void (*on_fd)(const clap_plugin* plugin, int fd, std::uint32_t flags);
};

struct clap_host_posix_fd_support {
    bool (*register_fd)(const clap_host* host, int fd, std::uint32_t flags);
    bool (*modify_fd)(const clap_host* host, int fd, std::uint32_t flags);
    bool (*unregister_fd)(const clap_host* host, int fd);
};

// The host's side of clap.params; request_flush may come from any thread
// and asks for a process or a params.flush soon, even while nothing plays.
struct clap_host_params {
    void (*rescan)(const clap_host* host, std::uint32_t flags);
    void (*clear)(const clap_host* host, clap_id param_id, std::uint32_t flags);
    void (*request_flush)(const clap_host* host);
};

// A user's edit is a gesture: begin, values, end, all for one parameter.
enum : std::uint16_t {
    CLAP_EVENT_PARAM_GESTURE_BEGIN = 7,
    CLAP_EVENT_PARAM_GESTURE_END = 8,
};

struct clap_event_param_gesture {
    clap_event_header header;
    std::uint32_t param_id;
};

}  // extern "C"

static_assert(sizeof(clap_event_param_gesture) == 20, "the gesture event as hosts lay it out");
