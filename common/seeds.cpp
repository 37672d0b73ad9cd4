#include "common/seeds.h"

#include <atomic>

namespace {

std::atomic<std::uint64_t> seedsDrawn{0};  // lock-free on every target of this build

}  // namespace

std::uint32_t drawInstanceSeed()
{
    return seedAt(seedsDrawn.fetch_add(1, std::memory_order_relaxed));
}
