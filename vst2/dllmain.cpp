// The Windows load notification; part of the Windows build only.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

HINSTANCE moduleHandle = nullptr;  // kept for the life of the library; nothing reads it yet

}  // namespace

// The loader's thread, under the loader lock: store the handle and do nothing
// else, for every reason (attach and detach of the process and of threads).
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD /*reason*/, LPVOID /*reserved*/)
{
    moduleHandle = instance;
    return TRUE;
}
