// Storage from malloc for a class's `new`, null when there is none. The
// plug-ins throw no exceptions, and the C++ runtime's own operator new (its
// nothrow form too) links its exception machinery, thread-local storage and
// the dynamic loader into the module.
#pragma once

#include <cstddef>
#include <cstdlib>

struct MallocStorage {
    static void* operator new(std::size_t size) noexcept { return std::malloc(size); }
    static void operator delete(void* storage) noexcept { std::free(storage); }
};
