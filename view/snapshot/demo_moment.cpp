/*
 * Replays the demo through the engine from its first frame and shows the result in an editor. The
 * engine run finishes before the editor is touched; then the editor gets the parameter values, the
 * collected meter points in order, and one render. The audio output is discarded.
 */
#include "view/snapshot/demo_moment.h"

#include <cstring>
#include <vector>

#include "engine/engine.h"
#include "render/demo_signal.h"

namespace {

constexpr std::int32_t kBlock = 512;  // lumpet-render's block

// context must be the vector that showDemoMoment puts in its MeterSink.
void collect(void* context, const MeterPoint& point)
{
    static_cast<std::vector<MeterPoint>*>(context)->push_back(point);
}

// Starts from the defaults and overrides by name; a setting whose name is not in the table is
// ignored.
ParameterValues demoValues()
{
    ParameterValues values = defaultParameterValues();
    for (const DemoSetting& setting : lumpetDemoSettings()) {
        for (const ParameterInfo& info : kParameterTable) {
            if (std::strcmp(info.name, setting.name) == 0) {
                values.*info.field = setting.value;
            }
        }
    }
    return values;
}

}  // namespace

void showDemoMoment(Editor& editor, double seconds)
{
    std::vector<float> left, right;
    synthesiseDemo(left, right);
    const ParameterValues values = demoValues();
    const float rate = static_cast<float>(kDemoRate);
    // Capped at the input's length, so a later moment shows the demo's end. seconds must not be
    // negative.
    std::size_t end = static_cast<std::size_t>(seconds * kDemoRate);
    end = end < left.size() ? end : left.size();

    std::vector<MeterPoint> points;
    points.reserve(end / kMeterFrames + 2);
    const MeterSink sink{collect, &points};
    // Lives outside the loop because each block continues from the state the last one left.
    EngineState state = initialEngineState(1u, 2u);
    std::vector<float> outLeft(kBlock), outRight(kBlock);
    for (std::size_t at = 0; at < end; at += kBlock) {
        // The last block may be short: an end of 1200 runs as 512, 512 and 176 frames.
        const auto frames = static_cast<std::int32_t>(end - at < kBlock ? end - at : kBlock);
        const float* in[2] = {left.data() + at, right.data() + at};
        float* out[2] = {outLeft.data(), outRight.data()};
        processBlock(state, values, rate, in, out, frames, nullptr, &sink);
    }

    for (const ParameterInfo& info : kParameterTable) {
        editor.hostValue(info.index, values.*info.field);
    }
    for (const MeterPoint& point : points) {
        editor.meter(point);
    }
    editor.render();
}
