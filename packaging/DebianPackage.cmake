# The Debian package, made by CPack from the install rules:
#
#   cmake --build <build dir> --target package
#
# gives <build dir>/yim-lumbra_<version>_amd64.deb with the VST3 bundle in
# /usr/lib/vst3, the VST2 module in /usr/lib/vst, the LV2 bundle in
# /usr/lib/lv2 (the folders Debian's own plug-in packages use) and the two
# programs in /usr/bin.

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
# The libraries the modules and programs link, found by dpkg-shlibdeps ...
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# ... and the X11 libraries the editor opens by name at run time.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "jackd2")

include(CPack)
