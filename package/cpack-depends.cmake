# Read by cpack for each generator: fills Depends from the shared libraries
# the package's ELF files need, as dpkg-shlibdeps finds them on this machine.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()

# The files the package will hold: this tree installed into a scratch folder.
set(scratch ${CPACK_LUMPET_SCRATCH})
file(REMOVE_RECURSE ${scratch})
foreach(component IN LISTS CPACK_LUMPET_COMPONENTS)
    set(only --component ${component})
    if(component STREQUAL ALL)
        set(only "")
    endif()
    execute_process(
        COMMAND ${CPACK_LUMPET_CMAKE} --install ${CPACK_LUMPET_BINARY_DIR} --prefix ${scratch}/root ${only}
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(GLOB_RECURSE files LIST_DIRECTORIES false ${scratch}/root/*)
set(elf_files "")
foreach(file IN LISTS files)
    file(READ ${file} magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
        list(APPEND elf_files ${file})
    endif()
endforeach()
if(NOT elf_files)
    message(FATAL_ERROR "no ELF file to compute Depends from in ${scratch}/root")
endif()

# dpkg-shlibdeps wants a debian/control beside it; an empty one will do. The
# package's architecture picks its objdump and the multiarch folders it
# searches (arm64's from a cross build).
file(WRITE ${scratch}/debian/control "")
set(ENV{DEB_HOST_ARCH} ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
# Its warning that the files are not yet in a package's folder is no news here.
execute_process(
    COMMAND dpkg-shlibdeps -O ${elf_files}
    WORKING_DIRECTORY ${scratch}
    RESULT_VARIABLE failed
    OUTPUT_VARIABLE substvars
    ERROR_VARIABLE messages)
if(failed OR NOT substvars MATCHES "shlibs:Depends=([^\n]+)")
    message(FATAL_ERROR "dpkg-shlibdeps found no Depends for ${elf_files}:\n${messages}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS ${CMAKE_MATCH_1})
