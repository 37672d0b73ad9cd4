// Keeps every X error of the view's own connection away from the host: Xlib's
// default handler ends the process, and a window the host destroyed before
// us, or an XShmAttach that a server on another machine refuses, gives one.
// Every call of ours that talks to our connection runs inside a trap, so
// Xlib only ever reads our errors while one is set. The process-wide handler
// is replaced only while a trap lives and then given back; errors of any other
// connection (the host's) go on to the handler that was there before.
#pragma once

#include <X11/Xlib.h>

class X11ErrorTrap {
public:
    // `settle`: the destructor waits for the server's answers, so the errors
    // of the requests made inside come in while the trap still holds.
    explicit X11ErrorTrap(Display* display, bool settle = true);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Waits for the server and tells whether anything on this connection
    // failed since the trap was set.
    bool failed();

private:
    static int handle(Display* display, XErrorEvent* error);

    Display* display;
    bool settle;
    XErrorHandler previous;
    X11ErrorTrap* outer;
    bool anyError = false;
};
