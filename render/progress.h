// One progress bar on standard error for everything a run renders (files done
// of all, the share of frames, the time left), only when standard error is a
// terminal and the run has taken more than a moment; scripts and tests see
// nothing but the failure lines said through it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

class Progress {
public:
    // `files` to render, `frames` in all (0: not known, as for a stream).
    Progress(std::string label, int files, std::int64_t frames);
    ~Progress();  // clears the bar
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Whether a bar can show at all, so a caller need not count frames for none.
    static bool shows();

    // Called by the rendering threads; no lock, no system call.
    void addFrames(std::int64_t frames) { frames_ += frames; }
    void fileDone() { ++files_; }

    // One line on standard error (a failure), the bar drawn again after it.
    void say(const std::string& line);

private:
    using Clock = std::chrono::steady_clock;
    void draw();  // the drawing thread's work
    std::string bar(Clock::duration elapsed) const;

    std::string label_;
    int totalFiles_;
    std::int64_t totalFrames_;
    std::atomic<int> files_{0};
    std::atomic<std::int64_t> frames_{0};
    Clock::time_point started_;
    std::mutex mutex_;  // standard error, and `finished_`
    std::condition_variable wake_;
    bool finished_ = false;
    bool shown_ = false;
    std::thread drawer_;
};
