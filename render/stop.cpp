#include "render/stop.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t requested = 0;

// Runs in whichever thread the signal lands on: it only sets the flag.
void requestStop(int /*signal*/)
{
    requested = 1;
}

}  // namespace

void stopRendersOnSignals()
{
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND: the handler is used once, and a second signal ends the
    // program, even while a read of a silent pipe keeps a render from stopping.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool stopRequested()
{
    return requested != 0;
}
