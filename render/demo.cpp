/*
 * Writes a synthesised signal to a WAV file, renders that file through the plug-in into a second
 * one, then has the external program sox draw a picture of each. The files come in that order
 * because the render and sox both read from disk what the step before left there. A missing sox
 * costs only the pictures, while a sox that runs and fails ends the demo with a Failure.
 */
#include "render/demo.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "render/audiofile.h"
#include "render/demo_signal.h"
#include "render/failure.h"

extern char** environ;

namespace {

// False when sox is not installed; throws Failure when it fails.
bool drawSpectrogram(const std::string& audio, const std::string& picture, const std::string& title)
{
    std::vector<std::string> arguments = {"sox", "-V1", audio, "-n", "remix", "-", "rate", "16k", "spectrogram",
                                          "-x", "1000", "-y", "400", "-z", "100",
                                          "-t", title, "-c", "", "-o", picture};
    // These pointers reach into the strings of `arguments`, which must stay unchanged until the
    // spawn; the null pointer marks the end.
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "sox", nullptr, nullptr, argv.data(), environ);
    // posix_spawnp returns its error number instead of setting errno.
    if (spawned == ENOENT) {
        return false;
    }
    int status = 0;
    // The wait runs only if a child was started. A child killed by a signal counts as not exited
    // and ends in the Failure below.
    const bool exited = spawned == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status);
    // posix_spawnp may also report a program it cannot run after it has
    // returned, as the child's exit status 127 (qemu's user mode does).
    if (exited && WEXITSTATUS(status) == 127) {
        return false;
    }
    if (!exited || WEXITSTATUS(status) != 0) {
        throw Failure("sox could not draw " + picture);
    }
    return true;
}

}  // namespace

void runDemo(Plugin& plugin, const std::string& folder, RenderJob job)
{
    makeFolder(folder);
    job.input = folder + "/demo-in.wav";
    job.output = folder + "/demo-out.wav";
    {
        // The block closes the input before the render opens it by name.
        std::vector<float> left, right;
        synthesiseDemo(left, right);
        OutputFile input(job.input, SF_FORMAT_WAV | SF_FORMAT_FLOAT, kDemoRate);
        input.write(left.data(), right.data(), left.size());
        input.commit();
    }
    {
        Progress progress(job.output, 1, 0);
        renderFile(plugin, job, progress);
    }
    std::printf("%s  the demo input: drums and a bass line\n", job.input.c_str());
    std::printf("%s  the same through %s\n", job.output.c_str(), plugin.path().c_str());
    const std::string inPicture = folder + "/demo-in.png";
    const std::string outPicture = folder + "/demo-out.png";
    if (drawSpectrogram(job.input, inPicture, "demo-in.wav: the input") &&
        drawSpectrogram(job.output, outPicture, "demo-out.wav: through the effect")) {
        std::printf("%s, %s  their spectrograms\n", inPicture.c_str(), outPicture.c_str());
    } else {
        std::printf("(sox is not installed: no spectrograms)\n");
    }
}
