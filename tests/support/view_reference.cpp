/*
 * Plays a scripted press, move and release into an Editor and reads the result back from a stub
 * host that keeps only the latest edit.
 */
#include "tests/support/view_reference.h"

#include "view/editor.h"
#include "view/layout.h"

namespace {

struct LastValue final : ViewHost {
    float value = -1.0f;
    void beginEdit(ParameterIndex) override {}
    void performEdit(ParameterIndex, float v) override { value = v; }
    void endEdit(ParameterIndex) override {}
    bool requestResize(int, int) override { return false; }
};

}  // namespace

KnobCentre knobCentre(ParameterIndex index)
{
    const KnobLayout& knob = layoutAt(1.0).knobs[index];
    return KnobCentre{knob.centreX, knob.centreY};
}

float referenceDrag(ParameterIndex index, int dy)
{
    LastValue host;
    // The scale must equal the one knobCentre asks layoutAt for, or the press could miss the knob.
    Editor editor(host, 1.0);
    const KnobCentre at = knobCentre(index);
    editor.pointer({PointerKind::press, at.x, at.y, 0, false, 1000});
    editor.pointer({PointerKind::move, at.x, at.y + dy, 0, false, 1100});
    editor.pointer({PointerKind::release, at.x, at.y + dy, 0, false, 1200});
    return host.value;
}
