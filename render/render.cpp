#include "render/render.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <vector>

#include "render/audiofile.h"
#include "render/failure.h"
#include "render/progress.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int /*signal*/)
{
    stopRequested = 1;
}

// The input, then the tail's silence, cut into blocks of one size throughout.
template <typename Sample>
void runBlocks(Plugin& plugin, InputFile& input, OutputFile& output, const RenderJob& job,
               std::int64_t tailFrames, Progress& progress)
{
    const auto block = static_cast<std::size_t>(job.block);
    std::vector<Sample> inL(block), inR(block), outL(block), outR(block);
    Sample* inputs[2] = {inL.data(), inR.data()};
    Sample* outputs[2] = {outL.data(), outR.data()};
    bool inputLeft = true;
    std::int64_t done = 0;
    for (;;) {
        std::size_t frames = inputLeft ? input.read(inL.data(), inR.data(), block) : 0;
        inputLeft = frames == block;
        const auto silence = static_cast<std::size_t>(
            std::min<std::int64_t>(tailFrames, static_cast<std::int64_t>(block - frames)));
        std::fill(inL.begin() + frames, inL.begin() + frames + silence, Sample(0));
        std::fill(inR.begin() + frames, inR.begin() + frames + silence, Sample(0));
        tailFrames -= static_cast<std::int64_t>(silence);
        frames += silence;
        if (frames == 0) {
            return;
        }
        plugin.process(inputs, outputs, static_cast<int>(frames));
        output.write(outL.data(), outR.data(), frames);
        done += static_cast<std::int64_t>(frames);
        progress.update(done);
        if (stopRequested != 0) {
            throw Failure("stopped: " + job.output + " was not written");
        }
    }
}

}  // namespace

void renderFile(Plugin& plugin, const RenderJob& job)
{
    if (job.doublePrecision && !plugin.hasDoublePath()) {
        throw Failure(plugin.path() + ": the effect has no 64-bit processing path");
    }
    InputFile input(job.input);
    const double rate = input.sampleRate();
    OutputFile output(job.output, outputFormat(job.output, input.format(), job.sampleType, rate),
                      rate);
    const auto tailFrames = static_cast<std::int64_t>(job.tail * rate + 0.5);
    Progress progress(job.output, input.frames() + tailFrames);
    plugin.start(rate, job.block, job.doublePrecision);
    if (job.doublePrecision) {
        runBlocks<double>(plugin, input, output, job, tailFrames, progress);
    } else {
        runBlocks<float>(plugin, input, output, job, tailFrames, progress);
    }
    plugin.stop();
    output.commit();
}

void stopRendersOnSignals()
{
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}
