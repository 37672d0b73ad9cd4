# The windowless editor: target lumpet_editor.

# The font, rasterized at build time by a tool built with the build machine's
# own compiler and run there, also in a cross build (no emulator): the
# generated source is the same bytes whichever tree asks for it.
find_program(LUMPET_BUILD_CXX NAMES c++ g++ clang++ NO_CMAKE_FIND_ROOT_PATH REQUIRED
    DOC "The build machine's C++ compiler, for the tools that run during the build")
find_path(LUMPET_FREETYPE_INCLUDE ft2build.h PATHS /usr/include/freetype2 NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
find_file(LUMPET_FONT_REGULAR DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
find_file(LUMPET_FONT_BOLD DejaVuSans-Bold.ttf PATHS /usr/share/fonts/truetype/dejavu NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT LUMPET_FREETYPE_INCLUDE OR NOT LUMPET_FONT_REGULAR OR NOT LUMPET_FONT_BOLD)
    message(FATAL_ERROR "the view's font needs libfreetype-dev (ft2build.h) and fonts-dejavu-core (DejaVuSans.ttf) on the build machine")
endif()
set(fontgen ${CMAKE_CURRENT_BINARY_DIR}/fontgen)
set(font_data ${CMAKE_CURRENT_BINARY_DIR}/generated/font_data.cpp)
add_custom_command(OUTPUT ${fontgen}
    COMMAND ${LUMPET_BUILD_CXX} -std=c++17 -O1 -w -I${LUMPET_FREETYPE_INCLUDE}
            -o ${fontgen} ${CMAKE_CURRENT_SOURCE_DIR}/fontgen/fontgen.cpp -lfreetype
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fontgen/fontgen.cpp
    COMMENT "Building the font generator with the build machine's compiler")
add_custom_command(OUTPUT ${font_data}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
    COMMAND ${fontgen} ${LUMPET_FONT_REGULAR} ${LUMPET_FONT_BOLD} ${font_data}
    DEPENDS ${fontgen} ${LUMPET_FONT_REGULAR} ${LUMPET_FONT_BOLD}
    COMMENT "Rasterizing DejaVu Sans for the view")

add_library(lumpet_editor STATIC
    ${CMAKE_CURRENT_SOURCE_DIR}/editor.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/layout.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/canvas.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/font.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/knob.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/trace.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/response_view.cpp
    ${font_data}
)
set_target_properties(lumpet_editor PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_compile_options(lumpet_editor PRIVATE -fno-exceptions)
target_include_directories(lumpet_editor PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(lumpet_editor PUBLIC lumpet_common lumpet_engine)

# The fixed moment the snapshot tool draws, shared with the tests and the
# bench, and the PNG writer (no module carries it).
add_library(lumpet_view_snapshot STATIC ${CMAKE_CURRENT_SOURCE_DIR}/snapshot/fixed_state.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/snapshot/png.cpp)
target_link_libraries(lumpet_view_snapshot PUBLIC lumpet_editor)
add_executable(view-snapshot ${CMAKE_CURRENT_SOURCE_DIR}/snapshot/view_snapshot.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/snapshot/demo_moment.cpp)
target_link_libraries(view-snapshot PRIVATE lumpet_view_snapshot lumpet_demo_signal)
