# The view's window in a real X server of its own (tests/support/with-xvfb):
# the events, both blit paths, and the whole view as a host opens it; then
# the same program under valgrind. On Windows the Win32 window under wine.
# LUMPET_WITH_XVFB and X11::Xtst come from tests/CMakeLists.txt.
if(NOT WIN32)
    add_executable(view_window_tests
        ${CMAKE_CURRENT_LIST_DIR}/x11_fixture.cpp
        ${CMAKE_CURRENT_LIST_DIR}/x11_window_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/x11_view_test.cpp
    )
    target_include_directories(view_window_tests PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(view_window_tests PRIVATE lumpet_view X11::Xtst GTest::gtest_main)
    add_test(NAME ${LUMPET_NAME}.view_window
        COMMAND ${LUMPET_WITH_XVFB} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:view_window_tests>)
    # valgrind runs no program under an emulator, nor one built with a sanitizer
    # (the sanitizer tree watches the same program itself).
    if(NOT CMAKE_CROSSCOMPILING_EMULATOR AND NOT CMAKE_CXX_FLAGS MATCHES "sanitize=[a-z,]*address")
        find_program(VALGRIND valgrind REQUIRED)
        add_test(NAME ${LUMPET_NAME}.view_window_under_valgrind
            COMMAND ${LUMPET_WITH_XVFB} ${VALGRIND} -q --error-exitcode=1 --leak-check=full
                    --errors-for-leak-kinds=definite,indirect,possible
                    $<TARGET_FILE:view_window_tests>)
    endif()
else()
    # Under wine (tests/windows/wine-run), whose null graphics driver keeps
    # windows and their pixels with no display.
    add_executable(view_window_tests ${PROJECT_SOURCE_DIR}/tests/windows/view_window_test.cpp)
    target_include_directories(view_window_tests PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(view_window_tests PRIVATE lumpet_view GTest::gtest_main)
    add_test(NAME ${LUMPET_NAME}.view_window COMMAND view_window_tests)
endif()
