// Many files in one run (INPUT... --out-dir DIR): every output is byte for
// byte the single-file render of its input, however many run at once; a file
// that fails fails alone; what cannot be run is refused before any work; and
// a signal leaves only finished files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "render/tests/tool.h"

namespace {

// Settings under which every frame differs from the input, on the dithered
// 32-bit path, with blocks that do not divide the files or the tool's slots.
const std::vector<std::string> kSettings = {"--preset", "vowel", "--tail", "0.05", "--block", "300"};

std::vector<std::string> withPlugin(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), kSettings.begin(), kSettings.end());
    arguments.insert(arguments.begin(), {"--plugin", testhost::pluginPath()});
    return arguments;
}

// The single-file render of `input` with the same settings, into `output`.
void renderAlone(const std::string& input, const std::string& output)
{
    const tool::Outcome outcome = tool::run(withPlugin({input, output}));
    ASSERT_EQ(outcome.status, 0) << outcome.err;
}

// The three kinds of file a batch may mix: mono float, 96 kHz FLAC, 16-bit
// WAV, each longer than one of the tool's slots.
void writeMixedInputs(const tool::Folder& folder)
{
    testhost::Stereo<float> signal = testhost::musicLike(40000);
    tool::writeAudio(folder / "mono.wav", signal, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1);
    tool::writeAudio(folder / "high.flac", signal, 96000, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
    tool::writeAudio(folder / "cd.wav", signal, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
}

const char* const kMixed[] = {"mono.wav", "high.flac", "cd.wav"};

}  // namespace

// Each instance is made afresh, with rand() where a fresh process has it, so
// neither the dither seeds nor the order in which files finish show.
TEST(Batch, EveryOutputIsItsSingleFileRender)
{
    tool::Folder folder;
    writeMixedInputs(folder);
    for (const char* name : kMixed) {
        renderAlone(folder / name, folder / (std::string("alone-") + name));
    }
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(std::string("-j ") + jobs);
        const std::string out = folder / (std::string("out") + jobs);
        const tool::Outcome outcome = tool::run(withPlugin(
            {"-j", jobs, folder / "mono.wav", folder / "high.flac", folder / "cd.wav", "--out-dir", out}));
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out + outcome.err, "");
        for (const char* name : kMixed) {
            const std::string alone = tool::bytesOf(folder / (std::string("alone-") + name));
            ASSERT_FALSE(alone.empty());
            EXPECT_TRUE(tool::bytesOf(out + "/" + name) == alone) << name;
        }
    }
    // --type names the container, and the outputs take its extension.
    const tool::Outcome typed = tool::run(withPlugin(
        {"--type", "flac", folder / "mono.wav", folder / "cd.wav", "--out-dir", folder / "flac"}));
    ASSERT_EQ(typed.status, 0) << typed.err;
    for (const char* name : {"mono.flac", "cd.flac"}) {
        EXPECT_EQ(tool::readAudio(folder / (std::string("flac/") + name)).info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_FLAC)
            << name;
    }
}

// An input that cannot be read and an output that cannot be written (the disk
// fills up under it) fail with a line each; the others are written, whole.
TEST(Batch, AFileThatFailsFailsAlone)
{
    tool::Folder folder;
    const testhost::Stereo<float> small = testhost::musicLike(8000);
    tool::writeAudio(folder / "first.wav", small, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    tool::writeAudio(folder / "last.wav", small, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    tool::writeAudio(folder / "big.wav", testhost::musicLike(100000), 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    std::ofstream(folder / "notes.wav") << "not audio\n";
    for (const char* name : {"first.wav", "last.wav"}) {
        renderAlone(folder / name, folder / (std::string("alone-") + name));
    }
    const std::string out = folder / "out";
    constexpr long kLimit = 300000;  // above a small file's output, below the big one's
    const tool::Outcome outcome = tool::run(
        withPlugin({"-j", "2", folder / "first.wav", folder / "notes.wav", folder / "big.wav",
                    folder / "last.wav", "--out-dir", out}),
        kLimit);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 2) << outcome.err;
    EXPECT_NE(outcome.err.find("lumpet-render: cannot read " + (folder / "notes.wav") + ": "),
              std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("lumpet-render: cannot write " + out + "/big.wav: "), std::string::npos)
        << outcome.err;
    const std::vector<std::string> expected = {"out", "out/first.wav", "out/last.wav"};
    std::vector<std::string> written;
    for (const std::string& name : folder.names()) {
        if (name.rfind("out", 0) == 0) {
            written.push_back(name);
        }
    }
    EXPECT_EQ(written, expected);  // nothing partial, hidden or not
    for (const char* name : {"first.wav", "last.wav"}) {
        EXPECT_TRUE(tool::bytesOf(out + "/" + name) == tool::bytesOf(folder / (std::string("alone-") + name)))
            << name;
    }
}

TEST(Batch, WhatCannotBeRunIsRefusedBeforeAnyWork)
{
    const struct {
        const char* name;
        std::vector<std::string> arguments;  // "@" is the test's folder
        const char* says;
    } cases[] = {
        {"two inputs of one name", {"@/a/x.wav", "@/b/x.wav", "--out-dir", "@/out"},
         "@/a/x.wav and @/b/x.wav would both be written to @/out/x.wav"},
        {"two inputs of one name through --type", {"--type", "wav", "@/a/x.wav", "@/a/x.flac", "--out-dir", "@/out"},
         "@/a/x.wav and @/a/x.flac would both be written to @/out/x.wav"},
        {"an output that is its input", {"@/a/x.wav", "--out-dir", "@/a"},
         "@/a/x.wav is the input @/a/x.wav, which its render would overwrite"},
        {"the same even with --force", {"--force", "@/b/x.wav", "--out-dir", "@/b/"},
         "is the input @/b/x.wav"},
        {"outputs that exist", {"@/a/x.wav", "@/a/x.flac", "@/b/y.wav", "--out-dir", "@/done"},
         "@/done/x.wav, @/done/y.wav exist already; --force replaces them"},
        {"standard input in a batch", {"-", "--out-dir", "@/out"}, "standard input has no name"},
        {"standard output without --type", {"@/a/x.wav", "-"}, "- as OUTPUT needs --type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tool::Folder folder;
        const std::string& here = folder.path();
        const testhost::Stereo<float> signal = testhost::musicLike(4000);
        std::filesystem::create_directories(folder / "a");
        std::filesystem::create_directories(folder / "b");
        std::filesystem::create_directories(folder / "done");
        for (const char* name : {"a/x.wav", "b/x.wav", "b/y.wav", "done/x.wav", "done/y.wav"}) {
            tool::writeAudio(folder / name, signal, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
        }
        tool::writeAudio(folder / "a/x.flac", signal, 44100, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
        const auto before = folder.names();
        std::vector<std::string> bytesBefore;
        for (const std::string& name : before) {
            bytesBefore.push_back(tool::bytesOf(folder / name));
        }

        const tool::Outcome outcome = tool::run(withPlugin(tool::placed(c.arguments, here)));
        EXPECT_EQ(outcome.status, 2);
        tool::expectOneLine(outcome, tool::placed({c.says}, here)[0]);
        EXPECT_EQ(folder.names(), before);
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_TRUE(tool::bytesOf(folder / before[i]) == bytesBefore[i]) << before[i];
        }
    }

    // With --force the existing outputs are replaced by the renders.
    tool::Folder folder;
    tool::writeAudio(folder / "x.wav", testhost::musicLike(4000), 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    renderAlone(folder / "x.wav", folder / "alone.wav");
    std::filesystem::create_directories(folder / "done");
    std::ofstream(folder / "done/x.wav") << "an old render\n";
    const tool::Outcome forced = tool::run(withPlugin({"--force", folder / "x.wav", "--out-dir", folder / "done"}));
    ASSERT_EQ(forced.status, 0) << forced.err;
    EXPECT_TRUE(tool::bytesOf(folder / "done/x.wav") == tool::bytesOf(folder / "alone.wav"));
}

// Two inputs are named pipes that the test keeps open and silent, so their
// renders are under way when the signal comes: after it, only the file that
// was finished is there, and nothing of the two, nor of the one not started.
TEST(Batch, ASignalLeavesOnlyFinishedFiles)
{
    for (const int number : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(number == SIGINT ? "SIGINT" : "SIGTERM");
        tool::Folder folder;
        const testhost::Stereo<float> signal = testhost::musicLike(3000);
        tool::writeAudio(folder / "first.wav", signal, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
        tool::writeAudio(folder / "never.wav", signal, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
        // A whole file's header and its first frames, and no more for now.
        const std::string start = tool::bytesOf(folder / "first.wav").substr(0, 8000);
        std::vector<int> pipes;
        for (const char* name : {"slow1.wav", "slow2.wav"}) {
            ASSERT_EQ(mkfifo((folder / name).c_str(), 0600), 0);
            // Open for reading and writing: it does not wait for the reader.
            pipes.push_back(open((folder / name).c_str(), O_RDWR));
            ASSERT_EQ(write(pipes.back(), start.data(), start.size()), static_cast<ssize_t>(start.size()));
        }
        renderAlone(folder / "first.wav", folder / "alone.wav");

        const std::string out = folder / "out";
        tool::Running running(withPlugin({"-j", "2", folder / "first.wav", folder / "slow1.wav",
                                          folder / "slow2.wav", folder / "never.wav", "--out-dir", out}));
        // Under way: the first file written, both pipes' outputs begun.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            int begun = 0;
            bool finished = false;
            for (const std::string& name : folder.names()) {
                begun += name.find(".partial-") != std::string::npos;
                finished = finished || name == "out/first.wav";
            }
            if (finished && begun == 2) {
                break;
            }
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the renders did not get under way";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        running.signal(number);
        const tool::Outcome outcome = running.wait();
        for (const int pipe : pipes) {
            close(pipe);
        }
        EXPECT_EQ(outcome.status, 1) << outcome.err;
        EXPECT_NE(outcome.err.find("stopped"), std::string::npos) << outcome.err;
        std::vector<std::string> left;
        for (const std::string& name : folder.names()) {
            if (name.rfind("out", 0) == 0) {
                left.push_back(name);
            }
        }
        EXPECT_EQ(left, (std::vector<std::string>{"out", "out/first.wav"}));
        EXPECT_TRUE(tool::bytesOf(out + "/first.wav") == tool::bytesOf(folder / "alone.wav"));
    }
}

// The README's recipe for spreading a batch over machines with GNU parallel,
// run with the local machine as the only one (":" in the login file): each
// output is the one --jobs gives, since either way it is a single-file render.
TEST(Batch, GnuParallelGivesWhatJobsGives)
{
    if (const std::string missing = tool::unavailable({"parallel"}); !missing.empty()) {
        GTEST_SKIP() << missing << " is not installed";
    }
    tool::Folder folder;
    writeMixedInputs(folder);
    std::ofstream(folder / "machines") << "3/:\n";
    std::string settings;
    for (const std::string& word : kSettings) {
        settings += " " + word;
    }
    const tool::Outcome spread = tool::shell(
        "cd '" + (folder / "") + "' && parallel --will-cite --sshloginfile machines --transferfile {} "
        "--return wah/{/} --cleanup 'mkdir -p wah && $RENDER --plugin " + testhost::pluginPath() +
        settings + " {} wah/{/}' ::: mono.wav high.flac cd.wav");
    ASSERT_EQ(spread.status, 0) << spread.err;
    const tool::Outcome jobs = tool::run(withPlugin(
        {"--jobs", "3", folder / "mono.wav", folder / "high.flac", folder / "cd.wav", "--out-dir", folder / "jobs"}));
    ASSERT_EQ(jobs.status, 0) << jobs.err;
    for (const char* name : kMixed) {
        const std::string want = tool::bytesOf(folder / (std::string("jobs/") + name));
        ASSERT_FALSE(want.empty()) << name;
        EXPECT_TRUE(tool::bytesOf(folder / (std::string("wah/") + name)) == want) << name;
    }
}
