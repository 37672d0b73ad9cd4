# x64 Windows with Debian's mingw-w64. Test programs run under wine64
# (tests/windows/wine-run).
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(LUMPET_MINGW_TRIPLE x86_64-w64-mingw32)
set(LUMPET_WINE_ARCH x64)
set(LUMPET_MINGW_FLAGS "")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
