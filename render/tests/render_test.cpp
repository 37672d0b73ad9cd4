// lumpet-render as a user runs it: its output is exactly what the effect gives
// when a host feeds it the same samples in the same blocks; its parameter
// settings, listing and state reach the effect; the demo writes its files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "params/presets.h"
#include "render/tests/tool.h"

namespace {

constexpr int kRate = 48000;  // not the plug-in's default, so the file's rate must reach it
constexpr std::size_t kBlock = 300;
// 20000 frames are 66 blocks of 300 and a last one of 200, so a short final block is part of every
// comparison.
constexpr std::size_t kFrames = 20000;  // not a whole number of blocks

// The same settings, by name (in any case) for the tool and by index for the host.
const std::vector<std::string> kSetByName = {
    "--set", "attack=0.4", "--set", "Release=0.7", "--set", "BASEFRQ=0.3",
    "--set", "MoveFrq=0.8", "--set", "BaseRes=0.5", "--set", "moveres=0.6"};
// The position is the parameter index, so the order must be that of the plug-in: Attack, Release,
// BaseFrq, MoveFrq, BaseRes, MoveRes. Output, index 6, is set on neither side and keeps its
// default on both.
const std::vector<float> kSetByIndex = {0.4f, 0.7f, 0.3f, 0.8f, 0.5f, 0.6f};

// One way through the tool. `doublePath` both adds --precision 64 to the command and picks the
// sample type of the expected output, so the two sides cannot drift apart.
struct PathCase {
    const char* name;
    int format;  // of the input, and so of the output
    int channels;
    bool doublePath;
    double tail;  // seconds
};

// Plays the host: makes the effect in this process and feeds it the input followed by `tailFrames`
// more frames, in blocks of kBlock. `Sample` picks the path, float for the 32-bit one and double
// for the 64-bit one. The rate and parameters are set before the first block, and must match the
// command line that the caller gives the tool.
template <typename Sample>
testhost::Stereo<Sample> expectedOutput(const testhost::Stereo<float>& input,
                                        std::size_t tailFrames)
{
    testhost::Stereo<Sample> fed(input.frames() + tailFrames);
    std::copy(input.left.begin(), input.left.end(), fed.left.begin());
    std::copy(input.right.begin(), input.right.end(), fed.right.begin());
    // The plug-in seeds its noise from rand() when it is made: start the
    // generator where the tool's fresh process has it.
    std::srand(1);
    testhost::Effect effect;
    effect.setSampleRate(static_cast<float>(kRate));
    for (std::size_t i = 0; i < kSetByIndex.size(); ++i) {
        effect.setParameter(static_cast<VstInt32>(i), kSetByIndex[i]);
    }
    // Decided at compile time, because the two calls take different sample types and only the
    // matching one compiles for a given `Sample`.
    if constexpr (sizeof(Sample) == sizeof(double)) {
        return testhost::renderDouble(effect, fed, kBlock);
    } else {
        return testhost::render(effect, fed, kBlock);
    }
}

// The file is read back as double whatever it holds, so each sample is narrowed to `Sample` before
// an exact comparison. A float widened to double and narrowed again is unchanged, so no tolerance
// is needed. Stops at the first frame that differs, which keeps a failure to one message.
template <typename Sample>
void expectSameSamples(const testhost::Stereo<double>& got, const testhost::Stereo<Sample>& want)
{
    ASSERT_EQ(got.frames(), want.frames());
    for (std::size_t i = 0; i < want.frames(); ++i) {
        if (static_cast<Sample>(got.left[i]) != want.left[i] ||
            static_cast<Sample>(got.right[i]) != want.right[i]) {
            FAIL() << "frame " << i << " differs: " << got.left[i] << " " << got.right[i]
                   << " instead of " << want.left[i] << " " << want.right[i];
        }
    }
}

// One column of a listing's parameter lines, by parameter name.
enum class Column { value = 2, display = 3 };
// The values of Column are the regex's group numbers: group 1 is the name, 2 the number and 3 the
// display text. Lines that do not start with an index, a name and a decimal number are skipped, so
// the preset lines and headings of a listing may change freely. A name that appears twice keeps
// its last entry.
std::map<std::string, std::string> column(const std::string& listing, Column which)
{
    std::map<std::string, std::string> found;
    const std::regex line(R"(^\s+\d+\s+(\S+)\s+(-?\d+\.\d+)\s+(\S+))");
    std::istringstream lines(listing);
    for (std::string text; std::getline(lines, text);) {
        std::smatch match;
        if (std::regex_search(text, match, line)) {
            found[match[1]] = match[static_cast<int>(which)];
        }
    }
    return found;
}

std::map<std::string, std::string> displays(const std::string& listing)
{
    return column(listing, Column::display);
}

// Formats a value as the listing's value column is expected to show it: 0.25f gives "0.250000".
std::string sixPlaces(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", static_cast<double>(value));
    return text;
}

// The shell's `command -v` exits with 0 only if it finds the program.
bool soxInstalled()
{
    return std::system("command -v sox >/dev/null 2>&1") == 0;
}

}  // namespace

// Renders each case with the tool, then compares the file with expectedOutput() for the same
// input. The frame count is compared too, so a tail that is missing or too long fails as surely as
// a wrong sample.
TEST(Render, GivesWhatTheEffectGivesTheSameSamplesInTheSameBlocks)
{
    const PathCase cases[] = {
        {"stereo float, 32-bit path", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, false, 0.0},
        {"mono float feeding both channels", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, false, 0.0},
        {"stereo double, 64-bit path, with a tail", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 2, true, 0.05},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        tool::Folder folder;
        testhost::Stereo<float> input = testhost::musicLike(kFrames);
        if (c.channels == 1) {
            // A mono file must reach both inputs of the effect, so the expected render is fed the
            // left channel twice.
            input.right = input.left;
        }
        tool::writeAudio(folder / "in.wav", input, kRate, c.format, c.channels);

        std::vector<std::string> arguments = {"--plugin", testhost::pluginPath(), "--block",
                                              std::to_string(kBlock)};
        arguments.insert(arguments.end(), kSetByName.begin(), kSetByName.end());
        if (c.doublePath) {
            arguments.insert(arguments.end(), {"--precision", "64"});
        }
        arguments.insert(arguments.end(), {"--tail", std::to_string(c.tail), folder / "in.wav",
                                           folder / "out.wav"});
        const tool::Outcome outcome = tool::run(arguments);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out + outcome.err, "");

        const tool::Audio output = tool::readAudio(folder / "out.wav");
        EXPECT_EQ(output.info.channels, 2);
        EXPECT_EQ(output.info.samplerate, kRate);
        EXPECT_EQ(output.info.format, c.format);
        // Rounded to the nearest frame: 0.05 s at 48000 Hz is 2400, and the added 0.5 keeps a
        // product that lands just under 2400 from being cut to 2399.
        const auto tailFrames = static_cast<std::size_t>(c.tail * kRate + 0.5);
        if (c.doublePath) {
            expectSameSamples(output.signal, expectedOutput<double>(input, tailFrames));
        } else {
            expectSameSamples(output.signal, expectedOutput<float>(input, tailFrames));
        }
    }
}

TEST(Render, SettingsByNameOrIndexShowInTheListingAndTravelInTheState)
{
    tool::Folder folder;
    const std::string state = folder / "state.bin";
    const tool::Outcome set = tool::run({"--plugin", testhost::pluginPath(), "--set", "attack=0.7",
                                         "--set", "BASEFRQ=0.25", "--set", "6=0.5", "--list",
                                         "--save-state", state});
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_NE(set.out.find("Lumpet by hollowmere, version 1000, id 'lump'"), std::string::npos)
        << set.out;
    // Attack was set to 0.7, but the nearest float is about 0.69999999, which the display shows as
    // 0.699999; rounding to six places would give 0.700000. The parameters that were not set are
    // expected at their defaults.
    const std::map<std::string, std::string> expected = {
        {"Attack", "0.699999"}, {"Release", "0.500000"}, {"BaseFrq", "0.250000"},
        {"MoveFrq", "0.500000"}, {"BaseRes", "0.000000"}, {"MoveRes", "0.500000"},
        {"Output", "0.500000"}};
    EXPECT_EQ(displays(set.out), expected) << set.out;
    EXPECT_EQ(tool::bytesOf(state).size(), 28u);

    // A new process with no --set at all, so the values it lists can only come from the state file
    // or the defaults.
    const tool::Outcome restored =
        tool::run({"--plugin", testhost::pluginPath(), "--load-state", state, "--list"});
    ASSERT_EQ(restored.status, 0) << restored.err;
    EXPECT_EQ(displays(restored.out), expected) << restored.out;
}

// A preset, named in any case, sets all seven parameters; a --set after it
// changes one; the listing shows every preset; and a render with the preset
// is the render with its seven values set one by one.
TEST(Render, APresetSetsAllSevenAndSettingsOverrideIt)
{
    // The display name in two spellings and the id with its hyphen must all find the same preset.
    const std::string names[] = {"Slow Sweep", "SLOW sweep", "slow-sweep"};
    for (const std::string& name : names) {
        const tool::Outcome listed = tool::run(
            {"--plugin", testhost::pluginPath(), "--preset", name, "--set", "output=0.25", "--list"});
        ASSERT_EQ(listed.status, 0) << listed.err;
        const Preset& preset = *findPreset("slow-sweep");
        std::map<std::string, std::string> expected;
        // `field` is a pointer to member, so one loop reads each parameter out of the preset.
        // Output alone is expected at 0.25, from the --set that follows the preset.
        for (const ParameterInfo& info : kParameterTable) {
            expected[info.name] = sixPlaces(info.index == kOutput ? 0.25f : preset.values.*info.field);
        }
        // Compares the value column, not the display text, which cuts digits where sixPlaces()
        // rounds.
        EXPECT_EQ(column(listed.out, Column::value), expected) << name << "\n" << listed.out;
        for (const Preset& shown : kPresetTable) {
            // The spaces around the name and the id keep a longer word that merely contains one
            // from passing as it.
            EXPECT_NE(listed.out.find(std::string("  ") + shown.name + " "), std::string::npos)
                << shown.name;
            EXPECT_NE(listed.out.find(std::string(" ") + shown.id + " "), std::string::npos)
                << shown.id;
        }
    }

    tool::Folder folder;
    tool::writeAudio(folder / "in.wav", testhost::musicLike(20000), 44100,
                     SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    for (const Preset& preset : kPresetTable) {
        std::vector<std::string> bySets = {"--plugin", testhost::pluginPath()};
        for (const ParameterInfo& info : kParameterTable) {
            char value[32];
            // Nine significant digits are enough to bring any float back exactly, so these
            // settings can equal the preset's to the last bit.
            std::snprintf(value, sizeof value, "%.9g", static_cast<double>(preset.values.*info.field));
            bySets.insert(bySets.end(), {"--set", std::string(info.name) + "=" + value});
        }
        bySets.insert(bySets.end(), {folder / "in.wav", folder / "sets.wav"});
        const tool::Outcome a = tool::run(
            {"--plugin", testhost::pluginPath(), "--preset", preset.id, folder / "in.wav", folder / "preset.wav"});
        const tool::Outcome b = tool::run(bySets);
        ASSERT_EQ(a.status, 0) << a.err;
        ASSERT_EQ(b.status, 0) << b.err;
        // Whole files are compared. Each render is a process of its own, so both start from the
        // same rand() and their noise agrees.
        EXPECT_EQ(tool::bytesOf(folder / "preset.wav"), tool::bytesOf(folder / "sets.wav")) << preset.name;
    }
}

// Without sox the demo writes its audio, says there are no spectrograms and
// succeeds, however the system reports a program it cannot find.
TEST(Demo, WithoutSoxWritesItsAudioAndSucceeds)
{
    tool::Folder folder;
    // Stays empty, so a run that looks for its programs there finds no sox.
    tool::Folder noPrograms;
    const std::string place = folder / "demo";
    const tool::Outcome outcome =
        tool::run({"--plugin", testhost::pluginPath(), "--demo", place}, 0, noPrograms / "");
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("sox is not installed"), std::string::npos) << outcome.out;
    EXPECT_EQ(tool::readAudio(place + "/demo-out.wav").info.channels, 2);
    EXPECT_FALSE(std::filesystem::exists(place + "/demo-in.png"));
}

// Neither folder exists beforehand, and "second/nested" lacks its parent too, so the demo has to
// make both levels.
TEST(Demo, WritesItsFilesTheSameEachTime)
{
    tool::Folder folder;
    const std::string first = folder / "first";
    const std::string second = folder / "second/nested";
    for (const std::string& place : {first, second}) {
        const tool::Outcome outcome = tool::run({"--plugin", testhost::pluginPath(), "--demo", place});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
    }
    const tool::Audio in = tool::readAudio(first + "/demo-in.wav");
    const tool::Audio out = tool::readAudio(first + "/demo-out.wav");
    for (const tool::Audio* audio : {&in, &out}) {
        EXPECT_EQ(audio->info.channels, 2);
        EXPECT_EQ(audio->info.samplerate, 44100);
        // Longer than five seconds, 220500 frames at this rate.
        EXPECT_GT(audio->info.frames, 5 * 44100);
    }
    ASSERT_EQ(in.signal.frames(), out.signal.frames());
    // The mean absolute difference of the left channels must exceed 0.01. A demo that passed its
    // input through unchanged would give 0 and fail, though its files would still be the same each
    // time.
    double difference = 0.0;
    for (std::size_t i = 0; i < in.signal.frames(); ++i) {
        difference += std::abs(out.signal.left[i] - in.signal.left[i]);
    }
    EXPECT_GT(difference / static_cast<double>(in.signal.frames()), 0.01);

    for (const char* name : {"/demo-in.wav", "/demo-out.wav"}) {
        EXPECT_TRUE(tool::bytesOf(first + name) == tool::bytesOf(second + name)) << name;
    }
    // The pictures exist only where sox does. Just their first four bytes are checked, not that
    // two runs agree. The \x89 escape ends before the P, which is no hex digit.
    if (soxInstalled()) {
        for (const char* name : {"/demo-in.png", "/demo-out.png"}) {
            EXPECT_EQ(tool::bytesOf(first + name).substr(0, 4), "\x89PNG") << name;
        }
    }
}
