// What every part of lumpet-render throws when it cannot go on: one line for
// the user, printed by main, which then exits non-zero.
#pragma once

#include <stdexcept>
#include <string>

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A command line that cannot be run; main also shows how to ask for help.
struct UsageFailure : Failure {
    using Failure::Failure;
};
