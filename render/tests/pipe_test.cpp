// Standard input and output as audio streams: what sox and ffmpeg write into a
// pipe is read to its end, and what lumpet-render writes into a pipe or a file
// is read back by sox and ffmpeg; the samples are those of the file render.
#include <gtest/gtest.h>

#include "render/tests/tool.h"

namespace {

constexpr std::size_t kFrames = 50000;  // more than one of the tool's slots

std::string quoted(const std::string& path)
{
    return "'" + path + "'";
}

std::string renderCommand(const std::string& options)
{
    return "$RENDER --plugin " + quoted(testhost::pluginPath()) + " --preset vowel " + options;
}

void expectSameSamples(const std::string& got, const std::string& want)
{
    const tool::Audio a = tool::readAudio(got);
    const tool::Audio b = tool::readAudio(want);
    ASSERT_EQ(a.info.channels, 2) << got;
    ASSERT_EQ(a.signal.frames(), b.signal.frames()) << got;
    EXPECT_TRUE(a.signal.left == b.signal.left && a.signal.right == b.signal.right) << got;
}

// Puts `value` in place of each `name` in `text`.
std::string with(std::string text, const std::string& name, const std::string& value)
{
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size())) {
        text.replace(at, name.size(), value);
    }
    return text;
}

}  // namespace

// What sox and ffmpeg write into a pipe (a WAV of unknown length) renders to
// the very bytes that the same program's file gives.
TEST(Pipe, StandardInputFromSoxAndFfmpeg)
{
    if (const std::string missing = tool::unavailable({"sox", "ffmpeg"}); !missing.empty()) {
        GTEST_SKIP() << missing << " is not installed";
    }
    const struct {
        const char* name;
        int format;
        int channels;
        const char* convert;  // IN into OUT as WAV; OUT "-" is standard output
    } cases[] = {
        {"sox, stereo float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, "sox -V1 IN -t wav OUT"},
        {"sox, mono 16-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, "sox -V1 IN -t wav OUT"},
        {"ffmpeg, stereo float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2,
         "ffmpeg -nostdin -v error -i IN -c:a pcm_f32le -f wav OUT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tool::Folder folder;
        tool::writeAudio(folder / "in.wav", testhost::musicLike(kFrames), 44100, c.format, c.channels);
        const std::string convert = with(c.convert, "IN", quoted(folder / "in.wav"));
        const tool::Outcome alone = tool::shell(with(convert, "OUT", quoted(folder / "converted.wav")) + " && " +
                                                renderCommand(quoted(folder / "converted.wav") + " " +
                                                              quoted(folder / "alone.wav")));
        ASSERT_EQ(alone.status, 0) << alone.err;
        const tool::Outcome piped =
            tool::shell(with(convert, "OUT", "-") + " | " + renderCommand("- " + quoted(folder / "piped.wav")));
        ASSERT_EQ(piped.status, 0) << piped.err;
        EXPECT_EQ(piped.out + piped.err, "");
        const std::string want = tool::bytesOf(folder / "alone.wav");
        ASSERT_FALSE(want.empty());
        EXPECT_TRUE(tool::bytesOf(folder / "piped.wav") == want);
    }
}

// Into a file, standard output is the file render's very bytes; into a pipe
// it is a WAV stream that sox and ffmpeg read as they read the file render.
TEST(Pipe, StandardOutputIntoAFileAndIntoSoxAndFfmpeg)
{
    if (const std::string missing = tool::unavailable({"sox", "ffmpeg"}); !missing.empty()) {
        GTEST_SKIP() << missing << " is not installed";
    }
    tool::Folder folder;
    tool::writeAudio(folder / "in.wav", testhost::musicLike(kFrames), 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    const std::string in = quoted(folder / "in.wav");
    const char* const readers[] = {"sox -V1 -t wav SOURCE -e floating-point -b 32 OUT",
                                   "ffmpeg -nostdin -v error -y -f wav -i SOURCE -c:a pcm_f32le OUT"};
    for (const char* format : {"float", "pcm24", "pcm16"}) {
        SCOPED_TRACE(format);
        const std::string options = std::string("--format ") + format + " ";
        const std::string alone = quoted(folder / "alone.wav");
        ASSERT_EQ(tool::shell(renderCommand(options + in + " " + alone)).status, 0);

        const tool::Outcome file =
            tool::shell(renderCommand(options + "--type wav " + in + " - >" + quoted(folder / "file.wav")));
        ASSERT_EQ(file.status, 0) << file.err;
        EXPECT_EQ(file.err, "");
        EXPECT_TRUE(tool::bytesOf(folder / "file.wav") == tool::bytesOf(folder / "alone.wav"));

        for (const std::string reader : readers) {
            SCOPED_TRACE(reader);
            const tool::Outcome fromFile =
                tool::shell(with(with(reader, "SOURCE", alone), "OUT", quoted(folder / "from-file.wav")));
            ASSERT_EQ(fromFile.status, 0) << fromFile.err;
            const tool::Outcome fromPipe = tool::shell(renderCommand(options + "--type wav " + in + " -") + " | " +
                                                       with(with(reader, "SOURCE", "-"), "OUT", quoted(folder / "from-pipe.wav")));
            ASSERT_EQ(fromPipe.status, 0) << fromPipe.err;
            EXPECT_EQ(fromPipe.err, "");
            expectSameSamples(folder / "from-pipe.wav", folder / "from-file.wav");
        }
    }
    // A container libsndfile cannot stream is refused before it writes a byte.
    const tool::Outcome aiff = tool::shell(renderCommand("--type aiff " + in + " - | wc -c"));
    EXPECT_EQ(aiff.out, "0\n");
    EXPECT_NE(aiff.err.find("cannot write standard output into a pipe in that container"), std::string::npos)
        << aiff.err;
}
