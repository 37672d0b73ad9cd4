# The window on X11 or Win32 and the view an edition opens: target lumpet_view.
# At run time it needs only libX11 and libXext on Linux, and Windows' own
# user32 and gdi32.
if(WIN32)
    add_library(lumpet_view STATIC
        ${CMAKE_CURRENT_LIST_DIR}/../view.cpp
        ${CMAKE_CURRENT_LIST_DIR}/win32_window.cpp
    )
    target_link_libraries(lumpet_view PUBLIC lumpet_editor user32 gdi32)
else()
    find_package(X11 REQUIRED)
    if(NOT X11_Xext_FOUND)
        message(FATAL_ERROR "libXext is missing (Debian: libxext-dev)")
    endif()
    add_library(lumpet_view STATIC
        ${CMAKE_CURRENT_LIST_DIR}/../view.cpp
        ${CMAKE_CURRENT_LIST_DIR}/x11_window.cpp
        ${CMAKE_CURRENT_LIST_DIR}/x11_image.cpp
        ${CMAKE_CURRENT_LIST_DIR}/x11_error_trap.cpp
    )
    target_link_libraries(lumpet_view PUBLIC lumpet_editor X11::X11 X11::Xext)
endif()
set_target_properties(lumpet_view PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_compile_options(lumpet_view PRIVATE -fno-exceptions)
target_include_directories(lumpet_view PUBLIC ${PROJECT_SOURCE_DIR})
