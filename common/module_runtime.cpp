// What a module that uses the C++ library's containers takes in place of the
// C++ runtime's throwing paths: operator new and delete over malloc and
// free, and the library's throw helpers ending the process. The runtime's
// own ones throw, and with them would come its exception machinery, which
// needs the dynamic loader's thread-local storage. The modules are built
// without exceptions, so a failed allocation or an impossible length ends
// the host as an uncaught exception would. Linked as objects into each
// module that needs them, hidden there like all but the module's entry
// point, so the host's own operator new is never touched.
#include <cstdlib>
#include <new>

void* operator new(std::size_t size)
{
    void* p = std::malloc(size != 0 ? size : 1);
    if (p == nullptr) {
        std::abort();
    }
    return p;
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t /*size*/) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t /*size*/) noexcept
{
    std::free(p);
}

// The C++ library's hooks for what would throw (std::vector's length check,
// allocation failures); declared by the library itself.
namespace std {
void __throw_length_error(const char* /*what*/)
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
