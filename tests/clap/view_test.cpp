// The CLAP editor as the CLAP reference host opens it, in a real X server
// (run under tests/support/with-xvfb; the Windows build under wine): is_api_supported, create, get_size,
// set_parent, show; ticks from the host's timer and fd support; a user's
// drag through XTest leaving as gesture and value events from the next
// process (active) or from params.flush (inactive); host values and the
// engine's meter points on the screen; hide and show, recreate, and quitting
// with the editor open.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "clap/interface/gui.h"
#include "tests/clap/clap_host.h"
#include "tests/support/host_window.h"
#include "tests/support/run_loop.h"
#include "tests/support/view_reference.h"
#include "view/editor.h"
#include "view/layout.h"

namespace {

// This platform's window API, and what the host's fd support carries while
// the editor is open: the X connection on Linux, nothing on Windows.
#ifdef _WIN32
constexpr const char* kOurApi = CLAP_WINDOW_API_WIN32;
constexpr const char* kOtherApi = CLAP_WINDOW_API_X11;
constexpr std::size_t kHostFds = 0;
#else
constexpr const char* kOurApi = CLAP_WINDOW_API_X11;
constexpr const char* kOtherApi = CLAP_WINDOW_API_WIN32;
constexpr std::size_t kHostFds = 1;
#endif

struct Sent {
    std::uint16_t type;
    std::uint32_t id;
    double value;
};

// The host's side: its extensions over a run loop, as the reference host
// offers them, and every event the plug-in sends recorded.
class GuiHost {
public:
    GuiHost()
    {
        record = {kClapVersion, this, "Lumpet view tests", "hollowmere", "", "1",
                  extension, ignore, ignore, ignore};
    }

    const clap_host* host() const { return &record; }
    testhost::RunLoop loop;
    const clap_plugin* plugin = nullptr;  // set once created, for the host's timer and fd calls
    int flushRequests = 0;
    std::vector<Sent> sent;
    std::map<clap_id, std::uint32_t> timers;  // id: the loop's
    std::map<int, bool> fds;

    clap_output_events output{this, take};

private:
    static GuiHost& of(const clap_host* host) { return *static_cast<GuiHost*>(host->host_data); }

    static const void* extension(const clap_host*, const char* id)
    {
        static const clap_host_timer_support timerSupport = {registerTimer, unregisterTimer};
        static const clap_host_posix_fd_support fdSupport = {registerFd, modifyFd, unregisterFd};
        static const clap_host_params params = {rescan, clear, requestFlush};
        static const clap_host_gui gui = {hintsChanged, requestResize, requestShow, requestHide, closed};
        if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0) {
            return &timerSupport;
        }
        if (std::strcmp(id, CLAP_EXT_POSIX_FD_SUPPORT) == 0) {
            return &fdSupport;
        }
        if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) {
            return &params;
        }
        if (std::strcmp(id, CLAP_EXT_GUI) == 0) {
            return &gui;
        }
        return nullptr;
    }
    static void ignore(const clap_host*) {}

    static bool registerTimer(const clap_host* host, std::uint32_t period, clap_id* id)
    {
        GuiHost& self = of(host);
        const std::uint32_t loopId = self.loop.addTimer(period, [&self, id = self.nextTimer] {
            auto timer = static_cast<const clap_plugin_timer_support*>(
                self.plugin->get_extension(self.plugin, CLAP_EXT_TIMER_SUPPORT));
            timer->on_timer(self.plugin, id);
        });
        *id = self.nextTimer++;
        self.timers[*id] = loopId;
        return true;
    }
    static bool unregisterTimer(const clap_host* host, clap_id id)
    {
        GuiHost& self = of(host);
        auto found = self.timers.find(id);
        if (found == self.timers.end()) {
            ADD_FAILURE() << "a timer removed that was never registered";
            return false;
        }
        self.loop.removeTimer(found->second);
        self.timers.erase(found);
        return true;
    }
    static bool registerFd(const clap_host* host, int fd, std::uint32_t flags)
    {
        GuiHost& self = of(host);
        EXPECT_EQ(flags, CLAP_POSIX_FD_READ);
        self.fds[fd] = true;
        return self.loop.addFd(fd, [&self, fd] {
            auto support = static_cast<const clap_plugin_posix_fd_support*>(
                self.plugin->get_extension(self.plugin, CLAP_EXT_POSIX_FD_SUPPORT));
            support->on_fd(self.plugin, fd, CLAP_POSIX_FD_READ);
        });
    }
    static bool modifyFd(const clap_host*, int, std::uint32_t) { return true; }
    static bool unregisterFd(const clap_host* host, int fd)
    {
        GuiHost& self = of(host);
        self.fds.erase(fd);
        return self.loop.removeFd(fd);
    }
    static void rescan(const clap_host*, std::uint32_t) {}
    static void clear(const clap_host*, clap_id, std::uint32_t) {}
    static void requestFlush(const clap_host* host) { ++of(host).flushRequests; }
    static void hintsChanged(const clap_host*) {}
    static bool requestResize(const clap_host*, std::uint32_t, std::uint32_t) { return false; }
    static bool requestShow(const clap_host*) { return false; }
    static bool requestHide(const clap_host*) { return false; }
    static void closed(const clap_host*, bool) {}

    static bool take(const clap_output_events* list, const clap_event_header* event)
    {
        GuiHost& self = *static_cast<GuiHost*>(list->ctx);
        EXPECT_EQ(event->space_id, CLAP_CORE_EVENT_SPACE_ID);
        if (event->type == CLAP_EVENT_PARAM_VALUE) {
            const auto* value = reinterpret_cast<const clap_event_param_value*>(event);
            EXPECT_EQ(event->size, sizeof(clap_event_param_value));
            self.sent.push_back({event->type, value->param_id, value->value});
        } else {
            const auto* gesture = reinterpret_cast<const clap_event_param_gesture*>(event);
            EXPECT_EQ(event->size, sizeof(clap_event_param_gesture));
            self.sent.push_back({event->type, gesture->param_id, 0.0});
        }
        return true;
    }

    clap_host record{};
    clap_id nextTimer = 1;
};

// One block of a loud square wave with the host's events, as the reference
// host answers a request_flush while active.
std::int32_t processBlock(claphost::Plugin& plugin, GuiHost& host, const claphost::EventList& events = {})
{
    static std::vector<float> left(512), right(512), outLeft(512), outRight(512);
    for (std::size_t i = 0; i < left.size(); ++i) {
        left[i] = right[i] = (i / 32) % 2 ? 0.8f : -0.8f;
    }
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    clap_audio_buffer input{}, output{};
    input.channel_count = output.channel_count = 2;
    input.data32 = in;
    output.data32 = out;
    const clap_process call{-1, 512, nullptr, &input, &output, 1, 1, events.list(), &host.output};
    return plugin.process(call);
}

const clap_plugin_gui& guiOf(const claphost::Plugin& plugin)
{
    auto gui = static_cast<const clap_plugin_gui*>(plugin.record()->get_extension(plugin.record(), CLAP_EXT_GUI));
    if (gui == nullptr) {
        ADD_FAILURE() << "no clap.gui";
        std::abort();
    }
    return *gui;
}

// The reference host's order, up to show.
void openAsTheReferenceHostDoes(const claphost::Plugin& plugin, const testhost::HostWindow& parent)
{
    const clap_plugin_gui& gui = guiOf(plugin);
    ASSERT_TRUE(gui.is_api_supported(plugin.record(), kOurApi, false));
    ASSERT_TRUE(gui.create(plugin.record(), kOurApi, false));
    std::uint32_t width = 0, height = 0;
    ASSERT_TRUE(gui.get_size(plugin.record(), &width, &height));
    EXPECT_EQ(static_cast<int>(width), Editor::sizeAt(1.0).width);
    EXPECT_EQ(static_cast<int>(height), Editor::sizeAt(1.0).height);
    clap_window window{};
    window.api = kOurApi;
#ifdef _WIN32
    window.win32 = reinterpret_cast<void*>(parent.handle());
#else
    window.x11 = parent.handle();
#endif
    ASSERT_TRUE(gui.set_parent(plugin.record(), &window));
    ASSERT_TRUE(gui.show(plugin.record()));
}

// A rectangle of the view's pixels on the screen.
std::vector<std::uint32_t> pixelsIn(const testhost::HostWindow& parent, std::uintptr_t child, Rect area)
{
    return parent.pixels(child, area.x, area.y, area.width, area.height);
}

// Gesture begin, values between the start and `reached` (the drag's end),
// gesture end, all for one parameter; the last value.
double checkGesture(const std::vector<Sent>& sent, std::uint32_t id, double start, double reached)
{
    EXPECT_GE(sent.size(), 3u);
    if (sent.size() < 3) {
        return -1.0;
    }
    EXPECT_EQ(sent.front().type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ(sent.back().type, CLAP_EVENT_PARAM_GESTURE_END);
    double last = -1.0;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].id, id);
        if (i > 0 && i + 1 < sent.size()) {
            EXPECT_EQ(sent[i].type, CLAP_EVENT_PARAM_VALUE);
            EXPECT_TRUE(sent[i].value > start && sent[i].value <= reached + 1e-6) << sent[i].value;
            last = sent[i].value;
        }
    }
    return last;
}

class ClapView : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(testhost::HostWindow::errors(), 0); }
};

// Active, as the reference host runs it: the window, the ticks, a drag sent
// from the next process, a host's value and the meter drawn, hide and show
// reusing the window, recreate, and quit with the editor open.
// Before the host gives a scale the view has the system's.
TEST_F(ClapView, SizeAtTheSystemScaleUntilTheHostGivesOne)
{
    GuiHost host;
    claphost::Plugin plugin(true, 44100.0, claphost::kLumpetId, host.host());
    host.plugin = plugin.record();
    const clap_plugin_gui& gui = guiOf(plugin);
    ASSERT_TRUE(gui.create(plugin.record(), kOurApi, false));
    std::uint32_t width = 0, height = 0;
    ASSERT_TRUE(gui.get_size(plugin.record(), &width, &height));
    EXPECT_EQ(static_cast<int>(width), Editor::sizeAt(systemScaleOfThisRun()).width);
    EXPECT_EQ(static_cast<int>(height), Editor::sizeAt(systemScaleOfThisRun()).height);
    gui.destroy(plugin.record());
}

TEST_F(ClapView, ReferenceHostOrderWhileActive)
{
    GuiHost host;
    claphost::Plugin plugin(true, 44100.0, claphost::kLumpetId, host.host());
    host.plugin = plugin.record();
    const clap_plugin_gui& gui = guiOf(plugin);
    const void* const* functions = reinterpret_cast<const void* const*>(&gui);
    for (std::size_t i = 0; i < sizeof gui / sizeof(void*); ++i) {
        EXPECT_NE(functions[i], nullptr) << "the reference host wants all 15 functions";
    }
    EXPECT_NE(plugin.record()->get_extension(plugin.record(), CLAP_EXT_TIMER_SUPPORT), nullptr);
    EXPECT_EQ(plugin.record()->get_extension(plugin.record(), CLAP_EXT_POSIX_FD_SUPPORT) != nullptr, kHostFds == 1);
    EXPECT_FALSE(gui.is_api_supported(plugin.record(), kOurApi, true));  // embedded only
    EXPECT_FALSE(gui.is_api_supported(plugin.record(), kOtherApi, false));

    testhost::HostWindow parent(800, 500);
    openAsTheReferenceHostDoes(plugin, parent);
    ASSERT_EQ(parent.children().size(), 1u);
    const std::uintptr_t child = parent.children()[0];
    EXPECT_EQ(parent.sizeOf(child).width, Editor::sizeAt(1.0).width);
    EXPECT_EQ(host.timers.size(), 1u);
    EXPECT_EQ(host.fds.size(), kHostFds);
    host.loop.runFor(120);
    EXPECT_GE(host.loop.timersFired(), 4u);
    EXPECT_TRUE(parent.isMapped(child));

    // The drag: each request for a flush answered by a process, as the reference host does.
    auto turn = [&](int ms) {
        host.loop.runFor(ms);
        while (host.flushRequests > 0) {
            host.flushRequests = 0;
            EXPECT_EQ(processBlock(plugin, host), CLAP_PROCESS_CONTINUE);
        }
    };
    const KnobCentre knob = knobCentre(kAttack);
    parent.drag(child, knob.x, knob.y, 0, -40, 8, [&] { turn(20); });
    turn(60);
    const double reached = referenceDrag(kAttack, -40);
    const double last = checkGesture(host.sent, kAttack, kParameterTable[kAttack].defaultValue, reached);
    EXPECT_NEAR(last, reached, 1e-6);
    EXPECT_EQ(plugin.value(kAttack), last);

    // A host's value comes in a process and shows at the next ticks; it is never sent back.
    const std::size_t sentBefore = host.sent.size();
    const Rect cell = layoutAt(1.0).knobs[kMoveRes].cell;
    const std::vector<std::uint32_t> before = pixelsIn(parent, child, cell);
    claphost::EventList change;
    change.addParameter(0, kMoveRes, 0.95);
    EXPECT_EQ(processBlock(plugin, host, change), CLAP_PROCESS_CONTINUE);
    turn(60);
    EXPECT_NE(pixelsIn(parent, child, cell), before);
    EXPECT_EQ(host.sent.size(), sentBefore);

    // The meter: blocks of audio move the trace.
    const Rect trace = layoutAt(1.0).trace;
    const std::vector<std::uint32_t> resting = pixelsIn(parent, child, trace);
    for (int block = 0; block < 40; ++block) {
        processBlock(plugin, host);
        host.loop.runFor(5);
    }
    turn(60);
    EXPECT_NE(pixelsIn(parent, child, trace), resting);

    // Hidden: no ticks; shown again in the same window.
    EXPECT_TRUE(gui.hide(plugin.record()));
    EXPECT_TRUE(host.timers.empty());
    EXPECT_TRUE(gui.show(plugin.record()));
    EXPECT_EQ(host.timers.size(), 1u);
    ASSERT_EQ(parent.children().size(), 1u);
    EXPECT_EQ(parent.children()[0], child);

    // Recreated: destroy, create, set_parent.
    gui.destroy(plugin.record());
    EXPECT_TRUE(parent.children().empty());
    EXPECT_TRUE(host.timers.empty());
    EXPECT_TRUE(host.fds.empty());
    openAsTheReferenceHostDoes(plugin, parent);
    EXPECT_EQ(parent.children().size(), 1u);
    turn(60);

    // Quit with the editor open: stop_processing, deactivate, gui.destroy, destroy.
    plugin.record()->stop_processing(plugin.record());
    plugin.deactivate();
    gui.destroy(plugin.record());
    EXPECT_TRUE(parent.children().empty());
    EXPECT_TRUE(host.timers.empty());
    EXPECT_TRUE(host.fds.empty());
}

// Inactive, a request for a flush is answered by params.flush on the main
// thread at once. Two instances' editors at once (Lumpet and Lumpet Key,
// whose editor is the same), each drag reaching only its own host; an
// instance destroyed with its editor open takes the window.
TEST_F(ClapView, InactiveFlushTwoInstancesAndDestroyWhileOpen)
{
    GuiHost firstHost, secondHost;
    auto first = std::make_unique<claphost::Plugin>(false, 44100.0, claphost::kLumpetId, firstHost.host());
    claphost::Plugin second(false, 44100.0, claphost::kLumpetKeyId, secondHost.host());
    firstHost.plugin = first->record();
    secondHost.plugin = second.record();
    testhost::HostWindow firstParent(700, 400), secondParent(700, 400);
    openAsTheReferenceHostDoes(*first, firstParent);
    openAsTheReferenceHostDoes(second, secondParent);
    ASSERT_EQ(firstParent.children().size(), 1u);
    ASSERT_EQ(secondParent.children().size(), 1u);
    auto turn = [&](int ms) {
        firstHost.loop.runFor(ms / 2);
        secondHost.loop.runFor(ms / 2);
        for (GuiHost* host : {&firstHost, &secondHost}) {
            while (host->flushRequests > 0) {
                host->flushRequests = 0;
                const claphost::EventList none;
                auto params = static_cast<const clap_plugin_params*>(
                    host->plugin->get_extension(host->plugin, CLAP_EXT_PARAMS));
                params->flush(host->plugin, none.list(), &host->output);
            }
        }
    };
    turn(80);

    const KnobCentre knob = knobCentre(kMoveFrq);
    secondParent.drag(secondParent.children()[0], knob.x, knob.y, 0, -30, 6, [&] { turn(20); });
    turn(60);
    EXPECT_TRUE(firstHost.sent.empty());
    const double reached = referenceDrag(kMoveFrq, -30);
    const double last = checkGesture(secondHost.sent, kMoveFrq, kParameterTable[kMoveFrq].defaultValue, reached);
    EXPECT_NEAR(last, reached, 1e-6);
    EXPECT_EQ(second.value(kMoveFrq), last);

    first.reset();  // destroy with the editor open and shown
    EXPECT_TRUE(firstParent.children().empty());
    EXPECT_TRUE(firstHost.timers.empty());
    EXPECT_TRUE(firstHost.fds.empty());
    turn(60);  // the other editor ticks on
    EXPECT_EQ(secondParent.children().size(), 1u);
    guiOf(second).destroy(second.record());
}

}  // namespace
