# The windowless editor: target lumpet_editor.
add_library(lumpet_editor STATIC /tmp/vp-stub/editor_stub.cpp)
target_link_libraries(lumpet_editor PUBLIC lumpet_common)
