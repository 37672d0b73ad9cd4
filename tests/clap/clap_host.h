// A small CLAP host for tests: loads the built Lumpet.clap with the system's
// loader and speaks to it only through clap_entry and the records it leads
// to, as a host does.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "clap/interface/extensions.h"
#include "clap/interface/plugin.h"
#include "clap/interface/process.h"
#include "params/parameters.h"
#include "tests/support/plugin_host.h"

namespace claphost {

// The file's two plug-ins.
constexpr const char* kLumpetId = "com.hollowmere.lumpet";
constexpr const char* kLumpetKeyId = "com.hollowmere.lumpet-key";

// The file under test: $LUMPET_CLAP, else the one this test was built beside.
const std::string& clapPath();

// The file's entry record, loaded once per process and initialised once.
const clap_plugin_entry& entry();
const clap_plugin_factory& factory();

// How often the plug-in called the host record's functions, all together.
int& hostCalls();
const clap_host* host();

// A parameter change at an absolute frame of a render.
struct Change {
    std::uint32_t frame;
    std::uint32_t id;
    double value;
};

// Whether block number n runs on the 64-bit path.
using WidthOf = std::function<bool(std::size_t)>;

// An input event list of raw events, each copied in as given.
class EventList {
public:
    EventList() = default;
    EventList(const EventList&) = delete;  // the list's context is the object itself
    EventList& operator=(const EventList&) = delete;
    void add(const void* event, std::size_t size);
    // A parameter-value event; `size` other than the record's makes a short or long one.
    void addParameter(std::uint32_t time, std::uint32_t id, double value,
                      std::uint32_t size = sizeof(clap_event_param_value));
    // An event of another space or type, `size` bytes long, its body filled with 0xff.
    void addOther(std::uint32_t time, std::uint16_t space, std::uint16_t type, std::uint32_t size);
    const clap_input_events* list() const { return &list_; }
    std::size_t size() const { return events_.size(); }

private:
    static std::uint32_t count(const clap_input_events* list);
    static const clap_event_header* get(const clap_input_events* list, std::uint32_t index);
    std::vector<std::vector<std::uint64_t>> events_;  // 8-byte aligned storage
    clap_input_events list_{this, count, get};
};

// An output list that takes nothing and counts what was pushed.
struct OutputEvents {
    int pushed = 0;
    clap_output_events list{this, tryPush};
    static bool tryPush(const clap_output_events* list, const clap_event_header* event);
};

// One instance of plug-in `id`: created and initialised; activated (and
// processing started) unless told otherwise; destroyed when the object goes.
class Plugin {
public:
    // `withHost`, when given, replaces the tests' host record (host()).
    explicit Plugin(bool activated = true, double rate = 44100.0, const char* id = kLumpetId,
                    const clap_host* withHost = nullptr);
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    const clap_plugin* record() const { return plugin_; }
    const clap_plugin_params& params() const { return *params_; }
    const clap_plugin_state& state() const { return *state_; }
    const clap_plugin_audio_ports& ports() const { return *ports_; }

    bool activate(double rate = 44100.0);
    void deactivate();

    // One call on the named path; the channels are the ports' first two.
    std::int32_t process(float* const in[2], float* const out[2], std::uint32_t frames,
                         const EventList& events = {});
    std::int32_t process(double* const in[2], double* const out[2], std::uint32_t frames,
                         const EventList& events = {});
    std::int32_t process(const clap_process& call) { return plugin_->process(plugin_, &call); }
    // One call with a second input port, `key` (Lumpet Key's), unless it is null.
    std::int32_t processKeyed(float* const in[2], float* const out[2], std::uint32_t frames,
                              const clap_audio_buffer* key, const EventList& events = {});
    std::int32_t processKeyed(double* const in[2], double* const out[2], std::uint32_t frames,
                              const clap_audio_buffer* key, const EventList& events = {});
    void flush(const EventList& events);

    double value(std::uint32_t id);
    void set(const ParameterValues& values);  // by flush
    std::string text(std::uint32_t id, double value);

    // The state through streams that move at most `step` bytes a call.
    std::vector<unsigned char> save(std::size_t step = 1000);
    bool load(const std::vector<unsigned char>& bytes, std::size_t step = 1000);

    // The input through the plug-in in blocks of `block` frames, with the
    // changes as events at their frames: each block on the 64-bit path when
    // `wide(block index)`, else on the 32-bit path; in place when asked.
    testhost::Stereo<double> render(const testhost::Stereo<float>& input, std::size_t block,
                                    const std::vector<Change>& changes, const WidthOf& wide,
                                    bool inPlace = false);

private:
    const clap_plugin* plugin_ = nullptr;
    const clap_plugin_params* params_ = nullptr;
    const clap_plugin_state* state_ = nullptr;
    const clap_plugin_audio_ports* ports_ = nullptr;
    bool active_ = false;
};

// The sequence number of the instance's left seed (the right one is the
// next): the one with which the reference model gives the instance's output
// bit for bit. The instance is reset afterwards.
std::uint64_t seedNumber(Plugin& plugin);

// The same render, run as a VST2 host that cuts its blocks at the changes:
// through the VST2 edition, and through the reference model with the seeds
// numbered k and k + 1. A change's value is clamped to 0..1 (a NaN keeps
// the value) before a VST2 setParameter, as the CLAP edition stores it.
testhost::Stereo<double> vst2Render(testhost::Effect& effect, const testhost::Stereo<float>& input,
                                    std::size_t block, const std::vector<Change>& changes,
                                    const WidthOf& wide);
testhost::Stereo<double> modelRender(std::uint64_t k, const ParameterValues& values, float rate,
                                     const testhost::Stereo<float>& input, std::size_t block,
                                     const std::vector<Change>& changes, const WidthOf& wide);

inline bool allWide(std::size_t) { return true; }
inline bool allNarrow(std::size_t) { return false; }

// Float units of the largest difference, at the sample.
double largestDifference(const testhost::Stereo<double>& a, const testhost::Stereo<double>& b);
bool sameBits(const testhost::Stereo<double>& a, const testhost::Stereo<double>& b);

// Music that never falls below the engine's quiet threshold, so that the
// noise seeds reach only the dither, not the filter.
testhost::Stereo<float> loud(std::size_t frames, std::uint32_t seed);

}  // namespace claphost
