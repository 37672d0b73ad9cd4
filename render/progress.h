// A progress bar on standard error, only when that is a terminal and the
// render has taken more than a moment; scripts and tests see nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

class Progress {
public:
    Progress(std::string label, std::int64_t total);
    ~Progress();  // clears the bar
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void update(std::int64_t done);

private:
    using Clock = std::chrono::steady_clock;
    std::string label_;
    std::int64_t total_;
    bool terminal_;
    bool shown_ = false;
    Clock::time_point started_;
    Clock::time_point drawn_;
};
