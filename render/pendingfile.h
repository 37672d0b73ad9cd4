// A file written beside its final name and renamed onto it only when complete,
// so a failed or interrupted run never leaves a half-written file there.
#pragma once

#include <string>

class PendingFile {
public:
    // Creates the hidden file beside `path`; throws Failure if it cannot.
    explicit PendingFile(const std::string& path);
    ~PendingFile();  // removes the hidden file unless committed
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    int descriptor() const { return descriptor_; }
    // Closes the file and gives it its name; throws Failure if it cannot.
    void commit();

private:
    std::string path_;
    std::string hidden_;
    int descriptor_ = -1;
};

// The folder and those above it, as needed; throws Failure if it cannot.
void makeFolder(const std::string& folder);

// Writes all of `bytes` to `path` through a PendingFile.
void writeWholeFile(const std::string& path, const void* bytes, std::size_t size);
