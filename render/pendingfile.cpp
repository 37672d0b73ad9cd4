/*
 * Writes output under a hidden temporary name and renames it onto the final name once complete.
 * The constructor makes the file, the caller writes through the descriptor, and commit closes and
 * renames; a negative descriptor tells the destructor that nothing is left to remove.
 */
#include "render/pendingfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "render/failure.h"

namespace {

[[noreturn]] void cannotWrite(const std::string& path, int error)
{
    throw Failure("cannot write " + path + ": " + std::strerror(error));
}

}  // namespace

PendingFile::PendingFile(const std::string& path) : path_(path)
{
    struct stat existing;
    // Refused now, since otherwise the clash would show only at the rename, after all the writing.
    if (stat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
        cannotWrite(path, EISDIR);
    }
    // The same folder keeps the rename within one filesystem: "out/a.wav" gives
    // "out/.a.wav.partial-XXXXXX", and "a.wav" gives "./.a.wav.partial-XXXXXX".
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    hidden_ = folder + (slash == std::string::npos ? "/." : ".") + name + ".partial-XXXXXX";
    // mkstemp replaces the X's in place, so it needs a writable copy ending in zero.
    std::vector<char> pattern(hidden_.begin(), hidden_.end());
    pattern.push_back('\0');
    descriptor_ = mkstemp(pattern.data());
    if (descriptor_ < 0) {
        cannotWrite(path, errno);
    }
    hidden_ = pattern.data();
    // mkstemp makes the file private; the finished file gets the usual mode.
    const mode_t mask = umask(0);
    umask(mask);
    // With a mask of 022 this gives 0644.
    fchmod(descriptor_, 0666 & ~mask);
}

PendingFile::~PendingFile()
{
    if (descriptor_ >= 0) {
        close(descriptor_);
        unlink(hidden_.c_str());
    }
}

void PendingFile::commit()
{
    const int closed = close(descriptor_);
    // Cleared before any throw, so the destructor cannot close the descriptor again.
    descriptor_ = -1;
    if (closed != 0 || rename(hidden_.c_str(), path_.c_str()) != 0) {
        // Saved first, because unlink may change errno.
        const int error = errno;
        unlink(hidden_.c_str());
        cannotWrite(path_, error);
    }
}

void makeFolder(const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        throw Failure("cannot make the folder " + folder + ": " + error.message());
    }
}

void writeWholeFile(const std::string& path, const void* bytes, std::size_t size)
{
    PendingFile file(path);
    const auto* next = static_cast<const char*>(bytes);
    // One write may take only part of the bytes, so the loop goes on from there.
    while (size > 0) {
        const ssize_t written = write(file.descriptor(), next, size);
        if (written < 0) {
            cannotWrite(path, errno);
        }
        next += written;
        size -= static_cast<std::size_t>(written);
    }
    file.commit();
}
