# The Debian package, made by CPack from the install rules:
#
#   cmake --build <build dir> --target package
#
# gives <build dir>/yim-lumbra_<version>_amd64.deb with the VST3 bundle in
# /usr/lib/vst3, the VST2 module in /usr/lib/vst, the LV2 bundle in
# /usr/lib/lv2 (the folders most of Debian's own plug-in packages use, and
# that hosts search), the two programs in /usr/bin with their manual pages
# (and whatever else the install rules install, such as the stand-alone
# application's desktop entry and icons), and the copyright file and
# changelog Debian asks of every package.  It has
# no maintainer scripts: nothing in it is a library in the linker's path.
# `lintian` passes it (tests/packaging).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME yim-lumbra)
set(CPACK_PACKAGE_VENDOR "YIM-Wemora")
set(CPACK_PACKAGE_CONTACT "YIM-Wemora <lumbra@yim-wemora.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stereo plate reverb plug-in (VST3, VST2, LV2, stand-alone)")
set(CPACK_PACKAGE_DESCRIPTION "YIM-Lumbra is a stereo plate reverb for digital audio workstations: a
pre-delay, a two-shelf equaliser, modulated and damped comb lines and
all-passes, and a width control.  The package holds the VST3, VST2 and
LV2 plug-ins, a stand-alone application for ALSA and JACK, and
lumbra-render, which runs sound files through the reverb offline.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://yim-wemora.example/lumbra")
# The X11 libraries the editor opens by name at run time; the libraries the
# modules and programs link are added when the package is made (below).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "jackd2")

# The files only the package carries: Debian's copyright file (ours, JUCE's,
# FST's and the font's licences) and the changelog, compressed as Debian
# wants it (gzip -9n).  They are installed by CPack alone: the component is
# left out of `cmake --install`.  (lintian has nothing to report on the
# package; a tag that must be accepted one day goes into
# share/lintian/overrides/yim-lumbra here, with a comment that says why.)
set(_lumbra_debian_docs share/doc/${CPACK_PACKAGE_NAME})
set(_lumbra_changelog ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog)

configure_file(debian/changelog ${_lumbra_changelog} COPYONLY)
add_custom_command(
    OUTPUT ${_lumbra_changelog}.gz
    COMMAND gzip -9nkf changelog
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/debian
    DEPENDS ${_lumbra_changelog}
    COMMENT "Compressing the Debian changelog"
    VERBATIM)
add_custom_target(lumbra-debian-files ALL DEPENDS ${_lumbra_changelog}.gz)

install(FILES debian/copyright ${_lumbra_changelog}.gz
    DESTINATION ${_lumbra_debian_docs}
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    COMPONENT debian
    EXCLUDE_FROM_ALL)

# Everything `cmake --install` installs, plus those files.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/"
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};debian;/")

# The library dependencies are found by dpkg-shlibdeps, run by
# DebianDependencies.cmake on the modules and programs when the package is
# made.  CPack's own run of it stays off: CPack would then also add
# maintainer scripts that call ldconfig whenever a shared object lies in a
# folder under /usr/lib, as the VST2 module does, though none of our
# modules is a library the dynamic linker looks up.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_LUMBRA_PACKAGED_BINARIES_FILE ${PROJECT_BINARY_DIR}/LumbraPackagedBinaries.cmake)
set(CPACK_LUMBRA_DEPENDENCIES_WORK_DIR ${PROJECT_BINARY_DIR}/_LumbraDebianDependencies)
file(GENERATE OUTPUT ${CPACK_LUMBRA_PACKAGED_BINARIES_FILE} CONTENT
"set(LUMBRA_PACKAGED_BINARIES
    \"$<TARGET_FILE:lumbra_plugin_VST3>\"
    \"$<TARGET_FILE:lumbra_plugin_VST>\"
    \"$<TARGET_FILE:lumbra_plugin_LV2>\"
    \"$<TARGET_FILE:lumbra-standalone>\"
    \"$<TARGET_FILE:lumbra-render>\")
")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/DebianDependencies.cmake)

include(CPack)
