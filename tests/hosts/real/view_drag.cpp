// Where a scripted drag in a real host aims, and what it must give: the
// centre of a parameter's knob in the view at 100 % (the view's own layout)
// and the value the windowless editor reaches for a vertical drag of DY
// pixels from the defaults. Prints "X Y VALUE".  Usage: view_drag INDEX DY
#include <cstdio>
#include <cstdlib>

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

int main(int argc, char** argv)
{
    const int index = argc == 3 ? std::atoi(argv[1]) : -1;
    if (index < 0 || index >= kNumParameters) {
        std::fprintf(stderr, "usage: view_drag INDEX (0 to %d) DY\n", kNumParameters - 1);
        return 2;
    }
    const int dy = std::atoi(argv[2]);
    const KnobLayout& knob = layoutAt(1.0).knobs[index];
    LastValue host;
    Editor editor(host, 1.0);
    editor.pointer({PointerKind::press, knob.centreX, knob.centreY, 0, false, 1000});
    editor.pointer({PointerKind::move, knob.centreX, knob.centreY + dy, 0, false, 1100});
    editor.pointer({PointerKind::release, knob.centreX, knob.centreY + dy, 0, false, 1200});
    std::printf("%d %d %.9g\n", knob.centreX, knob.centreY, host.value);
    return 0;
}
