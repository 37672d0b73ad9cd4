# A plug-in module that exports only what the list in its folder names and
# needs at run time nothing but libc and libm (on Windows KERNEL32.dll and
# msvcrt.dll): the C++ runtime linked in statically, every other symbol
# hidden. The list is exports.map (a linker version script) on Linux and
# exports.def (a module-definition file) on Windows.
#   lumpet_limit_exports(TARGET FOLDER)
function(lumpet_limit_exports target folder)
    if(WIN32)
        target_sources(${target} PRIVATE ${folder}/exports.def)
        target_link_options(${target} PRIVATE
            -static -static-libstdc++ -static-libgcc -Wl,--no-undefined)
        set_target_properties(${target} PROPERTIES LINK_DEPENDS ${folder}/exports.def)
    else()
        set_target_properties(${target} PROPERTIES LINK_DEPENDS ${folder}/exports.map)
        target_link_options(${target} PRIVATE
            -static-libstdc++ -static-libgcc
            -Wl,--version-script=${folder}/exports.map
            -Wl,--no-undefined -Wl,--as-needed -Wl,-z,defs)
    endif()
endfunction()
