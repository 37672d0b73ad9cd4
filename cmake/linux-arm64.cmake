# 64-bit ARM Linux (aarch64), cross-built on x86-64 Debian with clang and the
# arm64 multiarch libraries (libc6-dev:arm64, libstdc++-12-dev:arm64 ...).
# Clang, not the GNU cross compiler: Debian's gcc-aarch64-linux-gnu conflicts
# with gcc-multilib, which the 32-bit x86 build needs. An aarch64 machine
# builds natively with the linux-arm64-native preset and no toolchain file.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET aarch64-linux-gnu)
set(CMAKE_CXX_COMPILER_TARGET aarch64-linux-gnu)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# binutils-aarch64-linux-gnu's linker and tools.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=/usr/bin/aarch64-linux-gnu-ld")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-fuse-ld=/usr/bin/aarch64-linux-gnu-ld")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-fuse-ld=/usr/bin/aarch64-linux-gnu-ld")
set(CMAKE_AR /usr/bin/aarch64-linux-gnu-ar CACHE FILEPATH "")
set(CMAKE_RANLIB /usr/bin/aarch64-linux-gnu-ranlib CACHE FILEPATH "")
set(CMAKE_NM /usr/bin/aarch64-linux-gnu-nm CACHE FILEPATH "")
set(CMAKE_OBJDUMP /usr/bin/aarch64-linux-gnu-objdump CACHE FILEPATH "")
set(CMAKE_READELF /usr/bin/aarch64-linux-gnu-readelf CACHE FILEPATH "")
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "")
# Test programs run under qemu's user mode with the multiarch C library
# (libc6:arm64, under /): with the cross one, a forked child hangs.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)
