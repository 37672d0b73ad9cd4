// The C++ runtime's allocation and its two error paths, for the modules that
// hold a view (VST3, CLAP), whose containers allocate: the plug-ins throw no
// exceptions, and the static runtime's own operator new and
// __throw_length_error throw, which links its exception machinery into the
// module, and with it thread-local storage and a symbol of the dynamic
// loader (ld-linux). Here they call malloc and free, and a failure ends the
// process as an exception through code built without them would.
// Never exported (the modules' version scripts), so the host keeps its own.
#include <cstddef>
#include <cstdlib>
#include <new>

void* operator new(std::size_t size)
{
    void* storage = std::malloc(size != 0 ? size : 1);
    if (storage == nullptr) {
        std::abort();
    }
    return storage;
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size != 0 ? size : 1);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size != 0 ? size : 1);
}

void operator delete(void* storage) noexcept
{
    std::free(storage);
}

void operator delete[](void* storage) noexcept
{
    std::free(storage);
}

void operator delete(void* storage, std::size_t) noexcept
{
    std::free(storage);
}

void operator delete[](void* storage, std::size_t) noexcept
{
    std::free(storage);
}

namespace std {

// What a container calls when asked for more than it can hold.
void __throw_length_error(const char*)
{
    std::abort();
}

void __throw_bad_alloc()
{
    std::abort();
}

void __throw_bad_array_new_length()
{
    std::abort();
}

}  // namespace std
