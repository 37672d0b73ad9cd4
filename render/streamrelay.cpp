/*
 * Copies a stream into a pipe on a thread of its own, so the pipe's reader meets an end of input
 * when the stream ends, fails or a stop is requested. The constructor makes the pipe and starts
 * relay(), which alone closes the write end, once on whichever path it leaves by. The destructor
 * sets quit_, joins the thread and only then closes the read end and the source, so neither goes
 * while the thread may use it. A read error is stored before the write end closes, so it is there
 * once the reader sees the end.
 */
#include "render/streamrelay.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "render/failure.h"
#include "render/stop.h"

namespace {

constexpr int kLookEveryMs = 100;
constexpr std::size_t kChunk = 65536;

}  // namespace

StreamRelay::StreamRelay(int source) : source_(source)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        // Kept before close(), which may change errno.
        const int error = errno;
        close(source_);
        throw Failure(std::string("cannot make a pipe: ") + std::strerror(error));
    }
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
    // A write takes what fits and never waits, so the thread keeps looking.
    fcntl(writeEnd_, F_SETFL, O_NONBLOCK);
    thread_ = std::thread([this] { relay(); });
}

StreamRelay::~StreamRelay()
{
    quit_ = true;
    thread_.join();
    close(readEnd_);
    close(source_);
}

void StreamRelay::relay()
{
    std::vector<char> chunk(kChunk);
    // Waits for `events` on `descriptor`; false once told to quit or to stop.
    const auto await = [this](int descriptor, short events) {
        pollfd waiting{descriptor, events, 0};
        while (!quit_ && !stopRequested()) {
            if (poll(&waiting, 1, kLookEveryMs) != 0) {
                return true;  // ready, at the end, or an error the next call reports
            }
        }
        return false;
    };
    while (await(source_, POLLIN)) {
        const ssize_t got = read(source_, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            error_ = got < 0 ? errno : 0;
            break;
        }
        // A pipe may take only part of a chunk: if 65536 bytes were read and 4096 fit, `at`
        // becomes 4096 and the next pass waits for room for the other 61440.
        for (ssize_t at = 0; at < got;) {
            if (!await(writeEnd_, POLLOUT)) {
                close(writeEnd_);
                return;
            }
            const ssize_t put = write(writeEnd_, chunk.data() + at, static_cast<std::size_t>(got - at));
            if (put < 0 && errno != EINTR && errno != EAGAIN) {
                close(writeEnd_);
                return;
            }
            at += put > 0 ? put : 0;
        }
    }
    close(writeEnd_);
}

bool isStream(int descriptor)
{
    struct stat status;
    return fstat(descriptor, &status) == 0 &&
           (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode) || S_ISCHR(status.st_mode));
}
