// view-snapshot: draws the view's fixed moment off-screen and prints its
// pixel checksum; with a file name, also writes it as a PNG.
// usage: view-snapshot SCALE [OUTPUT.png]
#include <cstdio>
#include <cstdlib>

#include "view/editor.h"
#include "view/png.h"
#include "view/snapshot/fixed_state.h"

namespace {

// Takes edits and forgets them: nobody presses anything here.
class NoHost final : public ViewHost {
public:
    void beginEdit(ParameterIndex) override {}
    void performEdit(ParameterIndex, float) override {}
    void endEdit(ParameterIndex) override {}
    bool requestResize(int, int) override { return false; }
};

}  // namespace

int main(int argc, char** argv)
{
    const double scale = argc >= 2 ? std::atof(argv[1]) : 0.0;
    if (argc < 2 || argc > 3 || !(scale >= 1.0 && scale <= 4.0)) {
        std::fprintf(stderr, "usage: view-snapshot SCALE [OUTPUT.png]   (SCALE 1 to 4)\n");
        return 2;
    }
    NoHost host;
    Editor editor(host, scale);
    showFixedState(editor);
    if (argc == 3 && !writePng(editor.pixels(), argv[2])) {
        std::fprintf(stderr, "view-snapshot: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%08x\n", static_cast<unsigned>(pixelChecksum(editor.pixels())));
    return 0;
}
