// A fixed ring of items from one writer thread to one reader thread,
// lock-free: neither side ever waits, allocates or calls the system.
#pragma once

#include <atomic>
#include <cstdint>

template <class Item, std::uint32_t Capacity>
class SingleWriterRing {
    static_assert(Capacity > 0 && (Capacity & (Capacity - 1)) == 0, "a power of two");

public:
    // The writer's thread: false, and nothing stored, unless more than
    // `keepFree` slots are free (a reader that is behind loses the newest items).
    bool push(const Item& item, std::uint32_t keepFree = 0)
    {
        const std::uint32_t head = written.load(std::memory_order_relaxed);
        if (head - read.load(std::memory_order_acquire) + keepFree >= Capacity) {
            return false;
        }
        items[head & (Capacity - 1)] = item;
        written.store(head + 1, std::memory_order_release);
        return true;
    }

    // The reader's thread: the oldest item not yet taken; false when none.
    bool pop(Item& item)
    {
        const std::uint32_t tail = read.load(std::memory_order_relaxed);
        if (tail == written.load(std::memory_order_acquire)) {
            return false;
        }
        item = items[tail & (Capacity - 1)];
        read.store(tail + 1, std::memory_order_release);
        return true;
    }

private:
    Item items[Capacity];
    // The indices a cache line apart (padding, not alignas: the editions'
    // instances come from malloc), so that the reader's stores do not take
    // the writer's line away at every item, nor the other way.
    std::atomic<std::uint32_t> written{0};  // only the writer stores it
    [[maybe_unused]] char apart[64] = {};
    std::atomic<std::uint32_t> read{0};     // only the reader stores it
};
