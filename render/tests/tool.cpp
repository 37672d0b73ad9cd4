/*
 * Starts the program under test, directly or through a shell, and hands back its exit status with
 * both output streams, which travel through files in a temporary folder rather than pipes.
 * Running's constructor forks and execs; its wait reaps the child and then reads those files, and
 * run does both in one expression. The remaining helpers make and read audio files through
 * libsndfile and check results, reporting trouble as GoogleTest failures.
 */
#include "render/tests/tool.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tool {

namespace {

// Where `name` (no slash) lies on the test's PATH; `name` itself if nowhere.
std::string onPath(const std::string& name)
{
    // With PATH unset the stream is empty, the loop never runs and the bare name comes back.
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        // An empty entry between two colons means the current folder: in "/usr/bin::/bin" the
        // second candidate is "./" and the name.
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return name;
}

// The program's words: its emulator's in a cross build, then its own path.
std::vector<std::string> programWords()
{
    std::vector<std::string> words;
    // Words are split on white space alone, with no quoting. An empty launcher adds none, and the
    // program's path is then the first word.
    std::istringstream launcher(LUMPET_RENDER_LAUNCHER);
    for (std::string word; launcher >> word;) {
        words.push_back(word);
    }
    words.push_back(LUMPET_RENDER_PATH);
    return words;
}

}  // namespace

Running::Running(const std::vector<std::string>& arguments, long fileSizeLimit,
                 const std::string& searchPath)
{
    const std::string outPath = scratch_ / "stdout";
    const std::string errPath = scratch_ / "stderr";
    std::vector<std::string> words = programWords();
    words.insert(words.end(), arguments.begin(), arguments.end());
    // execv does not search PATH, so a bare first word is resolved here, before the child's PATH
    // is replaced by searchPath.
    const std::string program = words.front().find('/') == std::string::npos ? onPath(words.front())
                                                                              : words.front();
    // These pointers lead into the strings of words, so words must not change between here and
    // execv, which also needs the null at the end.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    child_ = fork();
    if (child_ == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        // The ignored signal and the limit both survive execv. The limit covers the captured
        // stdout and stderr files too, as they are regular files.
        if (fileSizeLimit > 0) {
            // A write past the limit then fails with EFBIG instead of killing the program.
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (!searchPath.empty()) {
            setenv("PATH", searchPath.c_str(), 1);
        }
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process.
        _exit(127);
    }
}

Running::~Running()
{
    // child_ is above 0 only from a successful fork until wait, so a reaped process is not
    // signalled. Waiting after the kill leaves no zombie, and scratch_ is removed only after this
    // body.
    if (child_ > 0) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
}

void Running::signal(int number)
{
    // Without this check a child_ of -1 would make kill signal every process the user may signal.
    if (child_ > 0) {
        kill(child_, number);
    }
}

Outcome Running::wait()
{
    Outcome outcome;
    int status = 0;
    // A child ended by a signal keeps the outcome's initial -1, while exit(3) gives 3.
    if (child_ > 0 && waitpid(child_, &status, 0) == child_ && WIFEXITED(status)) {
        outcome.status = WEXITSTATUS(status);
    }
    child_ = -1;
    outcome.out = bytesOf(scratch_ / "stdout");
    outcome.err = bytesOf(scratch_ / "stderr");
    return outcome;
}

Outcome run(const std::vector<std::string>& arguments, long fileSizeLimit,
            const std::string& searchPath)
{
    // The temporary Running lives to the end of this expression, so its folder goes only after
    // wait has read both files.
    return Running(arguments, fileSizeLimit, searchPath).wait();
}

Outcome shell(const std::string& script)
{
    std::string words;
    for (const std::string& word : programWords()) {
        words += (words.empty() ? "" : " ") + word;
    }
    // The words are joined with spaces, so with a launcher a script must leave $RENDER unquoted
    // for the shell to split it.
    setenv("RENDER", words.c_str(), 1);
    Folder scratch;
    // The parentheses make the two redirections cover every command of the script, not just its
    // last.
    const std::string command =
        "(" + script + ") >" + (scratch / "stdout") + " 2>" + (scratch / "stderr");
    const int status = std::system(command.c_str());
    Outcome outcome;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = bytesOf(scratch / "stdout");
    outcome.err = bytesOf(scratch / "stderr");
    return outcome;
}

std::string unavailable(const std::vector<std::string>& names)
{
    const char* ci = std::getenv("CI");
    for (const std::string& name : names) {
        // A found program comes back with a folder and a slash before it, so an equal name means
        // that nothing was found.
        if (onPath(name) == name) {
            EXPECT_FALSE(ci != nullptr && std::string(ci) == "true")
                << name << " is not installed; in CI it must be (scripts/setup installs it)";
            return name;
        }
    }
    return {};
}

Folder::Folder()
{
    const char* top = std::getenv("TMPDIR");
    std::string pattern = std::string(top != nullptr ? top : "/tmp") + "/lumpet-render-test-XXXXXX";
    // mkdtemp replaces the six X's in place, so pattern holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a folder from " << pattern;
    }
    path_ = pattern;
}

Folder::~Folder()
{
    std::error_code ignored;
    // The overload with an error code does not throw on a failed removal; an exception leaving a
    // destructor would end the test process.
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> Folder::names() const
{
    std::vector<std::string> found;
    // Folders are entries themselves: a file sub/name yields both "sub" and "sub/name". The
    // iterator's order is unspecified, hence the sort.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_)) {
        found.push_back(std::filesystem::relative(entry.path(), path_).string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

template <typename Sample>
void writeAudio(const std::string& path, const testhost::Stereo<Sample>& signal, int rate,
                int format, int channels)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
    std::vector<double> frames;
    for (std::size_t i = 0; i < signal.frames(); ++i) {
        // libsndfile takes interleaved frames: L0 R0 L1 R1 for two channels, L0 L1 for one.
        frames.push_back(signal.left[i]);
        if (channels == 2) {
            frames.push_back(signal.right[i]);
        }
    }
    EXPECT_EQ(sf_writef_double(file, frames.data(), static_cast<sf_count_t>(signal.frames())),
              static_cast<sf_count_t>(signal.frames()));
    sf_close(file);
}

// The template's body is in this file alone, so a sample type not instantiated here would fail to
// link.
template void writeAudio(const std::string&, const testhost::Stereo<float>&, int, int, int);
template void writeAudio(const std::string&, const testhost::Stereo<double>&, int, int, int);

Audio readAudio(const std::string& path)
{
    Audio audio;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &audio.info);
    if (file == nullptr) {
        ADD_FAILURE() << path << ": " << sf_strerror(nullptr);
        return audio;
    }
    const auto channels = static_cast<std::size_t>(audio.info.channels);
    std::vector<double> frames(static_cast<std::size_t>(audio.info.frames) * channels);
    sf_readf_double(file, frames.data(), audio.info.frames);
    sf_close(file);
    audio.signal = testhost::Stereo<double>(static_cast<std::size_t>(audio.info.frames));
    // Frame i starts at i * channels: in stereo, frame 3 is frames[6] and frames[7]. Channels
    // after the second are dropped.
    for (std::size_t i = 0; i < audio.signal.frames(); ++i) {
        audio.signal.left[i] = frames[i * channels];
        audio.signal.right[i] = channels > 1 ? frames[i * channels + 1] : 0.0;
    }
    return audio;
}

bool exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

std::vector<std::string> placed(std::vector<std::string> arguments, const std::string& folder)
{
    for (std::string& argument : arguments) {
        // The search resumes after the inserted text, so an "@" inside folder is not replaced
        // again: "a@b" with "/t" becomes "a/tb", and the search goes on at index 3.
        for (std::size_t at = argument.find('@'); at != std::string::npos; at = argument.find('@', at)) {
            argument.replace(at, 1, folder);
            at += folder.size();
        }
    }
    return arguments;
}

void expectOneLine(const Outcome& outcome, const std::string& says)
{
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err.rfind("lumpet-render: ", 0), 0u) << outcome.err;
    // The first newline must be the last byte. For an empty err both sides are npos, so the prefix
    // check above has to catch that case.
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
    EXPECT_NE(outcome.err.find(says), std::string::npos) << outcome.err;
}

std::string bytesOf(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

}  // namespace tool
