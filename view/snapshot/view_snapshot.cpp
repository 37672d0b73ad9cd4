// view-snapshot: draws the view's fixed moment (or, with --demo, a moment of
// the demo render) off-screen and prints its pixel checksum; with a file
// name, also writes it as a PNG.
// usage: view-snapshot [--demo] SCALE [OUTPUT.png]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "view/editor.h"
#include "view/snapshot/demo_moment.h"
#include "view/snapshot/fixed_state.h"
#include "view/snapshot/no_host.h"
#include "view/snapshot/png.h"

namespace {

// Just after the kick of the fourth bar's first beat: the filter is swept
// open and the last four seconds hold two bars of hits.
constexpr double kDemoSeconds = 6.08;

}  // namespace

int main(int argc, char** argv)
{
    const bool demo = argc >= 2 && std::strcmp(argv[1], "--demo") == 0;
    const int first = demo ? 2 : 1;
    const double scale = argc > first ? std::atof(argv[first]) : 0.0;
    if (argc <= first || argc > first + 2 || !(scale >= 1.0 && scale <= 4.0)) {
        std::fprintf(stderr, "usage: view-snapshot [--demo] SCALE [OUTPUT.png]   (SCALE 1 to 4)\n");
        return 2;
    }
    NoHost host;
    Editor editor(host, scale);
    if (demo) {
        showDemoMoment(editor, kDemoSeconds);
    } else {
        showFixedState(editor);
    }
    const char* output = argc == first + 2 ? argv[first + 1] : nullptr;
    if (output != nullptr && !writePng(editor.pixels(), output)) {
        std::fprintf(stderr, "view-snapshot: cannot write %s\n", output);
        return 1;
    }
    std::printf("%08x\n", static_cast<unsigned>(pixelChecksum(editor.pixels())));
    return 0;
}
