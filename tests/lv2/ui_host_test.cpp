// The UI module as an LV2 host loads it, in a real X server of its own: the
// module from the bundle by dlopen, its descriptor by index, and the
// features jalv and Ardour hand over (the parent window, the idle interface,
// ui:resize, ui:touch, the URID map, the options with the scale). A drag made
// by XTest reaches the host as port writes inside a touch, the same edits a
// windowless editor makes of the same events; the host's values and the
// meter outputs given to port_event are drawn.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "lv2/ports.h"
#include "tests/support/view_reference.h"
#include "tests/view/recording_host.h"
#include "tests/view/x11_fixture.h"
#include "view/layout.h"
#include "view/view.h"

namespace {

LV2UI_DescriptorFunction uiEntry()
{
    static void* const library = dlopen(LUMPET_LV2_UI_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    void* entry = library != nullptr ? dlsym(library, "lv2ui_descriptor") : nullptr;
    EXPECT_NE(entry, nullptr) << LUMPET_LV2_UI_LIBRARY << ": " << (library == nullptr ? dlerror() : "");
    return reinterpret_cast<LV2UI_DescriptorFunction>(entry);
}

// The UI's descriptor for a plug-in of the table, as a host finds it by URI.
const LV2UI_Descriptor* uiDescriptorFor(const Lv2Plugin& plugin)
{
    const LV2UI_DescriptorFunction entry = uiEntry();
    for (std::uint32_t i = 0; entry != nullptr && entry(i) != nullptr; ++i) {
        if (std::strcmp(entry(i)->URI, plugin.ui) == 0) {
            return entry(i);
        }
    }
    ADD_FAILURE() << "the module has no UI " << plugin.ui;
    return nullptr;
}

// One UI as a host holds it: what it offered, and every call the UI made.
class UiHost {
public:
    struct Options {
        float scale = 0.0f;  // 0: the host gives no ui:scaleFactor
        bool touch = true;   // jalv offers no ui:touch, Ardour does
        bool parent = true;
    };

    UiHost(X11Host& x, const Lv2Plugin& plugin, Options options) : plugin_(plugin)
    {
        descriptor = uiDescriptorFor(plugin);
        if (descriptor == nullptr) {
            return;
        }
        parent = x.makeParent();
        // Room for the view at 200 %: the screen from the parent's corner on.
        XResizeWindow(x.display(), parent, 1280 - X11Host::kParentX, 800 - X11Host::kParentY);
        x.sync();
        map_ = {this, [](LV2_URID_Map_Handle h, const char* uri) {
                    auto& ids = static_cast<UiHost*>(h)->ids_;
                    return ids.emplace(uri, static_cast<LV2_URID>(ids.size() + 1)).first->second;
                }};
        scale_ = options.scale;
        options_[0] = {LV2_OPTIONS_INSTANCE, 0, map_.map(this, LV2_UI__scaleFactor), sizeof(float),
                       map_.map(this, LV2_ATOM__Float), &scale_};
        options_[1] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
        resize_ = {this, [](LV2UI_Feature_Handle h, int width, int height) {
                       static_cast<UiHost*>(h)->resizes.push_back({width, height});
                       return 0;
                   }};
        touch_ = {this, [](LV2UI_Feature_Handle h, std::uint32_t port, bool grabbed) {
                      static_cast<UiHost*>(h)->record(grabbed ? 'b' : 'e', port, 0.0f);
                  }};
        parentFeature_ = {LV2_UI__parent, reinterpret_cast<void*>(parent)};
        const LV2_Feature idleFeature = {LV2_UI__idleInterface, nullptr};
        const LV2_Feature mapFeature = {LV2_URID__map, &map_};
        const LV2_Feature optionsFeature = {LV2_OPTIONS__options, options_};
        const LV2_Feature resizeFeature = {LV2_UI__resize, &resize_};
        const LV2_Feature touchFeature = {LV2_UI__touch, &touch_};
        std::vector<const LV2_Feature*> features = {&idleFeature, &mapFeature, &resizeFeature};
        if (options.parent) {
            features.push_back(&parentFeature_);
        }
        if (options.touch) {
            features.push_back(&touchFeature);
        }
        if (options.scale > 0.0f) {
            features.push_back(&optionsFeature);
        }
        features.push_back(nullptr);
        LV2UI_Widget widget = nullptr;
        handle = descriptor->instantiate(
            descriptor, plugin.uri, LUMPET_LV2_BUNDLE,
            [](LV2UI_Controller c, std::uint32_t port, std::uint32_t size, std::uint32_t protocol,
               const void* buffer) {
                auto& host = *static_cast<UiHost*>(c);
                float value = -1.0f;
                if (protocol != 0 || size != sizeof value) {
                    ADD_FAILURE() << "a write of " << size << " bytes in protocol " << protocol;
                    return;
                }
                std::memcpy(&value, buffer, sizeof value);
                host.record('p', port, value);
            },
            this, &widget, features.data());
        window = reinterpret_cast<Window>(widget);
        idle_ = static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
    }

    ~UiHost()
    {
        if (handle != nullptr) {
            descriptor->cleanup(handle);
        }
    }

    void idle()
    {
        ASSERT_NE(idle_, nullptr);
        EXPECT_EQ(idle_->idle(handle), 0);
    }

    // A new scale from the host, through the UI's options interface.
    void setScale(float scale)
    {
        const auto* options =
            static_cast<const LV2_Options_Interface*>(descriptor->extension_data(LV2_OPTIONS__interface));
        ASSERT_NE(options, nullptr);
        scale_ = scale;
        EXPECT_EQ(options->set(handle, options_), static_cast<std::uint32_t>(LV2_OPTIONS_SUCCESS));
    }

    void portEvent(std::uint32_t port, float value)
    {
        descriptor->port_event(handle, port, sizeof value, 0, &value);
    }

    void record(char kind, std::uint32_t port, float value)
    {
        // A control's port is its parameter's index after the audio ports.
        if (port >= plugin_.numPorts || plugin_.ports[port].role != PortRole::Control) {
            ADD_FAILURE() << kind << " for port " << port << ", which is no control";
            return;
        }
        calls.push_back({kind, static_cast<int>(plugin_.ports[port].slot), value});
        EXPECT_EQ(port, controlPort(static_cast<ParameterIndex>(plugin_.ports[port].slot)));
    }

    const LV2UI_Descriptor* descriptor = nullptr;
    LV2UI_Handle handle = nullptr;
    Window parent = 0;
    Window window = 0;
    std::vector<Call> calls;  // touches as 'b' and 'e', writes as 'p', by parameter
    std::vector<Size> resizes;

private:
    const Lv2Plugin& plugin_;
    std::map<std::string, LV2_URID> ids_;
    LV2_URID_Map map_{};
    float scale_ = 0.0f;
    LV2_Options_Option options_[2] = {};
    LV2UI_Resize resize_{};
    LV2UI_Touch touch_{};
    LV2_Feature parentFeature_{};
    const LV2UI_Idle_Interface* idle_ = nullptr;
};

class LumpetUi : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(X11Host::errors, 0); }
    X11Host x;
};

}  // namespace

// Each plug-in's UI opens as a child of the host's window at the view's size
// for the host's scale (the system's when it gives none), two at once, and refuses
// a host with no parent window or another plug-in.
TEST_F(LumpetUi, OpensInTheHostsWindowAtTheHostsScale)
{
    for (const Lv2Plugin& plugin : kLv2Plugins) {
        SCOPED_TRACE(plugin.uri);
        UiHost plain(x, plugin, {});
        UiHost doubled(x, plugin, {2.0f});
        for (UiHost* host : {&plain, &doubled}) {
            ASSERT_NE(host->handle, nullptr);
            ASSERT_NE(host->window, 0u);
            EXPECT_EQ(x.parentOf(host->window), host->parent);
            const Size want = LumpetView::sizeAt(host == &plain ? systemScaleOfThisRun() : 2.0);
            const Size got = x.sizeOf(host->window);
            EXPECT_EQ(got.width, want.width);
            EXPECT_EQ(got.height, want.height);
            host->idle();
            EXPECT_TRUE(x.viewable(host->window));
            EXPECT_TRUE(host->resizes.empty()) << "a resize asked for in instantiate races the first expose";
        }
        EXPECT_EQ(UiHost(x, plugin, {0.0f, true, false}).handle, nullptr) << "opened with no parent";

        // The host's scale changed while open: the window takes the new size and asks the host for it.
        plain.setScale(2.0f);
        plain.idle();
        const Size twice = LumpetView::sizeAt(2.0);
        EXPECT_EQ(x.sizeOf(plain.window).width, twice.width);
        EXPECT_EQ(x.sizeOf(plain.window).height, twice.height);
        ASSERT_EQ(plain.resizes.size(), 1u);
        EXPECT_EQ(plain.resizes[0].width, twice.width);
        EXPECT_EQ(plain.resizes[0].height, twice.height);
    }
    const LV2UI_Descriptor* lumpetUi = uiDescriptorFor(kLumpetLv2);
    ASSERT_NE(lumpetUi, nullptr);
    const Window parent = x.makeParent();
    const LV2_Feature parentFeature = {LV2_UI__parent, reinterpret_cast<void*>(parent)};
    const LV2_Feature* const features[] = {&parentFeature, nullptr};
    LV2UI_Widget widget = nullptr;
    EXPECT_EQ(lumpetUi->instantiate(lumpetUi, kLumpetKeyLv2.uri, LUMPET_LV2_BUNDLE,
                                    [](LV2UI_Controller, std::uint32_t, std::uint32_t, std::uint32_t,
                                       const void*) {},
                                    nullptr, &widget, features),
              nullptr)
        << "Lumpet's UI opened for Lumpet Key";
    EXPECT_EQ(lumpetUi->extension_data("http://lv2plug.in/ns/ext/instance-access"), nullptr);
}

// A drag on a knob, at 100 % and at 200 %, with and without ui:touch: the
// writes go to that knob's control port with the values a windowless editor
// makes of the same events, inside one touch when the host offers it.
TEST_F(LumpetUi, ADragWritesItsControlsPortInsideATouch)
{
    const struct {
        ParameterIndex parameter;
        double scale;
        bool touch;
        int dy;  // pixels at 100 %; up raises the value
    } cases[] = {
        {kMoveFrq, 1.0, true, -30},
        {kBaseFrq, 1.0, true, 30},
        {kRelease, 2.0, true, -30},
        {kAttack, 1.0, false, -20},
    };
    std::uint32_t time = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(kParameterTable[c.parameter].symbol);
        SCOPED_TRACE(c.scale);
        UiHost host(x, kLumpetKeyLv2, {static_cast<float>(c.scale), c.touch});
        ASSERT_NE(host.handle, nullptr);
        RecordingHost referenceEdits;
        Editor reference(referenceEdits, c.scale);
        host.idle();

        const KnobLayout& knob = layoutAt(c.scale).knobs[c.parameter];
        const int px = knob.centreX, py = knob.centreY;
        time += 5000;
        std::this_thread::sleep_for(std::chrono::milliseconds(600));  // no double click with the last
        x.moveTo(px, py);
        reference.pointer({PointerKind::move, px, py, 0, false, time});
        x.button(1, true);
        reference.pointer({PointerKind::press, px, py, 0, false, time + 10});
        host.idle();
        const int dy = static_cast<int>(c.dy * c.scale);
        for (int step = 1; step <= 5; ++step) {
            x.moveTo(px, py + dy * step / 5);
            reference.pointer({PointerKind::move, px, py + dy * step / 5, 0, false, time + 10 + step});
            host.idle();
        }
        x.button(1, false);
        reference.pointer({PointerKind::release, px, py + dy, 0, false, time + 20});
        ASSERT_TRUE(X11Host::waitFor([&] { host.idle(); },
                                     [&] { return !host.calls.empty() && host.calls.back().kind == (c.touch ? 'e' : 'p'); }))
            << "the drag reached the host as " << ::testing::PrintToString(host.calls);
        std::vector<Call> want;
        for (const Call& call : referenceEdits.calls) {
            if (c.touch || call.kind == 'p') {
                want.push_back(call);
            }
        }
        ASSERT_TRUE(hasPerform(want));
        EXPECT_EQ(host.calls, want);
        const float last = host.calls.back().kind == 'p' ? host.calls.back().value
                                                          : host.calls[host.calls.size() - 2].value;
        const float from = kParameterTable[c.parameter].defaultValue;
        EXPECT_TRUE(c.dy < 0 ? last > from : last < from) << from << " to " << last;
    }
}

// What the host hands port_event shows at the next tick: a control's value
// as a windowless editor draws it, a meter output's as a moving trace; a
// value in another protocol, or for a port past the end, changes nothing.
TEST_F(LumpetUi, PortEventsAreDrawnAtTheNextTick)
{
    UiHost host(x, kLumpetLv2, {});
    ASSERT_NE(host.handle, nullptr);
    RecordingHost referenceEdits;
    Editor reference(referenceEdits, 1.0);
    const Size size = LumpetView::sizeAt(1.0);
    const auto shows = [&](const std::vector<std::uint32_t>& want) {
        return X11Host::waitFor([&] { host.idle(); }, [&] { return x.pixels(host.window, size) == want; });
    };
    ASSERT_TRUE(shows(editorPixels(reference)));

    host.portEvent(controlPort(kBaseRes), 0.8f);
    host.portEvent(controlPort(kMoveFrq), 7.0f);  // clamped, as the plug-in takes it
    const double notAFloat = 0.1;
    host.descriptor->port_event(host.handle, controlPort(kAttack), sizeof notAFloat, 0, &notAFloat);
    host.portEvent(kLumpetLv2.numPorts, 0.3f);
    reference.hostValue(kBaseRes, 0.8f);
    reference.hostValue(kMoveFrq, 1.0f);
    EXPECT_TRUE(shows(editorPixels(reference))) << "the host's values are not what the window shows";

    const std::vector<std::uint32_t> resting = x.pixels(host.window, size);
    const std::uint32_t first = firstMeterPort(kLumpetLv2);
    for (int tick = 0; tick < 40; ++tick) {
        const float envelope = 0.02f * static_cast<float>(tick % 20);
        const float values[] = {envelope, envelope, 0.2f + envelope, 0.2f + envelope, 0.5f, 0.5f, 48000.0f};
        for (std::uint32_t i = 0; i < kNumMeterPorts; ++i) {
            host.portEvent(first + i, values[i]);
        }
        host.idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    EXPECT_NE(x.pixels(host.window, size), resting) << "the meter outputs moved nothing";
    EXPECT_TRUE(host.calls.empty()) << "values from the host were written back";
}
