#include "render/audiofile.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "render/failure.h"
#include "render/streamrelay.h"
#include "render/wavstream.h"

namespace {

// libsndfile keeps the reason an open failed in one place for the whole
// process: opens of files that several renders make at once take turns.
std::mutex openingFiles;

// libsndfile on a descriptor of its own, which it closes: it closes the one
// it is given when an open fails, even when told not to, and with renders on
// other threads our own close could then hit a file one of them just opened.
SNDFILE* openOn(int descriptor, int mode, SF_INFO& info)
{
    const int own = dup(descriptor);
    return own < 0 ? nullptr : sf_open_fd(own, mode, &info, SF_TRUE);
}

// libsndfile's messages end in a full stop; ours are one line without.
std::string reason(SNDFILE* file)
{
    std::string text = sf_strerror(file);
    while (!text.empty() && (text.back() == '.' || text.back() == '\n')) {
        text.pop_back();
    }
    return text;
}

sf_count_t readFrames(SNDFILE* file, float* data, sf_count_t frames)
{
    return sf_readf_float(file, data, frames);
}
sf_count_t readFrames(SNDFILE* file, double* data, sf_count_t frames)
{
    return sf_readf_double(file, data, frames);
}
sf_count_t writeFrames(SNDFILE* file, const float* data, sf_count_t frames)
{
    return sf_writef_float(file, data, frames);
}
sf_count_t writeFrames(SNDFILE* file, const double* data, sf_count_t frames)
{
    return sf_writef_double(file, data, frames);
}

bool holds(int format, double sampleRate)
{
    SF_INFO info{};
    info.samplerate = static_cast<int>(sampleRate);
    info.channels = 2;
    info.format = format;
    return sf_format_check(&info) != 0;
}

// The container for a file name's extension, the input's (0) when it has none.
int containerFor(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return 0;
    }
    const std::string extension = path.substr(dot + 1);
    const int container = containerNamed(extension);
    if (container == 0) {
        throw Failure("cannot write " + path + ": no audio file type has the extension ." +
                      extension);
    }
    return container;
}

}  // namespace

int containerNamed(const std::string& extension)
{
    const char* listed = extension.c_str();
    constexpr const char* kAliases[][2] = {{"aif", "aiff"}, {"ogg", "oga"}, {"mp3", "m1a"}};
    for (const auto& alias : kAliases) {
        if (strcasecmp(listed, alias[0]) == 0) {
            listed = alias[1];
        }
    }
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    for (int i = 0; i < count; ++i) {
        SF_FORMAT_INFO major{};
        major.format = i;
        sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &major, sizeof major);
        if (major.extension != nullptr && strcasecmp(major.extension, listed) == 0) {
            return major.format & SF_FORMAT_TYPEMASK;
        }
    }
    return 0;
}

std::string shownName(const std::string& path, bool output)
{
    if (path != "-") {
        return path;
    }
    return output ? "standard output" : "standard input";
}

InputFile::InputFile(const std::string& path) : path_(shownName(path, false))
{
    descriptor_ = path == "-" ? dup(STDIN_FILENO) : open(path.c_str(), O_RDONLY);
    if (descriptor_ < 0) {
        throw Failure("cannot read " + path_ + ": " + std::strerror(errno));
    }
    if (isStream(descriptor_)) {
        relay_ = std::make_unique<StreamRelay>(descriptor_);
        descriptor_ = -1;
    }
    // A stream may wait for its header: it opens without taking a turn (only
    // the single-file form reads standard input).
    std::unique_lock<std::mutex> turn(openingFiles, std::defer_lock);
    if (!relay_) {
        turn.lock();
    }
    file_ = openOn(relay_ ? relay_->descriptor() : descriptor_, SFM_READ, info_);
    const std::string why = file_ == nullptr ? reason(nullptr) : std::string();
    if (turn.owns_lock()) {
        turn.unlock();
    }
    if (file_ == nullptr) {
        closeDescriptor();
        throw Failure("cannot read " + path_ + ": " + why);
    }
    if (info_.channels < 1 || info_.channels > 2) {
        const int channels = info_.channels;
        sf_close(file_);
        closeDescriptor();
        throw Failure(path_ + " has " + std::to_string(channels) +
                      " channels; lumpet-render takes mono or stereo");
    }
}

InputFile::~InputFile()
{
    sf_close(file_);
    closeDescriptor();
}

void InputFile::closeDescriptor()
{
    if (descriptor_ >= 0) {
        close(descriptor_);
    }
    relay_.reset();
}

template <typename Sample>
std::size_t InputFile::readAs(std::vector<Sample>& interleaved, Sample* left, Sample* right,
                              std::size_t frames)
{
    const auto channels = static_cast<std::size_t>(info_.channels);
    interleaved.resize(std::max(interleaved.size(), frames * channels));
    const sf_count_t got = readFrames(file_, interleaved.data(), static_cast<sf_count_t>(frames));
    if (got < 0 || (got < static_cast<sf_count_t>(frames) && sf_error(file_) != SF_ERR_NO_ERROR)) {
        throw Failure("cannot read " + path_ + ": " + reason(file_));
    }
    if (got < static_cast<sf_count_t>(frames) && relay_ && relay_->error() != 0) {
        throw Failure("cannot read " + path_ + ": " + std::strerror(relay_->error()));
    }
    const auto count = static_cast<std::size_t>(got);
    for (std::size_t i = 0; i < count; ++i) {
        left[i] = interleaved[i * channels];
        right[i] = interleaved[i * channels + channels - 1];
    }
    return count;
}

std::size_t InputFile::read(float* left, float* right, std::size_t frames)
{
    return readAs(floats_, left, right, frames);
}

std::size_t InputFile::read(double* left, double* right, std::size_t frames)
{
    return readAs(doubles_, left, right, frames);
}

OutputFile::OutputFile(const std::string& path, int format, double sampleRate)
    : path_(shownName(path, true))
{
    int descriptor = STDOUT_FILENO;
    if (path != "-") {
        pending_ = std::make_unique<PendingFile>(path);
        descriptor = pending_->descriptor();
    } else if (isStream(descriptor)) {
        const int container = format & SF_FORMAT_TYPEMASK;
        if (container == SF_FORMAT_WAV) {
            // libsndfile writes no WAV into a pipe, as it cannot come back to
            // the header: ours says "length unknown", and the samples follow
            // as libsndfile would put them into the file.
            writeStreamHeader(descriptor, format, static_cast<int>(sampleRate), path_);
            format = SF_FORMAT_RAW | (format & SF_FORMAT_SUBMASK) | SF_ENDIAN_LITTLE;
        } else if (container != SF_FORMAT_AU && container != SF_FORMAT_FLAC &&
                   container != SF_FORMAT_OGG && container != SF_FORMAT_RAW) {
            // Others fail only after writing part of a header.
            throw Failure("cannot write " + path_ +
                          " into a pipe in that container; --type wav, flac, au or ogg can");
        }
    }
    SF_INFO info{};
    info.samplerate = static_cast<int>(sampleRate);
    info.channels = 2;
    info.format = format;
    std::unique_lock<std::mutex> turn(openingFiles);
    file_ = openOn(descriptor, SFM_WRITE, info);
    if (file_ == nullptr) {
        throw Failure("cannot write " + path_ + ": " + reason(nullptr));
    }
    turn.unlock();
    // Integer samples beyond full scale are clipped, not wrapped around; and no
    // peak chunk, whose time stamp would make two equal renders differ.
    sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    sf_command(file_, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
}

OutputFile::~OutputFile()
{
    if (file_ != nullptr) {
        sf_close(file_);
    }
}

template <typename Sample>
void OutputFile::writeAs(std::vector<Sample>& interleaved, const Sample* left,
                         const Sample* right, std::size_t frames)
{
    interleaved.resize(std::max(interleaved.size(), frames * 2));
    for (std::size_t i = 0; i < frames; ++i) {
        interleaved[2 * i] = left[i];
        interleaved[2 * i + 1] = right[i];
    }
    const auto count = static_cast<sf_count_t>(frames);
    if (writeFrames(file_, interleaved.data(), count) != count) {
        throw Failure("cannot write " + path_ + ": " + reason(file_));
    }
}

void OutputFile::write(const float* left, const float* right, std::size_t frames)
{
    writeAs(floats_, left, right, frames);
}

void OutputFile::write(const double* left, const double* right, std::size_t frames)
{
    writeAs(doubles_, left, right, frames);
}

void OutputFile::commit()
{
    const int closed = sf_close(file_);
    file_ = nullptr;
    if (closed != 0) {
        throw Failure("cannot write " + path_ + ": " + sf_error_number(closed));
    }
    if (pending_) {
        pending_->commit();
    }
}

int outputFormat(const std::string& path, const std::string& type, int inputFormat,
                 const std::string& sampleType, double sampleRate)
{
    int container = type.empty() ? containerFor(path) : containerNamed(type);
    if (container == 0) {
        container = inputFormat & SF_FORMAT_TYPEMASK;
    }
    struct Named {
        const char* name;
        int type;
    };
    constexpr Named kTypes[] = {{"float", SF_FORMAT_FLOAT}, {"double", SF_FORMAT_DOUBLE},
                                {"pcm16", SF_FORMAT_PCM_16}, {"pcm24", SF_FORMAT_PCM_24},
                                {"pcm32", SF_FORMAT_PCM_32}};
    if (!sampleType.empty()) {
        for (const Named& type : kTypes) {
            if (sampleType == type.name) {
                if (!holds(container | type.type, sampleRate)) {
                    throw Failure("cannot write " + shownName(path, true) + ": the file type does not hold " +
                                  sampleType + " samples");
                }
                return container | type.type;
            }
        }
        throw Failure("unknown sample type " + sampleType);
    }
    // The input's sample type if the container holds it (a coded one such as
    // Vorbis only in the input's own container), else the nearest one that fits.
    const int inputType = inputFormat & SF_FORMAT_SUBMASK;
    const bool plain = inputType >= SF_FORMAT_PCM_S8 && inputType <= SF_FORMAT_DOUBLE;
    const bool kept = plain || container == (inputFormat & SF_FORMAT_TYPEMASK);
    const int candidates[] = {kept ? inputType : SF_FORMAT_FLOAT, SF_FORMAT_FLOAT, SF_FORMAT_PCM_24,
                              SF_FORMAT_PCM_16, SF_FORMAT_VORBIS, SF_FORMAT_MPEG_LAYER_III};
    for (const int type : candidates) {
        if (holds(container | type, sampleRate)) {
            return container | type;
        }
    }
    throw Failure("cannot write " + shownName(path, true) + ": the file type holds none of the usual sample types");
}
