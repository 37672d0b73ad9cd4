#include "render/render.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "render/audiofile.h"
#include "render/failure.h"
#include "render/slotqueue.h"
#include "render/stop.h"

namespace {

// A few slots in flight: one being read, one processed, one written, one spare.
constexpr int kRingSize = 4;
// A slot holds whole blocks, at least this many frames, so that the disk sees
// large reads and writes whatever the block size.
constexpr std::size_t kSlotFrames = 16384;

template <typename Sample>
struct Slot {
    explicit Slot(std::size_t size) : inL(size), inR(size), outL(size), outR(size) {}
    std::vector<Sample> inL, inR, outL, outR;
    std::size_t frames = 0;  // 0: the stream has ended
};

// The first failure of any stage; it calls the render off for the others.
class Stages {
public:
    template <typename Work>
    void guard(Work work)
    {
        try {
            work();
        } catch (...) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!failure_) {
                failure_ = std::current_exception();
            }
            for (SlotQueue* queue : {&free, &filled, &processed}) {
                queue->cancel();
            }
        }
    }
    void rethrow()
    {
        if (failure_) {
            std::rethrow_exception(failure_);
        }
    }
    SlotQueue free{kRingSize}, filled{kRingSize}, processed{kRingSize};

private:
    std::mutex mutex_;
    std::exception_ptr failure_;
};

// The input, then the tail's silence, cut into blocks of one size throughout:
// every slot but the last holds a whole number of blocks, and the processing
// thread cuts it into the same blocks a block-by-block loop would read.
template <typename Sample>
void renderThrough(Plugin& plugin, InputFile& input, OutputFile& output, const RenderJob& job,
                   std::int64_t tailFrames, Progress& progress)
{
    const auto block = static_cast<std::size_t>(job.block);
    const std::size_t slotFrames = block * ((kSlotFrames + block - 1) / block);
    std::vector<Slot<Sample>> ring;
    ring.reserve(kRingSize);
    Stages stages;
    for (int i = 0; i < kRingSize; ++i) {
        ring.emplace_back(slotFrames);
        stages.free.push(i);
    }

    // Reader thread: fills free slots; the last one it hands on is empty.
    std::thread reader([&] {
        stages.guard([&] {
            bool inputLeft = true;
            for (;;) {
                const int index = stages.free.pop();
                if (index < 0) {
                    return;
                }
                Slot<Sample>& slot = ring[static_cast<std::size_t>(index)];
                std::size_t frames =
                    inputLeft ? input.read(slot.inL.data(), slot.inR.data(), slotFrames) : 0;
                inputLeft = frames == slotFrames;
                const auto silence = static_cast<std::size_t>(std::min<std::int64_t>(
                    tailFrames, static_cast<std::int64_t>(slotFrames - frames)));
                std::fill_n(slot.inL.begin() + frames, silence, Sample(0));
                std::fill_n(slot.inR.begin() + frames, silence, Sample(0));
                tailFrames -= static_cast<std::int64_t>(silence);
                slot.frames = frames + silence;
                const bool ended = slot.frames == 0;
                stages.filled.push(index);  // the slot is the next stage's from here on
                if (ended) {
                    return;
                }
            }
        });
    });
    // Writer thread: writes processed slots and gives them back to the reader.
    std::thread writer([&] {
        stages.guard([&] {
            for (;;) {
                const int index = stages.processed.pop();
                if (index < 0) {
                    return;
                }
                const Slot<Sample>& slot = ring[static_cast<std::size_t>(index)];
                if (slot.frames == 0) {
                    return;
                }
                output.write(slot.outL.data(), slot.outR.data(), slot.frames);
                stages.free.push(index);
            }
        });
    });
    // This thread: the effect, block after block, on the slots in order.
    stages.guard([&] {
        for (;;) {
            const int index = stages.filled.pop();
            if (stopRequested()) {
                throw Failure("stopped: " + shownName(job.output, true) + " was not written");
            }
            if (index < 0) {
                return;  // another stage failed
            }
            Slot<Sample>& slot = ring[static_cast<std::size_t>(index)];
            const std::size_t frames = slot.frames;
            for (std::size_t at = 0; at < frames; at += block) {
                Sample* inputs[2] = {slot.inL.data() + at, slot.inR.data() + at};
                Sample* outputs[2] = {slot.outL.data() + at, slot.outR.data() + at};
                plugin.process(inputs, outputs, static_cast<int>(std::min(block, frames - at)));
            }
            progress.addFrames(static_cast<std::int64_t>(frames));
            stages.processed.push(index);  // the slot is the writer's from here on
            if (frames == 0) {
                return;
            }
        }
    });
    reader.join();
    writer.join();
    stages.rethrow();
    if (stopRequested()) {
        throw Failure("stopped: " + shownName(job.output, true) + " was not written");
    }
}

}  // namespace

void renderFile(Plugin& plugin, const RenderJob& job, Progress& progress)
{
    if (job.doublePrecision && !plugin.hasDoublePath()) {
        throw Failure(plugin.path() + ": the effect has no 64-bit processing path");
    }
    InputFile input(job.input);
    const double rate = input.sampleRate();
    OutputFile output(job.output,
                      outputFormat(job.output, job.type, input.format(), job.sampleType, rate), rate);
    const auto tailFrames = static_cast<std::int64_t>(job.tail * rate + 0.5);
    plugin.start(rate, job.block, job.doublePrecision);
    if (job.doublePrecision) {
        renderThrough<double>(plugin, input, output, job, tailFrames, progress);
    } else {
        renderThrough<float>(plugin, input, output, job, tailFrames, progress);
    }
    plugin.stop();
    output.commit();
    progress.fileDone();
}
