# 32-bit x86 Windows with Debian's mingw-w64, linked as the x64 DLL is. SSE2
# arithmetic, never x87, so doubles round exactly as on x64. Hosts only
# promise a 4-byte aligned stack, so every function that needs more realigns
# its own (-mstackrealign, mingw's default with SSE2, kept explicit here).
# Every function crossing the interface is cdecl, mingw's default. Test
# programs run under wine with wine32 (tests/windows/wine-run).
set(CMAKE_SYSTEM_PROCESSOR x86)
set(LUMPET_MINGW_TRIPLE i686-w64-mingw32)
set(LUMPET_WINE_ARCH x86)
set(LUMPET_MINGW_FLAGS "-msse2 -mfpmath=sse -mstackrealign")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
