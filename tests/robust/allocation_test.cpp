// Processing allocates nothing. This program counts every heap allocation
// made in the process, the loaded plug-in's included: it replaces malloc and
// its relatives (exported, so the library binds to them), or, under
// AddressSanitizer, which owns malloc, listens through the sanitizer's hook.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>

#include "tests/robust/robust_support.h"

using robust::Block;
using testhost::Effect;

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void noteAllocation()
{
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
}

// Counts the allocations made while `work` runs.
template <typename Work>
long allocationsDuring(Work work)
{
    allocations.store(0);
    counting.store(true);
    work();
    counting.store(false);
    return allocations.load();
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own hook (its header is not shipped with every compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*onMalloc)(const volatile void* storage, std::size_t size),
    void (*onFree)(const volatile void* storage));

namespace {
void onMalloc(const volatile void* /*storage*/, std::size_t /*size*/)
{
    noteAllocation();
}
void onFree(const volatile void* /*storage*/) {}
const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
}  // namespace
#else
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* storage, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);

void* malloc(std::size_t size)
{
    noteAllocation();
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size)
{
    noteAllocation();
    return __libc_calloc(count, size);
}

void* realloc(void* storage, std::size_t size)
{
    noteAllocation();
    return __libc_realloc(storage, size);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** storage, std::size_t alignment, std::size_t size)
{
    noteAllocation();
    *storage = __libc_memalign(alignment, size);
    return *storage != nullptr ? 0 : 12;  // ENOMEM
}
}  // extern "C"
#endif

TEST(Allocation, TheCounterSeesThePlugInsOwnAllocations)
{
    // Making an instance allocates (the instance, its capability strings):
    // if the count missed those it could not vouch for processing either.
    const long made = allocationsDuring([] {
        Effect effect;
    });
    EXPECT_GT(made, 0);
}

TEST(Allocation, ThousandsOfBlocksOnBothPathsAllocateNothing)
{
    Effect effect;
    Block<float> narrow(2048);
    Block<double> wide(2048);
    std::uint32_t seed = 9;
    robust::fillNoise(narrow.inL, seed);
    robust::fillNoise(narrow.inR, seed);
    robust::fillNoise(wide.inL, seed);
    robust::fillNoise(wide.inR, seed);
    effect.setSampleRate(48000.0f);
    effect.dispatch(effMainsChanged, 0, 1);

    const long during = allocationsDuring([&] {
        for (int b = 0; b < 4000; ++b) {
            const std::int32_t frames = 1 + (b * 37) % 2048;
            effect.setParameter(b % 7, static_cast<float>(b % 11) / 10.0f);
            if (b % 2 == 0) {
                narrow.run(effect, frames);
            } else {
                wide.run(effect, frames);
            }
        }
        narrow.run(effect, 0);
        wide.run(effect, -1);
    });
    EXPECT_EQ(during, 0);
}
