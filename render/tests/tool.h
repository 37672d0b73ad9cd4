// Running lumpet-render from a test, and the audio files it reads and writes.
#pragma once

#include <sndfile.h>

#include <string>
#include <vector>

#include "tests/support/plugin_host.h"

namespace tool {

struct Outcome {
    int status = -1;  // exit status; -1 if it did not exit normally
    std::string out;
    std::string err;
};

// Runs the built lumpet-render with `arguments`; a file size limit above 0 makes
// its writes fail beyond that many bytes, as on a full disk; a search path
// other than empty is the PATH the program sees (its emulator, if any, is
// still found on the test's own).
Outcome run(const std::vector<std::string>& arguments, long fileSizeLimit = 0,
            const std::string& searchPath = {});

// A fresh folder, removed with everything in it when the object goes.
class Folder {
public:
    Folder();
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    std::vector<std::string> names() const;  // what it holds, hidden files included, sorted

private:
    std::string path_;
};

// A file whose frames are the signal's channels; `channels` 1 writes the left only.
template <typename Sample>
void writeAudio(const std::string& path, const testhost::Stereo<Sample>& signal, int rate,
                int format, int channels = 2);

struct Audio {
    SF_INFO info{};
    testhost::Stereo<double> signal;  // a mono file fills the left only
};
Audio readAudio(const std::string& path);

bool exists(const std::string& path);

}  // namespace tool
