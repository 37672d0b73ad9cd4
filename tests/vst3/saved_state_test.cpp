// The saved state is what the host set last, whichever way the value came:
// through the controller (setParamNormalized), a process call's queue, or a
// loaded state, with no process call between the setting and the save.
// Saved, it loads into a fresh instance as a host loads a state (component
// setState, then controller setComponentState) and gives those values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "params/chunk.h"
#include "tests/vst3/vst3_host.h"

namespace {

using namespace vst3host;

// NaN serves as the mark because it can't collide with a real value; it is unequal even to itself,
// so it has to be looked for with std::isnan and not with ==.
constexpr float kUnset = std::numeric_limits<float>::quiet_NaN();
using Values = float[kNumParameters];

// One way a host sets values; a NaN leaves that parameter alone.
struct Step {
    // Controller and Queue skip a NaN, but State passes the whole array on, so a State step needs
    // a value for every parameter, as c has.
    enum Way { Controller, Queue, State } way;
    // Borrowed: the array must outlive the step.
    const Values* values;
};

// A failed ASSERT leaves only this function, not the test that called it; the test is still marked
// as failed.
void apply(Plugin& plugin, const Step& step)
{
    const Values& values = *step.values;
    if (step.way == Step::State) {
        MemoryStream state;
        state.bytes = testhost::chunkBytes(values);
        ASSERT_EQ(plugin.component->setState(&state), vst3::kResultOk);
        // The component's read moved the position, and the controller has to read the same bytes
        // from the start.
        state.position = 0;
        ASSERT_EQ(plugin.controller->setComponentState(&state), vst3::kResultOk);
        return;
    }
    ParameterChanges changes;
    for (int id = 0; id < kNumParameters; ++id) {
        if (std::isnan(values[id])) {
            continue;
        }
        if (step.way == Step::Controller) {
            ASSERT_EQ(plugin.controller->setParamNormalized(id, values[id]), vst3::kResultOk);
        } else {
            // For 0.9 the queue holds 0.1 at frame 3, then 0.9 at frame 40; a plug-in that kept
            // the first point would save 0.1.
            changes.add(id, 3, 1.0 - values[id]);  // overtaken within the block
            changes.add(id, 40, values[id]);
        }
    }
    if (step.way == Step::Queue) {
        // 64 frames, so that both offsets lie inside the block. The same buffers serve as input
        // and output.
        std::vector<float> left(64, 0.25f), right(64, -0.25f);
        float* io[2] = {left.data(), right.data()};
        ASSERT_EQ(plugin.process(io, io, 64, &changes), vst3::kResultOk);
    }
}

}  // namespace

TEST(Vst3State, SavesWhatWasSetLastWhicheverWayItCame)
{
    const Values a = {0.11f, 0.22f, 0.33f, 0.44f, 0.55f, 0.66f, 0.77f};
    const Values b = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f};
    const Values c = {0.05f, 0.15f, 0.25f, 0.35f, 0.45f, 0.55f, 0.65f};
    const Values aLow = {0.11f, 0.22f, 0.33f, kUnset, kUnset, kUnset, kUnset};
    const Values bHigh = {kUnset, kUnset, kUnset, kUnset, 0.5f, 0.4f, 0.3f};
    using S = Step;
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"controller", {{S::Controller, &a}}},
        {"queue, then controller", {{S::Queue, &b}, {S::Controller, &a}}},
        {"controller, then queue", {{S::Controller, &a}, {S::Queue, &b}}},
        {"queue, then controller for some", {{S::Queue, &b}, {S::Controller, &aLow}}},
        {"controller, then queue for some", {{S::Controller, &a}, {S::Queue, &bHigh}}},
        {"state", {{S::State, &c}}},
        {"queue, state, controller for some", {{S::Queue, &b}, {S::State, &c}, {S::Controller, &aLow}}},
    };
    for (const auto& test : cases) {
        // Worked out without the plug-in: each parameter starts at its default and the last step
        // with a value for it wins. In the last case id 0 goes 0.9, 0.05, 0.11 and ends at 0.11;
        // id 3 goes 0.6, 0.35 and stays there, as aLow leaves it unset.
        Values expected;
        const ParameterValues defaults = defaultParameterValues();
        for (int id = 0; id < kNumParameters; ++id) {
            expected[id] = defaults.*kParameterTable[id].field;
            for (const Step& step : test.steps) {
                expected[id] = std::isnan((*step.values)[id]) ? expected[id] : (*step.values)[id];
            }
        }

        MemoryStream saved;
        {
            // The scope ends this instance before the fresh one is made, so only the saved bytes
            // pass between them.
            Plugin plugin;
            ASSERT_NE(plugin.component, nullptr);
            for (const Step& step : test.steps) {
                apply(plugin, step);
            }
            ASSERT_EQ(plugin.component->getState(&saved), vst3::kResultOk) << test.what;
        }
        EXPECT_EQ(saved.bytes, testhost::chunkBytes(expected)) << test.what;

        Plugin fresh;
        saved.position = 0;
        ASSERT_EQ(fresh.component->setState(&saved), vst3::kResultOk);
        saved.position = 0;
        ASSERT_EQ(fresh.controller->setComponentState(&saved), vst3::kResultOk);
        for (int id = 0; id < kNumParameters; ++id) {
            // Compared exactly, with no tolerance: the float must come back as the same number.
            EXPECT_EQ(fresh.controller->getParamNormalized(id), expected[id]) << test.what << ", id " << id;
        }
        MemoryStream again;
        ASSERT_EQ(fresh.component->getState(&again), vst3::kResultOk);
        EXPECT_EQ(again.bytes, saved.bytes) << test.what;
    }
}
