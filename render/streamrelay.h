// A stream input (standard input, a named pipe) as libsndfile reads it: through
// a pipe of our own that a thread fills from the stream. libsndfile retries a
// read that a signal interrupts, so on a silent stream it would wait for ever;
// the thread waits in a way that a stop ends, and then closes our pipe, which
// libsndfile reads as the end of the input.
#pragma once

#include <atomic>
#include <thread>

class StreamRelay {
public:
    // Takes over `source`. Throws Failure if the pipe cannot be made.
    explicit StreamRelay(int source);
    ~StreamRelay();  // ends the thread, closes both ends
    StreamRelay(const StreamRelay&) = delete;
    StreamRelay& operator=(const StreamRelay&) = delete;

    // The end libsndfile reads; the relay closes it when it goes.
    int descriptor() const { return readEnd_; }
    // The stream's read error (errno) that ended the input early; 0 for none.
    int error() const { return error_; }

private:
    void relay();  // the thread's work

    int source_;
    int readEnd_ = -1;
    int writeEnd_ = -1;
    std::atomic<bool> quit_{false};
    std::atomic<int> error_{0};
    std::thread thread_;
};

// Whether `descriptor` is a stream (a pipe, a socket, a terminal) rather than
// a file libsndfile may seek in.
bool isStream(int descriptor);
