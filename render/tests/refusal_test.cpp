// Bad input: one clear line on standard error, a non-zero exit, and no output
// file, not even a partly written one beside it.
#include <gtest/gtest.h>

#include <fstream>

#include "render/tests/tool.h"

namespace {

// One command line that must be refused. Both `arguments` and `says` go through tool::placed, so a
// message can name paths in the folder that is made afresh for its case.
struct Refusal {
    const char* name;
    std::vector<std::string> arguments;  // "@" is the test's folder
    const char* says;                    // part of the one line on standard error
    // Handed to tool::run; only the disk-full case sets it, and the others leave it at 0.
    long fileSizeLimit = 0;
};

}  // namespace

TEST(Refusal, OneLineNonZeroExitAndNoOutput)
{
    const std::string effect = testhost::pluginPath();
    const Refusal cases[] = {
        {"missing input", {"@/missing.wav", "@/out.wav"}, "cannot read @/missing.wav: No such file"},
        {"input that is no audio", {"@/notes.txt", "@/out.wav"}, "cannot read @/notes.txt: "},
        {"output folder missing", {"@/in.wav", "@/nowhere/out.wav"},
         "cannot write @/nowhere/out.wav: No such file"},
        {"output name of no audio type", {"@/in.wav", "@/out.xyz"}, "extension .xyz"},
        {"sample type the container cannot hold", {"--format", "float", "@/in.wav", "@/out.flac"},
         "does not hold float samples"},
        {"disk full while writing", {"@/in.wav", "@/out.wav"}, "cannot write @/out.wav: ", 65536},
        {"library that is no library", {"--plugin", "@/notes.txt", "@/in.wav", "@/out.wav"},
         "cannot load @/notes.txt: "},
        {"library without an entry point", {"--plugin", NO_ENTRY_PATH, "@/in.wav", "@/out.wav"},
         "is not a VST 2.4 plug-in: it has no VSTPluginMain or main"},
        {"effect with one input and one output", {"--plugin", MONO_EFFECT_PATH, "@/in.wav", "@/out.wav"},
         "the effect has 1 inputs and 1 outputs; lumpet-render needs 2 and 2"},
        {"unknown parameter", {"--set", "Cutoff=0.5", "@/in.wav", "@/out.wav"},
         "unknown parameter 'Cutoff'; the plug-in has: Attack, Release, BaseFrq, MoveFrq, BaseRes, MoveRes, Output"},
        {"unknown preset", {"--preset", "Wobble", "@/in.wav", "@/out.wav"},
         "unknown preset 'Wobble'; the presets are: Quick Wah, Slow Sweep, Reverse Sweep, Vowel, Touch"},
        {"preset for another effect", {"--plugin", STEREO_EFFECT_PATH, "--preset", "vowel", "@/in.wav", "@/out.wav"},
         "the preset 'Vowel' is Lumpet's, and "},
        {"parameter index out of range", {"--set", "7=0.5", "@/in.wav", "@/out.wav"}, "no parameter 7"},
        {"value that is no number", {"--set", "Attack=loud", "@/in.wav", "@/out.wav"},
         "--set Attack=loud: 'loud' is not a number"},
        {"value outside 0..1", {"--set", "Attack=1.5", "@/in.wav", "@/out.wav"}, "from 0 to 1"},
        {"state of the wrong size", {"--load-state", "@/short.state", "@/in.wav", "@/out.wav"},
         "@/short.state: 27 bytes, but the plug-in's state is 28 bytes"},
        {"no output named", {"@/in.wav"}, "expected INPUT and OUTPUT"},
    };
    // Each case gets its own folder with the same three files, so nothing that one run leaves
    // behind can hide or cause a failure in the next.
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        tool::Folder folder;
        const std::string& here = folder.path();
        // 100000 stereo float frames are 800000 bytes of samples, far above the 65536 that the
        // disk-full case allows, so that render fails midway and not at its start.
        tool::writeAudio(folder / "in.wav", testhost::musicLike(100000), 44100,
                         SF_FORMAT_WAV | SF_FORMAT_FLOAT);
        std::ofstream(folder / "notes.txt") << "not audio, not a library\n";
        // One byte short of the 28 that the plug-in's state takes, the nearest miss on that side.
        std::ofstream(folder / "short.state") << std::string(27, '\0');
        // Listed after the inputs are written and before the run, so any name that the run adds or
        // removes shows in the comparison at the end.
        const auto before = folder.names();

        // The real plug-in comes first and the case's own words after it. Cases that name another
        // library thus pass --plugin twice and rely on the later one being used.
        std::vector<std::string> arguments = {"--plugin", effect};
        const std::vector<std::string> own = tool::placed(c.arguments, here);
        arguments.insert(arguments.end(), own.begin(), own.end());
        const tool::Outcome outcome = tool::run(arguments, c.fileSizeLimit);

        // Any failure status will do here; which status belongs to which kind of failure is
        // checked in the command line tests.
        EXPECT_NE(outcome.status, 0);
        tool::expectOneLine(outcome, tool::placed({c.says}, here)[0]);
        EXPECT_EQ(folder.names(), before);
    }
}
