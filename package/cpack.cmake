# The Debian package of this tree: cpack --config CPackConfig.cmake in the
# build tree writes ${LUMPET_DEB_NAME}_<version>_<arch>.deb there.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${LUMPET_DEB_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_CMAKE_PROJECTS "")
foreach(component IN LISTS LUMPET_DEB_COMPONENTS)
    list(APPEND CPACK_INSTALL_CMAKE_PROJECTS ${CMAKE_BINARY_DIR} ${PROJECT_NAME} ${component} /)
endforeach()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A native version: no Debian revision, for a package made here, not in Debian.
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${LUMPET_DEB_ARCH})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${LUMPET_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(LUMPET_DEB_NAME STREQUAL lumpet-vst32)
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "envelope filter, VST 2.4 plug-in for 32-bit hosts")
    set(CPACK_PACKAGE_DESCRIPTION
"Lumpet is a stereo envelope filter: it follows the input's level and lets
it move the cutoff and the resonance of a state-variable filter.
This package holds only the 32-bit x86 plug-ins for 32-bit hosts: the
VST 2.4 plug-in Lumpet32.so in /usr/lib/vst and the i386-linux module of
the VST3 bundle Lumpet.vst3 in /usr/lib/vst3; it installs beside the
lumpet package.")
else()
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stereo envelope-controlled resonant filter plug-in")
    set(CPACK_PACKAGE_DESCRIPTION
"Lumpet is a stereo envelope filter: for each channel it follows the input's
level and lets it move the cutoff and the resonance of a state-variable
filter, from a quick funky wah to slow deep sweeps.
This package holds the VST 2.4 plug-in Lumpet64.so in /usr/lib/vst,
the VST3 bundle Lumpet.vst3 in /usr/lib/vst3 and its factory presets
in /usr/share/vst3/presets, the CLAP plug-in
Lumpet.clap in /usr/lib/clap,")
    if(TARGET lumpet_lv2)
        string(APPEND CPACK_PACKAGE_DESCRIPTION "
the LV2 bundle Lumpet.lv2 in /usr/lib/lv2,")
    endif()
    string(APPEND CPACK_PACKAGE_DESCRIPTION "
and lumpet-render, which runs a VST 2.4 effect over audio files.")
endif()

# Depends comes from dpkg-shlibdeps, run by cpack-depends.cmake over the
# package's ELF files. CPack's own SHLIBDEPS stays off: with it on, CPack
# also adds ldconfig calls for every shared object one folder below
# usr/lib, which a plug-in in usr/lib/vst does not want.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack-depends.cmake)
set(CPACK_LUMPET_CMAKE ${CMAKE_COMMAND})
set(CPACK_LUMPET_BINARY_DIR ${CMAKE_BINARY_DIR})
set(CPACK_LUMPET_COMPONENTS ${LUMPET_DEB_COMPONENTS})
set(CPACK_LUMPET_SCRATCH ${CMAKE_CURRENT_BINARY_DIR}/shlibdeps)

include(CPack)
