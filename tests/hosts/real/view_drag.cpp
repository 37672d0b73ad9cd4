// Where a scripted drag in a real host aims, and what it must give: the
// centre of a parameter's knob in the view at 100 % and the value the
// windowless editor reaches for a vertical drag of DY pixels from the
// defaults. Prints "X Y VALUE".  Usage: view_drag INDEX DY
#include <cstdio>
#include <cstdlib>

#include "tests/support/view_reference.h"

int main(int argc, char** argv)
{
    const int index = argc == 3 ? std::atoi(argv[1]) : -1;
    if (index < 0 || index >= kNumParameters) {
        std::fprintf(stderr, "usage: view_drag INDEX (0 to %d) DY\n", kNumParameters - 1);
        return 2;
    }
    const ParameterIndex parameter = static_cast<ParameterIndex>(index);
    const KnobCentre at = knobCentre(parameter);
    std::printf("%d %d %.9g\n", at.x, at.y, referenceDrag(parameter, std::atoi(argv[2])));
    return 0;
}
