// The host's objects the VST3 harness hands the plug-in: a state stream, a
// block's parameter queues, a component handler, each behaving as the
// fuzz input says and checking that the plug-in gives back what it borrows.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "fuzz/session.h"
#include "vst3/interface/controller.h"
#include "vst3/interface/processor.h"

namespace fuzzvst3 {

using namespace vst3;

// A host object the plug-in may borrow during a call but must give back.
template <class Interface>
class Borrowed : public Interface {
public:
    std::uint32_t references = 1;  // the harness's own
    std::uint32_t LUMPET_VST3_CALL addRef() override { return ++references; }
    std::uint32_t LUMPET_VST3_CALL release() override
    {
        if (references == 1) {
            fail("a host object released more often than referenced");
        }
        return --references;
    }
};

// The host's stream, as the plan says (a fair one by default).
class Stream final : public Borrowed<IBStream> {
public:
    explicit Stream(StreamPlan plan = {}) : bytes(std::move(plan.bytes)), perCall(plan.perCall), failAt(plan.failAt) {}
    std::vector<unsigned char> bytes;
    std::size_t position = 0;
    std::size_t perCall;
    std::size_t failAt;

    tresult LUMPET_VST3_CALL queryInterface(const char* iid, void** object) override
    {
        const bool known = kFUnknownIid.matches(iid) || kIBStreamIid.matches(iid);
        *object = known ? this : nullptr;
        return known ? (addRef(), kResultOk) : kNoInterface;
    }
    tresult LUMPET_VST3_CALL read(void* buffer, std::int32_t count, std::int32_t* done) override
    {
        return move(count, done, [&](std::size_t n) {
            n = std::min(n, bytes.size() - std::min(position, bytes.size()));
            if (n > 0) {  // an empty stream's data() may be null, which memcpy must not get
                std::memcpy(buffer, bytes.data() + position, n);
            }
            return n;
        });
    }
    tresult LUMPET_VST3_CALL write(void* buffer, std::int32_t count, std::int32_t* done) override
    {
        return move(count, done, [&](std::size_t n) {
            bytes.resize(std::max(bytes.size(), position + n));
            std::memcpy(bytes.data() + position, buffer, n);
            return n;
        });
    }
    tresult LUMPET_VST3_CALL seek(std::int64_t to, std::int32_t mode, std::int64_t* result) override
    {
        const std::int64_t base = mode == 0 ? 0 : mode == 1 ? static_cast<std::int64_t>(position)
                                                            : static_cast<std::int64_t>(bytes.size());
        if (base + to < 0 || base + to > (1 << 20)) {
            return kInvalidArgument;
        }
        position = static_cast<std::size_t>(base + to);
        if (result != nullptr) {
            *result = static_cast<std::int64_t>(position);
        }
        return kResultOk;
    }
    tresult LUMPET_VST3_CALL tell(std::int64_t* at) override
    {
        if (at != nullptr) {
            *at = static_cast<std::int64_t>(position);
        }
        return kResultOk;
    }

private:
    template <class Move>
    tresult move(std::int32_t count, std::int32_t* done, Move&& bytesMoved)
    {
        if (count < 0 || position >= failAt) {
            return kInternalError;
        }
        std::size_t n = std::min<std::size_t>({static_cast<std::size_t>(count), perCall, failAt - position});
        n = n > 0 ? bytesMoved(n) : 0;
        position += n;
        if (done != nullptr) {
            *done = static_cast<std::int32_t>(n);
        }
        return kResultOk;
    }
};

// A parameter's queue whose points follow from a few fuzzed numbers, so that
// thousands of them cost the input a handful of bytes: the offsets step from
// `first` by `step`, the values cycle through `values`. It may claim more
// points than it serves (getPoint fails from `failFrom` on).
class Queue final : public IParamValueQueue {
public:
    ParamID id = 0;
    std::int32_t count = 0;
    std::int32_t failFrom = 0;
    std::int32_t first = 0;
    std::int32_t step = 0;
    double values[4] = {};

    tresult LUMPET_VST3_CALL queryInterface(const char* iid, void** object) override
    {
        const bool known = kFUnknownIid.matches(iid) || kIParamValueQueueIid.matches(iid);
        *object = known ? this : nullptr;
        return known ? kResultOk : kNoInterface;
    }
    std::uint32_t LUMPET_VST3_CALL addRef() override { return 1; }
    std::uint32_t LUMPET_VST3_CALL release() override { return 1; }
    ParamID LUMPET_VST3_CALL getParameterId() override { return id; }
    std::int32_t LUMPET_VST3_CALL getPointCount() override { return count; }
    tresult LUMPET_VST3_CALL getPoint(std::int32_t index, std::int32_t& offset, ParamValue& value) override
    {
        if (index < 0 || index >= count || index >= failFrom) {
            return kInvalidArgument;
        }
        offset = static_cast<std::int32_t>(static_cast<std::uint32_t>(first) +
                                           static_cast<std::uint32_t>(index) * static_cast<std::uint32_t>(step));
        value = values[index % 4];
        return kResultOk;
    }
    tresult LUMPET_VST3_CALL addPoint(std::int32_t, ParamValue, std::int32_t&) override
    {
        fail("a point added to a host's input queue");
    }
};

// A block's queues; `claimed` may exceed the queues held (the rest are null).
class Changes final : public IParameterChanges {
public:
    Queue queues[8];
    std::int32_t held = 0;
    std::int32_t claimed = 0;
    int added = 0;

    tresult LUMPET_VST3_CALL queryInterface(const char* iid, void** object) override
    {
        const bool known = kFUnknownIid.matches(iid) || kIParameterChangesIid.matches(iid);
        *object = known ? this : nullptr;
        return known ? kResultOk : kNoInterface;
    }
    std::uint32_t LUMPET_VST3_CALL addRef() override { return 1; }
    std::uint32_t LUMPET_VST3_CALL release() override { return 1; }
    std::int32_t LUMPET_VST3_CALL getParameterCount() override { return claimed; }
    IParamValueQueue* LUMPET_VST3_CALL getParameterData(std::int32_t index) override
    {
        return index >= 0 && index < held ? &queues[index] : nullptr;
    }
    IParamValueQueue* LUMPET_VST3_CALL addParameterData(const ParamID&, std::int32_t& index) override
    {
        ++added;  // the output changes: Lumpet reports nothing
        index = 0;
        return nullptr;
    }
};

class Handler final : public Borrowed<IComponentHandler> {
public:
    tresult LUMPET_VST3_CALL queryInterface(const char* iid, void** object) override
    {
        const bool known = kFUnknownIid.matches(iid) || kIComponentHandlerIid.matches(iid);
        *object = known ? this : nullptr;
        return known ? (addRef(), kResultOk) : kNoInterface;
    }
    tresult LUMPET_VST3_CALL beginEdit(ParamID) override { return kResultOk; }
    tresult LUMPET_VST3_CALL performEdit(ParamID, ParamValue) override { return kResultOk; }
    tresult LUMPET_VST3_CALL endEdit(ParamID) override { return kResultOk; }
    tresult LUMPET_VST3_CALL restartComponent(std::int32_t) override { return kResultOk; }
};

}  // namespace fuzzvst3
