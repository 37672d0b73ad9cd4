#include "view/platform/x11_error_trap.h"

namespace {
// Xlib's error handler is one function for the whole process and gets no
// context, so the traps that are set (on the UI thread, inside calls of ours)
// are found here. Set only while a trap lives; no instance's resources hang on it.
X11ErrorTrap* activeTrap = nullptr;
}  // namespace

X11ErrorTrap::X11ErrorTrap(Display* display_, bool settle_)
    : display(display_), settle(settle_), previous(XSetErrorHandler(&X11ErrorTrap::handle)), outer(activeTrap)
{
    activeTrap = this;
}

X11ErrorTrap::~X11ErrorTrap()
{
    if (settle) {
        XSync(display, False);
    }
    activeTrap = outer;
    XSetErrorHandler(previous);
}

bool X11ErrorTrap::failed()
{
    XSync(display, False);
    return anyError;
}

int X11ErrorTrap::handle(Display* display, XErrorEvent* error)
{
    X11ErrorTrap* outermost = nullptr;
    for (X11ErrorTrap* trap = activeTrap; trap; trap = trap->outer) {
        if (trap->display == display) {
            trap->anyError = true;
            return 0;
        }
        outermost = trap;
    }
    // Another connection's error (the host's own): its handler decides.
    const XErrorHandler host = outermost ? outermost->previous : nullptr;
    return host && host != &X11ErrorTrap::handle ? host(display, error) : 0;
}
