#include "lv2/ui/descriptor.h"

#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

#include "lv2/ports.h"
#include "lv2/ui/meter_feed.h"
#include "view/view.h"

namespace {

// What the host offered in instantiate's features; each may be missing but
// the parent window.
struct HostFeatures {
    std::uintptr_t parent = 0;
    bool hasParent = false;
    const LV2UI_Resize* resize = nullptr;
    const LV2UI_Touch* touch = nullptr;
    const LV2_URID_Map* map = nullptr;
    const LV2_Options_Option* options = nullptr;
};

HostFeatures readFeatures(const LV2_Feature* const* features)
{
    HostFeatures found;
    for (; features != nullptr && *features != nullptr; ++features) {
        const LV2_Feature& f = **features;
        if (std::strcmp(f.URI, LV2_UI__parent) == 0) {
            found.parent = reinterpret_cast<std::uintptr_t>(f.data);
            found.hasParent = true;
        } else if (std::strcmp(f.URI, LV2_UI__resize) == 0) {
            found.resize = static_cast<const LV2UI_Resize*>(f.data);
        } else if (std::strcmp(f.URI, LV2_UI__touch) == 0) {
            found.touch = static_cast<const LV2UI_Touch*>(f.data);
        } else if (std::strcmp(f.URI, LV2_URID__map) == 0) {
            found.map = static_cast<const LV2_URID_Map*>(f.data);
        } else if (std::strcmp(f.URI, LV2_OPTIONS__options) == 0) {
            found.options = static_cast<const LV2_Options_Option*>(f.data);
        }
    }
    return found;
}

// The host's ui:scaleFactor among `options` (a list ended by a null key and
// value), or `otherwise` when it gives none or one that is no scale.
double scaleFactorOf(const LV2_Options_Option* options, const LV2_URID_Map* map, double otherwise)
{
    if (options == nullptr || map == nullptr) {
        return otherwise;
    }
    const LV2_URID key = map->map(map->handle, LV2_UI__scaleFactor);
    const LV2_URID floatType = map->map(map->handle, LV2_ATOM__Float);
    for (; options->key != 0 || options->value != nullptr; ++options) {
        if (options->key == key && options->type == floatType && options->size == sizeof(float) &&
            options->value != nullptr) {
            float scale = 0.0f;
            std::memcpy(&scale, options->value, sizeof scale);
            if (scale >= 0.5f && scale <= 8.0f) {  // NaN fails both
                return scale;
            }
        }
    }
    return otherwise;
}

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One open UI: the view in a child of the host's window, its edits sent as
// port writes (with ui:touch around a gesture where the host offers it),
// the host's values and the meter outputs fed to it from port_event.
// Every function runs on the host's UI thread.
class Ui final : public ViewHost {
public:
    Ui(const Lv2Plugin& plugin, const HostFeatures& host, LV2UI_Write_Function write,
       LV2UI_Controller controller, double scale)
        : plugin_(plugin), host_(host), write_(write), controller_(controller), view_(*this, scale)
    {
    }

    bool open() { return view_.open(host_.parent); }
    LV2UI_Widget widget() const { return reinterpret_cast<LV2UI_Widget>(view_.window()); }

    void portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer)
    {
        if (format != 0 || size != sizeof(float) || buffer == nullptr || port >= plugin_.numPorts) {
            return;  // only the float protocol is asked for
        }
        float value = 0.0f;
        std::memcpy(&value, buffer, sizeof value);
        const PortInfo& info = plugin_.ports[port];
        if (info.role == PortRole::Control) {
            const ParameterInfo& parameter = kParameterTable[info.slot];
            view_.hostValue(parameter.index, controlValue(parameter, value));
        } else if (info.role == PortRole::Meter) {
            meters_.portValue(info.slot, value);
        }
    }

    // The host's idle call (jalv: about 30 Hz): points from the meter
    // outputs, then the view's own tick (window events, drawing).
    int idle()
    {
        meters_.tick(steadySeconds(), [this](const MeterPoint& point) { view_.meter(point); });
        view_.tick();
        return 0;  // the view has no close button of its own
    }

    // A new scale from the host (the options interface): the view and the
    // window take the new size, and the host is asked for it.
    void setScale(double scale)
    {
        view_.setScale(scale);
        const Size size = view_.size();
        requestResize(size.width, size.height);
    }

    void beginEdit(ParameterIndex index) override { touch(index, true); }
    void performEdit(ParameterIndex index, float value) override
    {
        write_(controller_, controlPort(index), sizeof value, 0, &value);
    }
    void endEdit(ParameterIndex index) override { touch(index, false); }
    bool requestResize(int width, int height) override
    {
        return host_.resize != nullptr &&
               host_.resize->ui_resize(host_.resize->handle, width, height) == 0;
    }

    const HostFeatures& host() const { return host_; }

private:
    void touch(ParameterIndex index, bool grabbed)
    {
        if (host_.touch != nullptr) {
            host_.touch->touch(host_.touch->handle, controlPort(index), grabbed);
        }
    }

    const Lv2Plugin& plugin_;
    HostFeatures host_;
    LV2UI_Write_Function write_;
    LV2UI_Controller controller_;
    MeterFeed meters_;
    LumpetView view_;
};

// UI thread: closes the window and its display connection.
void cleanup(LV2UI_Handle handle)
{
    delete static_cast<Ui*>(handle);
}

// The plug-in whose UI a descriptor is, if the host's plug-in is that one.
const Lv2Plugin* pluginOf(const LV2UI_Descriptor* descriptor, const char* pluginUri)
{
    for (const Lv2Plugin& plugin : kLv2Plugins) {
        if (descriptor != nullptr && descriptor->URI != nullptr && pluginUri != nullptr &&
            std::strcmp(descriptor->URI, plugin.ui) == 0 && std::strcmp(pluginUri, plugin.uri) == 0) {
            return &plugin;
        }
    }
    return nullptr;
}

// UI thread: the view opened in the host's parent window, or null (no
// parent offered, no window made, another plug-in's URI).
LV2UI_Handle instantiate(const LV2UI_Descriptor* descriptor, const char* pluginUri,
                         const char* /*bundlePath*/, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features)
{
    const HostFeatures host = readFeatures(features);
    const Lv2Plugin* plugin = pluginOf(descriptor, pluginUri);
    if (plugin == nullptr || !host.hasParent || write == nullptr || widget == nullptr) {
        return nullptr;
    }
    // The module's own allocation (common/module_runtime.cpp): nothing throws.
    // The system's scale when the host gives none.
    const double scale = scaleFactorOf(host.options, host.map, LumpetView::systemScale());
    Ui* ui = new (std::nothrow) Ui(*plugin, host, write, controller, scale);
    if (ui == nullptr) {
        return nullptr;
    }
    if (!ui->open()) {
        delete ui;
        return nullptr;
    }
    // No ui_resize here: the host reads the child's size, and a resize inside
    // instantiate races the first expose in some hosts.
    *widget = ui->widget();
    return ui;
}

// UI thread: a control's value (any change the host made, or the echo of
// our own edit) or a meter output's latest value.
void portEvent(LV2UI_Handle handle, std::uint32_t port, std::uint32_t size, std::uint32_t format,
               const void* buffer)
{
    static_cast<Ui*>(handle)->portEvent(port, size, format, buffer);
}

// UI thread.
int idle(LV2UI_Handle handle)
{
    return static_cast<Ui*>(handle)->idle();
}

// UI thread: the host's options now; only ui:scaleFactor means anything.
std::uint32_t optionsGet(LV2_Handle /*handle*/, LV2_Options_Option* /*options*/)
{
    return LV2_OPTIONS_ERR_UNKNOWN;
}

std::uint32_t optionsSet(LV2_Handle handle, const LV2_Options_Option* options)
{
    Ui& ui = *static_cast<Ui*>(handle);
    const double scale = scaleFactorOf(options, ui.host().map, 0.0);
    if (scale > 0.0) {
        ui.setScale(scale);
    }
    return LV2_OPTIONS_SUCCESS;
}

constexpr LV2UI_Idle_Interface kIdle = {idle};
constexpr LV2_Options_Interface kOptions = {optionsGet, optionsSet};

// Discovery: the idle interface (the view's ticks) and the options
// interface (a new scale); no instance or data access to the plug-in.
const void* extensionData(const char* uri)
{
    if (std::strcmp(uri, LV2_UI__idleInterface) == 0) {
        return &kIdle;
    }
    if (std::strcmp(uri, LV2_OPTIONS__interface) == 0) {
        return &kOptions;
    }
    return nullptr;
}

template <std::size_t... I>
constexpr std::array<LV2UI_Descriptor, sizeof...(I)> descriptors(std::index_sequence<I...>)
{
    return {{{kLv2Plugins[I].ui, instantiate, cleanup, portEvent, extensionData}...}};
}
constexpr auto kDescriptors = descriptors(std::make_index_sequence<kNumLv2Plugins>());

}  // namespace

const LV2UI_Descriptor* lv2UiDescriptor(std::uint32_t index)
{
    return index < kNumLv2Plugins ? &kDescriptors[index] : nullptr;
}
