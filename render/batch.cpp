/*
 * Turns the options into a list of render jobs and renders them on several threads. planJobs
 * settles the output paths and refuses clashes before renderAll gets the list. There the calling
 * thread obtains the plugin instances in job order and queues each with its job's index in a
 * Handover, from which the workers take them. Once the queue is closed the workers empty it and
 * end, and the count of written files gives the result.
 */
#include "render/batch.h"

#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "render/audiofile.h"
#include "render/failure.h"
#include "render/stop.h"

namespace {

std::string baseName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The output's name in the folder: the input's, with --type's extension if given.
std::string outputName(const std::string& input, const std::string& type)
{
    std::string name = baseName(input);
    if (!type.empty()) {
        const std::size_t dot = name.rfind('.');
        // A dot in first place starts a hidden name, not an extension: with type wav, ".take"
        // becomes ".take.wav", while "a.b.flac" becomes "a.b.wav".
        name = (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)) + "." + type;
    }
    return name;
}

// Compares device and inode, so a symbolic or hard link or another spelling of the path counts as
// the same file. A path that does not exist matches none.
bool sameFile(const std::string& a, const std::string& b)
{
    struct stat first, second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::string listed(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

// The frames a bar counts for the jobs: each readable input's length and
// tail (a stream's is not known, nor that of a file that will fail).
std::int64_t framesToRender(const std::vector<RenderJob>& jobs)
{
    std::int64_t frames = 0;
    for (const RenderJob& job : jobs) {
        // Opening standard input here could use up bytes the render needs, so a single "-" makes
        // the whole total 0.
        if (job.input == "-") {
            return 0;
        }
        try {
            const InputFile input(job.input);
            // Adding 0.5 before the cast rounds the tail to the nearest frame: 1.5 s at 11025 Hz
            // is 16537.5 frames and counts as 16538.
            frames += input.frames() + static_cast<std::int64_t>(job.tail * input.sampleRate() + 0.5);
        } catch (const Failure&) {
        }
    }
    return frames;
}

// Instances made on the calling thread, waiting for a worker to take them.
struct Handover {
    struct Task {
        std::size_t job;
        std::unique_ptr<Plugin> plugin;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Task> waiting;
    bool closed = false;
};

}  // namespace

RenderJob commonJob(const Options& options)
{
    RenderJob job;
    job.type = options.type;
    job.sampleType = options.format;
    job.block = options.block;
    job.doublePrecision = options.precision == 64;
    job.tail = options.tail;
    return job;
}

std::vector<RenderJob> planJobs(const Options& options)
{
    const RenderJob common = commonJob(options);
    std::vector<RenderJob> jobs;
    if (options.outDir.empty()) {
        if (!options.inputs.empty()) {
            jobs.push_back(common);
            jobs.back().input = options.inputs.front();
            jobs.back().output = options.output;
        }
        return jobs;
    }

    std::map<std::string, std::string> inputOf;  // output name -> the input it comes from
    std::vector<std::string> existing;
    for (const std::string& input : options.inputs) {
        const std::string name = outputName(input, options.type);
        const auto taken = inputOf.find(name);
        // With type wav, x/a.flac and y/a.aiff both come to a.wav in the folder.
        if (taken != inputOf.end()) {
            throw UsageFailure(taken->second + " and " + input + " would both be written to " +
                               options.outDir + "/" + name);
        }
        inputOf[name] = input;
        jobs.push_back(common);
        jobs.back().input = input;
        jobs.back().output = options.outDir + "/" + name;
        // Each output is held against every input, not just its own, as one job could replace a
        // file that another has yet to read. --force does not lift this check.
        for (const std::string& other : options.inputs) {
            if (sameFile(other, jobs.back().output)) {
                throw UsageFailure(jobs.back().output + " is the input " + other +
                                   ", which its render would overwrite");
            }
        }
        struct stat status;
        if (stat(jobs.back().output.c_str(), &status) == 0) {
            existing.push_back(jobs.back().output);
        }
    }
    if (!existing.empty() && !options.force) {
        throw UsageFailure(listed(existing) + (existing.size() == 1 ? " exists" : " exist") +
                           " already; --force replaces them");
    }
    return jobs;
}

int workerCount(const Options& options)
{
    if (options.jobs > 0) {
        return options.jobs;
    }
    // The affinity mask counts the CPUs open to this process, which taskset can limit. If the call
    // fails, hardware_concurrency may still return 0, hence the floor of 1.
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        return std::max(1, CPU_COUNT(&allowed));
    }
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

bool renderAll(const std::vector<RenderJob>& jobs, int workers, std::unique_ptr<Plugin> first,
               const MakeInstance& make)
{
    // No more threads than jobs: 8 workers and 3 jobs make 3. An empty list still gets one thread,
    // which ends when the queue closes.
    workers = std::max(1, std::min(workers, static_cast<int>(jobs.size())));
    const std::string label = jobs.size() == 1 ? shownName(jobs.front().output, true) : "lumpet-render";
    Progress progress(label, static_cast<int>(jobs.size()),
                      Progress::shows() ? framesToRender(jobs) : 0);
    std::atomic<int> written{0};
    Handover handover;

    // Worker threads: take an instance and its job, render, drop the instance.
    std::vector<std::thread> threads;
    for (int i = 0; i < workers; ++i) {
        threads.emplace_back([&] {
            for (;;) {
                Handover::Task task;
                {
                    std::unique_lock<std::mutex> lock(handover.mutex);
                    handover.changed.wait(lock, [&] { return !handover.waiting.empty() || handover.closed; });
                    if (handover.waiting.empty()) {
                        return;
                    }
                    task = std::move(handover.waiting.front());
                    handover.waiting.pop_front();
                }
                // The calling thread and idle workers wait on the same condition; notify_one could
                // wake a worker and leave the calling thread unaware of the free place.
                handover.changed.notify_all();
                if (stopRequested()) {
                    continue;  // not started: nothing to say, nothing to remove
                }
                try {
                    renderFile(*task.plugin, jobs[task.job], progress);
                    ++written;
                } catch (const std::exception& failure) {
                    progress.say(std::string("lumpet-render: ") + failure.what());
                }
            }
        });
    }
    const auto finish = [&] {
        {
            std::lock_guard<std::mutex> lock(handover.mutex);
            handover.closed = true;
        }
        handover.changed.notify_all();
        for (std::thread& thread : threads) {
            thread.join();
        }
    };

    // This thread: the instances, one at a time and in the jobs' order, each
    // made only when a worker is about to be free for it.
    try {
        for (std::size_t job = 0; job < jobs.size() && !stopRequested(); ++job) {
            {
                std::unique_lock<std::mutex> lock(handover.mutex);
                // Nothing here signals `changed` on a stop request, so the wait ends every 100 ms
                // to look for one. Up to `workers` instances may queue besides those being
                // rendered.
                while (!handover.changed.wait_for(lock, std::chrono::milliseconds(100), [&] {
                    return handover.waiting.size() < static_cast<std::size_t>(workers);
                })) {
                    if (stopRequested()) {
                        break;
                    }
                }
            }
            if (stopRequested()) {
                break;
            }
            // `first` must hold an instance if there are jobs, as the worker dereferences it.
            // make() runs outside the lock, so workers can take tasks meanwhile.
            std::unique_ptr<Plugin> plugin = job == 0 ? std::move(first) : make();
            {
                std::lock_guard<std::mutex> lock(handover.mutex);
                handover.waiting.push_back(Handover::Task{job, std::move(plugin)});
            }
            handover.changed.notify_all();
        }
    } catch (...) {
        // If make() throws, the workers must be joined before the exception leaves: destroying a
        // joinable std::thread ends the process.
        finish();
        throw;
    }
    finish();
    // Read after the joins, so the count is final; failed jobs and those never started both count
    // as left.
    const int left = static_cast<int>(jobs.size()) - written;
    if (stopRequested() && left > 0 && jobs.size() > 1) {
        progress.say("lumpet-render: stopped: " + std::to_string(left) + " of " +
                     std::to_string(jobs.size()) + " files not written");
    }
    return left == 0;
}
