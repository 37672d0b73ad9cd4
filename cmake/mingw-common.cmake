# What both Windows toolchains share, for Debian's mingw-w64. The including
# file sets LUMPET_MINGW_TRIPLE, LUMPET_WINE_ARCH and LUMPET_MINGW_FLAGS first.
# The C++ runtime and libgcc are linked in, so a DLL imports only KERNEL32.dll
# and msvcrt.dll.
set(CMAKE_SYSTEM_NAME Windows)
# The posix-thread compilers: GoogleTest needs std::mutex, which the win32-thread
# variant lacks. The plug-in uses no threads, so its DLL links no thread library.
set(CMAKE_C_COMPILER ${LUMPET_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LUMPET_MINGW_TRIPLE}-g++-posix)
# _USE_MATH_DEFINES: M_PI and friends, which glibc shows by default and mingw only on request.
set(CMAKE_C_FLAGS_INIT "${LUMPET_MINGW_FLAGS} -D_USE_MATH_DEFINES")
set(CMAKE_CXX_FLAGS_INIT "${LUMPET_MINGW_FLAGS} -D_USE_MATH_DEFINES")
set(CMAKE_FIND_ROOT_PATH /usr/${LUMPET_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Test programs link their runtime in too, so wine needs no DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/windows/wine-run ${LUMPET_WINE_ARCH})
