/*
 * Turns the argument list into an Options record in two stages. A single pass over the arguments
 * checks each value on its own and sets names without a dash aside; after it, the combination as a
 * whole is checked and those names become inputs and output. Whatever cannot be accepted is thrown
 * as UsageFailure with a message that quotes the offending text. The help and version texts are
 * kept here too, so a changed option and its description can be edited together.
 */
#include "render/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "render/audiofile.h"
#include "render/failure.h"
#include "version/version.h"

namespace {

// Upper bounds of the values accepted; the bound itself still passes.
constexpr int kMaxBlock = 65536;
constexpr double kMaxTail = 3600.0;
constexpr int kMaxJobs = 1024;

// True only if the whole text is one finite number. strtod stops at the first character it cannot
// use, so "0.8x" leaves `end` on the x and is refused; "1e999" is refused through errno, and "nan"
// and "inf" through isfinite. `number` may be overwritten even when the answer is false.
bool readNumber(const std::string& text, double& number)
{
    // For an empty text strtod would leave `end` on the terminator and return 0, which the test
    // below would accept.
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    number = std::strtod(text.c_str(), &end);
    return errno == 0 && *end == '\0' && std::isfinite(number);
}

int readWhole(const std::string& option, const std::string& text, int low, int high)
{
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(text.c_str(), &end, 10);
    // The range is checked while the number is still a long, so the cast to int below cannot cut a
    // large value down to one that seems to fit. Base 10 makes "010" ten, not eight.
    if (text.empty() || errno != 0 || *end != '\0' || number < low || number > high) {
        throw UsageFailure(option + " takes a whole number from " + std::to_string(low) +
                           " to " + std::to_string(high) + ", not '" + text + "'");
    }
    return static_cast<int>(number);
}

Setting readSetting(const std::string& text)
{
    // Splits at the first '=', so "a=b=1" gives the name "a" and the value "b=1", which is then
    // refused as no number. A missing name is refused here, but whether the plug-in has such a
    // parameter is only found out when makeInstance looks it up.
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0) {
        throw UsageFailure("--set takes NAME=VALUE, not '" + text + "'");
    }
    const std::string value = text.substr(equals + 1);
    double number = 0.0;
    if (!readNumber(value, number)) {
        throw UsageFailure("--set " + text + ": '" + value + "' is not a number");
    }
    if (number < 0.0 || number > 1.0) {
        throw UsageFailure("--set " + text + ": the value must lie from 0 to 1");
    }
    return Setting{text.substr(0, equals), static_cast<float>(number), text};
}

// Returns a pointer that is never null: an unknown name throws, with the names of the whole table
// joined by commas.
const Preset* readPreset(const std::string& name)
{
    const Preset* preset = findPreset(name);
    if (preset == nullptr) {
        std::string names;
        for (const Preset& known : kPresetTable) {
            names += std::string(names.empty() ? "" : ", ") + known.name;
        }
        throw UsageFailure("unknown preset '" + name + "'; the presets are: " + names);
    }
    return preset;
}

}  // namespace

Options parseOptions(const std::vector<std::string>& arguments)
{
    Options options;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // A copy, because the --name=VALUE form is cut down to its name below.
        std::string option = arguments[i];
        if (option.size() < 2 || option[0] != '-') {  // "-" too is a name
            positional.push_back(option);
            continue;
        }
        if (option == "--") {
            // Whatever follows is taken as a name, even if it starts with a dash, so a file called
            // -x.wav can be given.
            positional.insert(positional.end(), arguments.begin() + i + 1, arguments.end());
            break;
        }
        if (option == "-h" || option == "--help") {
            // Returns at once, so later arguments are not looked at and the checks after the loop
            // do not apply; a bad argument before this one has already thrown.
            options.help = true;
            return options;
        }
        if (option == "--version") {
            options.version = true;
            return options;
        }
        if (option == "--list") {
            options.list = true;
            continue;
        }
        if (option == "--force") {
            options.force = true;
            continue;
        }
        // Must come before the general case, which would see "-j4" as an unknown option. The size
        // test leaves a bare "-j" to that case, and "--jobs" does not match because its second
        // character is a dash.
        if (option.size() > 2 && option.compare(0, 2, "-j") == 0) {  // -j4 as -j 4
            options.jobs = readWhole("-j", option.substr(2), 1, kMaxJobs);
            continue;
        }
        // Every other option takes a value, as --name VALUE or --name=VALUE.
        std::string value;
        // Only the first '=' divides option and value: "--set=MoveFrq=0.8" becomes the option
        // "--set" with the value "MoveFrq=0.8".
        const std::size_t equals = option.find('=');
        if (equals != std::string::npos) {
            value = option.substr(equals + 1);
            option.resize(equals);
        } else if (i + 1 < arguments.size()) {
            // The next argument is used up whatever it looks like: in "--tail --list" the text
            // "--list" is the value, and is refused as no number. Stepping `i` keeps it from being
            // read again as an option.
            value = arguments[++i];
        } else {
            throw UsageFailure(option + " needs a value");
        }
        if (option == "--plugin") {
            options.plugin = value;
        } else if (option == "--preset") {
            // A repeated option replaces the earlier value, here and below; only --set adds to a
            // list.
            options.preset = readPreset(value);
        } else if (option == "--set") {
            options.settings.push_back(readSetting(value));
        } else if (option == "--load-state") {
            options.loadState = value;
        } else if (option == "--save-state") {
            options.saveState = value;
        } else if (option == "--block") {
            options.block = readWhole(option, value, 1, kMaxBlock);
        } else if (option == "--precision") {
            if (value != "32" && value != "64") {
                throw UsageFailure("--precision takes 32 or 64, not '" + value + "'");
            }
            options.precision = value == "64" ? 64 : 32;
        } else if (option == "--tail") {
            double seconds = 0.0;
            // readNumber comes first, so the range is only tested on a finite number. The message
            // spells out 3600 itself and has to change together with kMaxTail.
            if (!readNumber(value, seconds) || seconds < 0.0 || seconds > kMaxTail) {
                throw UsageFailure("--tail takes seconds from 0 to 3600, not '" + value + "'");
            }
            options.tail = seconds;
        } else if (option == "--format") {
            if (value != "float" && value != "double" && value != "pcm16" && value != "pcm24" &&
                value != "pcm32") {
                throw UsageFailure("--format takes float, double, pcm16, pcm24 or pcm32, not '" +
                                   value + "'");
            }
            options.format = value;
        } else if (option == "--type") {
            // Zero means that no container has this name, so a misspelt type is refused before any
            // file is touched.
            if (containerNamed(value) == 0) {
                throw UsageFailure("--type takes a container such as wav, flac, aiff, au or ogg, "
                                   "not '" + value + "'");
            }
            options.type = value;
        } else if (option == "--out-dir") {
            // An empty string stands for "not given" in `outDir`, and in `demo` further down.
            // Accepting an empty value would make the option vanish without a word.
            if (value.empty()) {
                throw UsageFailure("--out-dir needs a folder");
            }
            options.outDir = value;
        } else if (option == "-j" || option == "--jobs") {
            options.jobs = readWhole(option, value, 1, kMaxJobs);
        } else if (option == "--demo") {
            if (value.empty()) {
                throw UsageFailure("--demo needs a folder");
            }
            options.demo = value;
        } else {
            throw UsageFailure("unknown option '" + option + "'");
        }
    }

    // These two do their work with the plug-in alone, so they may stand without any file names.
    const bool onlyThePlugin = options.list || !options.saveState.empty();
    // The shapes of a command line are tried in a fixed order: demo, then folder, then one input
    // and one output. For the demo `inputs` and `output` stay unset, since runDemo chooses its own
    // names.
    if (!options.demo.empty()) {
        if (!positional.empty() || !options.outDir.empty()) {
            throw UsageFailure("--demo takes no INPUT, OUTPUT or --out-dir");
        }
    } else if (!options.outDir.empty()) {
        if (positional.empty()) {
            throw UsageFailure("expected INPUT... before --out-dir");
        }
        for (const std::string& input : positional) {
            if (input == "-") {
                throw UsageFailure("standard input has no name for --out-dir to take: "
                                   "give it as INPUT - OUTPUT");
            }
        }
        // Any number of inputs from one up is fine here; `output` stays empty.
        options.inputs = positional;
    } else if (positional.size() == 2) {
        options.inputs = {positional[0]};
        options.output = positional[1];
    } else if (!(positional.empty() && onlyThePlugin)) {
        // One name alone, or three and more without --out-dir, ends here. So does --list with a
        // single name, because the exception holds only when there are no names at all.
        throw UsageFailure("expected INPUT and OUTPUT");
    }
    if (options.output == "-") {
        // Standard output has no name to take the container from, and carries
        // nothing but the audio.
        if (options.type.empty()) {
            throw UsageFailure("- as OUTPUT needs --type wav, flac, au or ogg");
        }
        // The listing would be mixed into the audio stream and spoil it for the program reading
        // it.
        if (options.list) {
            throw UsageFailure("--list prints on standard output, which - as OUTPUT fills with audio");
        }
    }
    return options;
}

// The man page is made from this text by help2man, which reads "Usage:" and
// "or:" as the synopsis, "Options:" and "Examples:" as sections, and the
// "Exit status:" block as one more: keep those headings as they are.
const char* usageText()
{
    // Adjacent literals join into one string, so each line needs its own \n. Defaults and accepted
    // values are written out by hand here and do not follow the code when it changes.
    return "Usage: lumpet-render [options] INPUT OUTPUT\n"
           "  or:  lumpet-render [options] INPUT... --out-dir DIR\n"
           "  or:  lumpet-render [options] --demo DIR\n"
           "  or:  lumpet-render [options] --list | --save-state FILE\n"
           "Runs a stereo VST 2.4 effect over audio files, block by block, as a host does.\n"
           "A mono input feeds both channels; the output is stereo, in the container its\n"
           "name's extension gives (or --type) and in the input's sample type (or --format).\n"
           "With --out-dir each INPUT is rendered into DIR under its own name, several at\n"
           "once, each exactly as it would be alone. - as INPUT reads standard input (a WAV\n"
           "stream from sox or ffmpeg, say); - as OUTPUT writes standard output, in the\n"
           "container --type names. Messages and progress go to standard error only.\n"
           "\n"
           "Options:\n"
           "  --plugin PATH        the effect library (default: the Lumpet library beside\n"
           "                       this program, then $VST_PATH, ~/.vst, /usr/local/lib/vst,\n"
           "                       /usr/lib/vst)\n"
           "  --preset NAME        start from one of Lumpet's factory presets, by name or\n"
           "                       id (any case); --set then changes single parameters\n"
           "  --set NAME=VALUE     set a parameter, by name (any case) or index, to 0..1;\n"
           "                       may be repeated\n"
           "  --list               print the plug-in's identity and parameters, and\n"
           "                       Lumpet's presets\n"
           "  --load-state FILE    restore the plug-in's state chunk from FILE\n"
           "  --save-state FILE    save the plug-in's state chunk to FILE\n"
           "  --block N            frames per block (default 512)\n"
           "  --precision 32|64    processing path (default 32; 64 if the plug-in has it)\n"
           "  --tail SECONDS       silence rendered after the input (default 0)\n"
           "  --format TYPE        output sample type: float, double, pcm16, pcm24, pcm32\n"
           "  --type CONTAINER     output container: wav, flac, aiff, au, ogg, ... (for - as\n"
           "                       OUTPUT: wav, flac, au or ogg); with --out-dir the outputs\n"
           "                       take its extension\n"
           "  --out-dir DIR        render every INPUT into DIR under its own name\n"
           "  -j, --jobs N         files rendered at once with --out-dir (default: one per\n"
           "                       processor this program may use)\n"
           "  --force              let --out-dir replace outputs that exist already\n"
           "  --demo DIR           render a built-in demo into DIR/demo-in.wav and\n"
           "                       DIR/demo-out.wav (and spectrograms, if sox is installed)\n"
           "  -h, --help           this text\n"
           "  --version            the program's name and version\n"
           "\n"
           "Exit status:\n"
           "  0  done: every file asked for is written\n"
           "  1  the work failed (a file, the plug-in or a setting), or a signal stopped it\n"
           "  2  the command line cannot be run\n"
           "\n"
           "Examples:\n"
           "  $ lumpet-render --list\n"
           "  $ lumpet-render --preset quick-wah song.wav song-wah.wav\n"
           "  $ lumpet-render --set MoveFrq=0.8 song.wav song-wah.wav\n"
           "  $ lumpet-render --tail 2 --format pcm24 in.flac out.flac\n"
           "  $ lumpet-render --preset vowel -j 4 *.wav --out-dir wah\n"
           "  $ lumpet-render --type flac *.wav --out-dir wah\n"
           "  $ ffmpeg -i in.m4a -f wav - | lumpet-render - out.wav\n"
           "  $ lumpet-render --type wav in.wav - | ffmpeg -i - out.opus\n"
           "  $ lumpet-render --demo demo\n";
}

std::string versionText()
{
    // Holds no line break; main adds it when printing.
    return std::string("lumpet-render ") + kVersionText;
}
