# Run by `cmake --install <build dir>`: puts the plug-in modules where Linux
# hosts look for them.
#
#   as root:          <prefix>/lib/vst3/lumbra-vst3.vst3/Contents/x86_64-linux/lumbra-vst3.so
#                     <prefix>/lib/vst/lumbra-vst2.so
#                     <prefix>/lib/lv2/lumbra.lv2/
#                     <prefix>/bin/lumbra-standalone, <prefix>/bin/lumbra-render
#                     <prefix>/share/man/man1/lumbra-standalone.1.gz, .../lumbra-render.1.gz
#                     (the prefix is /usr/local unless --prefix names another)
#   as anyone else:   ~/.vst3/lumbra-vst3.vst3/Contents/x86_64-linux/lumbra-vst3.so
#                     ~/.vst/lumbra-vst2.so
#                     ~/.lv2/lumbra.lv2/
#                     ~/.local/bin/lumbra-standalone, ~/.local/bin/lumbra-render
#                     ~/.local/share/man/man1/ (man finds it through ~/.local/bin on PATH)
#
# The cache variables LUMBRA_VST3_INSTALL_DIR, LUMBRA_VST2_INSTALL_DIR and
# LUMBRA_LV2_INSTALL_DIR, when set, name the folders instead.  DESTDIR is
# honoured, and a staged install into it takes the system layout.

execute_process(COMMAND id -u
    OUTPUT_VARIABLE _lumbra_user_id
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE _lumbra_id_result)

# A staged install (DESTDIR set, as when the Debian package is made) always
# gets the system layout, whoever runs it.
if((_lumbra_id_result EQUAL 0 AND _lumbra_user_id STREQUAL "0") OR NOT "$ENV{DESTDIR}" STREQUAL "")
    set(_lumbra_vst3_dir "${CMAKE_INSTALL_PREFIX}/lib/vst3")
    set(_lumbra_vst2_dir "${CMAKE_INSTALL_PREFIX}/lib/vst")
    set(_lumbra_lv2_dir "${CMAKE_INSTALL_PREFIX}/lib/lv2")
    set(_lumbra_program_dir "${CMAKE_INSTALL_PREFIX}/bin")
    set(_lumbra_manual_dir "${CMAKE_INSTALL_PREFIX}/share/man")
else()
    if(NOT DEFINED ENV{HOME} OR "$ENV{HOME}" STREQUAL "")
        message(FATAL_ERROR "HOME is not set: cannot install the plug-ins into ~/.vst3, ~/.vst and ~/.lv2")
    endif()

    set(_lumbra_vst3_dir "$ENV{HOME}/.vst3")
    set(_lumbra_vst2_dir "$ENV{HOME}/.vst")
    set(_lumbra_lv2_dir "$ENV{HOME}/.lv2")
    set(_lumbra_program_dir "$ENV{HOME}/.local/bin")
    set(_lumbra_manual_dir "$ENV{HOME}/.local/share/man")
endif()

if(LUMBRA_VST3_INSTALL_DIR)
    set(_lumbra_vst3_dir "${LUMBRA_VST3_INSTALL_DIR}")
endif()

if(LUMBRA_VST2_INSTALL_DIR)
    set(_lumbra_vst2_dir "${LUMBRA_VST2_INSTALL_DIR}")
endif()

if(LUMBRA_LV2_INSTALL_DIR)
    set(_lumbra_lv2_dir "${LUMBRA_LV2_INSTALL_DIR}")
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

# An LV2 bundle: the folder with the module and its Turtle descriptions.
file(INSTALL
    DESTINATION "${_lumbra_lv2_dir}"
    TYPE DIRECTORY
    FILES "${LUMBRA_LV2_BUNDLE_DIR}")

# The stand-alone application and the offline renderer.
file(INSTALL
    DESTINATION "${_lumbra_program_dir}"
    TYPE PROGRAM
    FILES ${LUMBRA_PROGRAM_FILES})

# Their manual pages, already compressed.
file(INSTALL
    DESTINATION "${_lumbra_manual_dir}/man1"
    TYPE FILE
    FILES ${LUMBRA_MANUAL_PAGE_FILES})

# `cmake --install --strip` and the Debian package install the modules and
# programs without their symbol tables.
if(CMAKE_INSTALL_DO_STRIP)
    file(GLOB_RECURSE _lumbra_installed_libraries
        "$ENV{DESTDIR}${_lumbra_vst3_dir}/${LUMBRA_VST3_BUNDLE_NAME}/*.so")
    get_filename_component(_lumbra_lv2_bundle_name "${LUMBRA_LV2_BUNDLE_DIR}" NAME)
    file(GLOB _lumbra_lv2_libraries "$ENV{DESTDIR}${_lumbra_lv2_dir}/${_lumbra_lv2_bundle_name}/*.so")
    get_filename_component(_lumbra_vst2_name "${LUMBRA_VST2_MODULE_FILE}" NAME)
    set(_lumbra_stripped ${_lumbra_installed_libraries} ${_lumbra_lv2_libraries}
        "$ENV{DESTDIR}${_lumbra_vst2_dir}/${_lumbra_vst2_name}")

    foreach(_program IN LISTS LUMBRA_PROGRAM_FILES)
        get_filename_component(_program_name "${_program}" NAME)
        list(APPEND _lumbra_stripped "$ENV{DESTDIR}${_lumbra_program_dir}/${_program_name}")
    endforeach()

    foreach(_file IN LISTS _lumbra_stripped)
        execute_process(COMMAND strip --strip-unneeded "${_file}" RESULT_VARIABLE _strip_result)

        if(NOT _strip_result EQUAL 0)
            message(FATAL_ERROR "could not strip ${_file}")
        endif()
    endforeach()
endif()
