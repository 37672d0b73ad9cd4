// What a host of the view hears of the user's edits, and a point of the
// layout where a drag edits a parameter, found by asking a windowless editor
// (the layout is the editor's own, whichever editor the tree has).
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "view/editor.h"

struct Call {
    char kind;  // 'b'egin, 'p'erform, 'e'nd
    int index;
    float value;
    bool operator==(const Call& o) const { return kind == o.kind && index == o.index && value == o.value; }
};

inline std::ostream& operator<<(std::ostream& out, const Call& call)
{
    return out << call.kind << call.index << "=" << call.value;
}

struct RecordingHost final : ViewHost {
    std::vector<Call> calls;
    void beginEdit(ParameterIndex index) override { calls.push_back({'b', index, 0.0f}); }
    void performEdit(ParameterIndex index, float value) override { calls.push_back({'p', index, value}); }
    void endEdit(ParameterIndex index) override { calls.push_back({'e', index, 0.0f}); }
    bool requestResize(int, int) override { return false; }
};

inline bool hasPerform(const std::vector<Call>& calls)
{
    for (const Call& call : calls) {
        if (call.kind == 'p') {
            return true;
        }
    }
    return false;
}

// A point where pressing and dragging up by 20 pixels performs an edit.
inline bool findControl(int& x, int& y)
{
    RecordingHost probeHost;
    Editor probe(probeHost, 1.0);
    const Size size = probe.size();
    std::uint32_t time = 0;
    for (int py = 30; py < size.height; py += 10) {
        for (int px = 10; px < size.width; px += 10) {
            probeHost.calls.clear();
            time += 1000;
            probe.pointer({PointerKind::press, px, py, 0, false, time});
            probe.pointer({PointerKind::move, px, py - 20, 0, false, time + 10});
            probe.pointer({PointerKind::release, px, py - 20, 0, false, time + 20});
            if (hasPerform(probeHost.calls)) {
                x = px;
                y = py;
                return true;
            }
        }
    }
    return false;
}
