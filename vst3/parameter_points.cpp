/*
 * Turns a block's parameter queues into one stream of changes in offset order, using a fixed
 * array. gather() fills and sorts the array through walk(); next() empties it, then resumes walk()
 * at the cursor where the array ran full. The host's queues are thus still read after gather()
 * returns and must stay valid until the last next().
 */
#include "vst3/parameter_points.h"

#include <algorithm>

#include "params/parameters.h"

template <class Take>
void ParameterPoints::walk(std::int32_t& queue, std::int32_t& point, Take&& take)
{
    if (source == nullptr) {
        return;
    }
    const std::int32_t queues = source->getParameterCount();
    // The point goes back to 0 only on moving to another queue, so a resumed walk starts at the
    // saved point.
    for (; queue < queues; ++queue, point = 0) {
        vst3::IParamValueQueue* data = source->getParameterData(queue);
        if (data == nullptr) {
            continue;
        }
        const vst3::ParamID id = data->getParameterId();
        if (id >= static_cast<vst3::ParamID>(kNumParameters)) {
            continue;
        }
        const std::int32_t points = data->getPointCount();
        for (; point < points; ++point) {
            std::int32_t offset = 0;
            double value = 0.0;
            if (data->getPoint(point, offset, value) != vst3::kResultOk) {
                continue;
            }
            // The sign is tested before the cast: -1 as unsigned would be 4294967295 and land at
            // the block's end instead of its start.
            const std::uint32_t clamped =
                offset < 0 ? 0u : std::min(static_cast<std::uint32_t>(offset), blockFrames);
            // Returning here skips ++point, so the refused point is offered again by the next
            // walk.
            if (!take(clamped, id, value)) {
                return;
            }
        }
    }
}

void ParameterPoints::gather(vst3::IParameterChanges* changes, std::uint32_t frames)
{
    source = changes;
    blockFrames = frames;
    count = 0;
    taken = 0;
    restQueue = 0;
    restPoint = 0;
    walk(restQueue, restPoint, [&](std::uint32_t offset, std::uint32_t id, double value) {
        if (count == kCapacity) {
            return false;  // the cursor stays on this point: the first of the rest
        }
        points[count] = Point{offset, static_cast<std::uint32_t>(count), id, value};
        ++count;
        return true;
    });
    // std::sort allocates nothing; the order field makes it keep equal offsets in order.
    std::sort(points, points + count, [](const Point& a, const Point& b) {
        return a.offset != b.offset ? a.offset < b.offset : a.order < b.order;
    });
}

bool ParameterPoints::next(ParameterChange& change)
{
    if (taken < count) {
        const Point& p = points[taken++];
        change = ParameterChange{p.offset, p.id, p.value};
        return true;
    }
    bool found = false;
    walk(restQueue, restPoint, [&](std::uint32_t /*offset*/, std::uint32_t id, double value) {
        if (found) {
            return false;  // the cursor stays here for the next call
        }
        // No gathered offset exceeds blockFrames, so the stream never steps back. Of 4097 points,
        // the last one read comes out here.
        change = ParameterChange{blockFrames, id, value};
        found = true;
        return true;
    });
    return found;
}
