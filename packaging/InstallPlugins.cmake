# Run by `cmake --install <build dir>`: puts the two plug-in modules where
# Linux hosts look for them.
#
#   as root:          <prefix>/lib/vst3/lumbra-vst3.vst3/Contents/x86_64-linux/lumbra-vst3.so
#                     <prefix>/lib/vst/lumbra-vst2.so
#                     (the prefix is /usr/local unless --prefix names another)
#   as anyone else:   ~/.vst3/lumbra-vst3.vst3/Contents/x86_64-linux/lumbra-vst3.so
#                     ~/.vst/lumbra-vst2.so
#
# The cache variables LUMBRA_VST3_INSTALL_DIR and LUMBRA_VST2_INSTALL_DIR,
# when set, name the two folders instead.  DESTDIR is honoured.

execute_process(COMMAND id -u
    OUTPUT_VARIABLE _lumbra_user_id
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE _lumbra_id_result)

if(_lumbra_id_result EQUAL 0 AND _lumbra_user_id STREQUAL "0")
    set(_lumbra_vst3_dir "${CMAKE_INSTALL_PREFIX}/lib/vst3")
    set(_lumbra_vst2_dir "${CMAKE_INSTALL_PREFIX}/lib/vst")
else()
    if(NOT DEFINED ENV{HOME} OR "$ENV{HOME}" STREQUAL "")
        message(FATAL_ERROR "HOME is not set: cannot install the plug-ins into ~/.vst3 and ~/.vst")
    endif()

    set(_lumbra_vst3_dir "$ENV{HOME}/.vst3")
    set(_lumbra_vst2_dir "$ENV{HOME}/.vst")
endif()

if(LUMBRA_VST3_INSTALL_DIR)
    set(_lumbra_vst3_dir "${LUMBRA_VST3_INSTALL_DIR}")
endif()

if(LUMBRA_VST2_INSTALL_DIR)
    set(_lumbra_vst2_dir "${LUMBRA_VST2_INSTALL_DIR}")
endif()

# A VST3 bundle: the folder <name>.vst3 holding the library for each
# architecture under Contents/.
file(INSTALL
    DESTINATION "${_lumbra_vst3_dir}/${LUMBRA_VST3_BUNDLE_NAME}/Contents/${LUMBRA_VST3_ARCHITECTURE_FOLDER}"
    TYPE MODULE
    FILES "${LUMBRA_VST3_MODULE_FILE}")

file(INSTALL
    DESTINATION "${_lumbra_vst2_dir}"
    TYPE MODULE
    FILES "${LUMBRA_VST2_MODULE_FILE}")
