// The host's records the CLAP harness hands the plug-in: input event lists
// of any content, an output list that takes nothing, and state streams,
// each behaving as the fuzz input says.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "clap/interface/extensions.h"
#include "clap/interface/process.h"
#include "fuzz/session.h"

namespace fuzzclap {

// An input event list: each event in an allocation of exactly its size, so
// that a read past the size is a sanitizer report. The list may claim fewer
// events than it holds, or more (get then answers null).
class Events {
public:
    void pick(FuzzInput& in, std::uint32_t frames)
    {
        events_.clear();
        const std::uint8_t many = in.byte();
        const std::size_t count = many < 224 ? many % 6 : in.u16() % 600;
        std::uint32_t time = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const std::uint8_t kind = in.byte();
            const std::uint8_t sizePick = in.byte();
            const std::uint32_t size = sizePick < 200 ? sizeof(clap_event_param_value)
                                       : sizePick < 228 ? sizeof(clap_event_header) + sizePick % 40
                                                        : sizeof(clap_event_param_value) + sizePick % 64;
            const std::uint8_t timePick = in.byte();
            time = timePick < 160 ? time + in.u16() % (frames / 4 + 1)  // in order, as hosts send them
                   : timePick < 240 ? in.u16() % (frames + 2) : in.u32();
            clap_event_param_value event{};
            event.header = {size, time, kind < 224 ? CLAP_CORE_EVENT_SPACE_ID : static_cast<std::uint16_t>(in.u16()),
                            static_cast<std::uint16_t>(kind < 200 ? CLAP_EVENT_PARAM_VALUE : kind % 16),
                            in.byte() % 4u};
            event.param_id = in.byte() < 224 ? in.byte() % 9 : in.u32();
            event.cookie = in.byte() % 2 == 0 ? nullptr : &event;
            event.note_id = event.port_index = event.channel = event.key = -1;
            event.value = in.anyDouble();
            std::vector<unsigned char> bytes(size);
            std::memcpy(bytes.data(), &event, std::min<std::size_t>(size, sizeof event));
            events_.push_back(std::move(bytes));
        }
        const std::uint8_t claimPick = in.byte();
        claimed_ = claimPick < 240 ? static_cast<std::uint32_t>(events_.size()) : claimPick % 16;
    }
    const clap_input_events* list() const { return &list_; }

private:
    static std::uint32_t size(const clap_input_events* list)
    {
        return static_cast<const Events*>(list->ctx)->claimed_;
    }
    static const clap_event_header* get(const clap_input_events* list, std::uint32_t index)
    {
        const auto& events = static_cast<const Events*>(list->ctx)->events_;
        return index < events.size() ? reinterpret_cast<const clap_event_header*>(events[index].data()) : nullptr;
    }
    std::vector<std::vector<unsigned char>> events_;
    std::uint32_t claimed_ = 0;
    clap_input_events list_{this, size, get};
};

// Lumpet sends no events: a push is a fault.
inline bool refusePush(const clap_output_events*, const clap_event_header*)
{
    fail("an output event from a plug-in that sends none");
}
inline const clap_output_events kOutput{nullptr, refusePush};

// Both directions of a host's stream as the plan says (a fair one by
// default); the end of the bytes is the end of the stream.
struct Stream {
    explicit Stream(StreamPlan plan = {}) : bytes(std::move(plan.bytes)), perCall(plan.perCall), failAt(plan.failAt) {}
    std::vector<unsigned char> bytes;
    std::size_t position = 0;
    std::uint64_t perCall;
    std::size_t failAt;
    clap_istream reader{this, read};
    clap_ostream writer{this, write};

    static std::int64_t read(const clap_istream* stream, void* buffer, std::uint64_t size)
    {
        auto& s = *static_cast<Stream*>(stream->ctx);
        if (s.position >= s.failAt) {
            return -1;
        }
        const std::size_t n = std::min<std::uint64_t>(
            {size, s.perCall, s.bytes.size() - std::min(s.position, s.bytes.size()), s.failAt - s.position});
        if (n > 0) {  // an empty stream's data() may be null, which memcpy must not get
            std::memcpy(buffer, s.bytes.data() + s.position, n);
        }
        s.position += n;
        return static_cast<std::int64_t>(n);
    }
    static std::int64_t write(const clap_ostream* stream, const void* buffer, std::uint64_t size)
    {
        auto& s = *static_cast<Stream*>(stream->ctx);
        if (s.position >= s.failAt) {
            return -1;
        }
        const std::size_t n = std::min<std::uint64_t>({size, s.perCall, s.failAt - s.position});
        s.bytes.insert(s.bytes.end(), static_cast<const unsigned char*>(buffer),
                       static_cast<const unsigned char*>(buffer) + n);
        s.position += n;
        return static_cast<std::int64_t>(n);
    }
};

}  // namespace fuzzclap
