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

// Runs `script` with /bin/sh, where $RENDER is lumpet-render (through the
// tests' emulator, if any); its standard output and error are the Outcome's.
Outcome shell(const std::string& script);

// The first of the programs that is not on PATH; empty if all are. A test
// then skips, but fails under CI=true (this adds the failure), where
// scripts/setup installs every one.
std::string unavailable(const std::vector<std::string>& names);

// A fresh folder, removed with everything in it when the object goes.
class Folder {
public:
    Folder();
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }
    // What it holds, in folders too ("sub/name"), hidden files included, sorted.
    std::vector<std::string> names() const;

private:
    std::string path_;
};

// lumpet-render started and left running, for a test that signals it.
class Running {
public:
    explicit Running(const std::vector<std::string>& arguments, long fileSizeLimit = 0,
                     const std::string& searchPath = {});
    ~Running();  // kills the program if it still runs
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    void signal(int number);
    Outcome wait();

private:
    Folder scratch_;  // its standard output and error
    int child_ = -1;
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

// The arguments with every "@" replaced by `folder`.
std::vector<std::string> placed(std::vector<std::string> arguments, const std::string& folder);

// A refusal as the user sees it: nothing on standard output, and on standard
// error one line, "lumpet-render: ..." holding `says`.
void expectOneLine(const Outcome& outcome, const std::string& says);

// A file's bytes; empty if it cannot be read.
std::string bytesOf(const std::string& path);

}  // namespace tool
