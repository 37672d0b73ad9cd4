# 32-bit x86 Windows with Debian's mingw-w64, linked as the x64 DLL is. SSE2
# arithmetic, never x87, so doubles round exactly as on x64. Hosts only
# promise a 4-byte aligned stack, so every function that needs more realigns
# its own (-mstackrealign, mingw's default with SSE2, kept explicit here).
# Every function crossing the interface is cdecl, mingw's default. Test
# programs run under wine with wine32 (tests/windows/wine-run).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
# The posix-thread compilers: GoogleTest needs std::mutex, which the win32-thread
# variant lacks. The plug-in uses no threads, so its DLL links no thread library.
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
# _USE_MATH_DEFINES: M_PI and friends, which glibc shows by default and mingw only on request.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign -D_USE_MATH_DEFINES")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign -D_USE_MATH_DEFINES")
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Test programs link their runtime in too, so wine needs no DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/windows/wine-run x86)
