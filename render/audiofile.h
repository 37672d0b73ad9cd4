// Audio files through libsndfile: every format it reads on the way in; on the
// way out a stereo file that appears under its name only when complete.
#pragma once

#include <sndfile.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "render/pendingfile.h"
#include "render/streamrelay.h"

class InputFile {
public:
    // Throws Failure for a file that cannot be read or is not mono or stereo.
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    double sampleRate() const { return info_.samplerate; }
    // 0 for a stream, whose length is known only at its end (sox and ffmpeg
    // write a placeholder into its header).
    sf_count_t frames() const { return relay_ ? 0 : info_.frames; }
    int format() const { return info_.format; }

    // Up to `frames` frames as two channels (mono feeds both); fewer only at the end.
    std::size_t read(float* left, float* right, std::size_t frames);
    std::size_t read(double* left, double* right, std::size_t frames);

private:
    template <typename Sample>
    std::size_t readAs(std::vector<Sample>& interleaved, Sample* left, Sample* right,
                       std::size_t frames);

    void closeDescriptor();

    std::string path_;
    int descriptor_ = -1;                 // a file's
    std::unique_ptr<StreamRelay> relay_;  // a stream's, in place of the descriptor
    SF_INFO info_{};
    SNDFILE* file_ = nullptr;
    std::vector<float> floats_;
    std::vector<double> doubles_;
};

class OutputFile {
public:
    // A stereo file of libsndfile's `format` ("-": standard output, written as
    // it goes); throws Failure if it cannot be made.
    OutputFile(const std::string& path, int format, double sampleRate);
    ~OutputFile();  // an uncommitted file is dropped
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(const float* left, const float* right, std::size_t frames);
    void write(const double* left, const double* right, std::size_t frames);
    void commit();

private:
    template <typename Sample>
    void writeAs(std::vector<Sample>& interleaved, const Sample* left, const Sample* right,
                 std::size_t frames);

    std::string path_;
    std::unique_ptr<PendingFile> pending_;  // none for standard output
    SNDFILE* file_ = nullptr;
    std::vector<float> floats_;
    std::vector<double> doubles_;
};

// The output's format: the container `type` names, else the one its name's
// extension gives (the input's when it has none); the sample type asked for
// ("float", "double", "pcm16", "pcm24", "pcm32"), else the input's, else the
// nearest the container holds.
int outputFormat(const std::string& path, const std::string& type, int inputFormat,
                 const std::string& sampleType, double sampleRate);

// The container of libsndfile's list (or a usual alias) for an extension or
// a --type word; 0 for none.
int containerNamed(const std::string& extension);

// "-" in messages: "standard input" or "standard output".
std::string shownName(const std::string& path, bool output);
