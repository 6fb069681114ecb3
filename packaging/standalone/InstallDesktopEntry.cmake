# Run by `cmake --install <build dir>` after InstallPlugins.cmake: puts the
# stand-alone application's desktop entry and icon where freedesktop menus
# look for them, beside the program itself.
#
#   as root, or staged into DESTDIR:
#       <prefix>/share/applications/yim-lumbra.desktop
#       <prefix>/share/icons/hicolor/<N>x<N>/apps/yim-lumbra.png
#   as anyone else:
#       ~/.local/share/applications/yim-lumbra.desktop
#       ~/.local/share/icons/hicolor/<N>x<N>/apps/yim-lumbra.png
#
# Expects LUMBRA_DESKTOP_ENTRY (the .desktop file) and LUMBRA_ICON_DIRECTORY
# (resources/icons, holding yim-lumbra-<N>.png).

execute_process(COMMAND id -u
    OUTPUT_VARIABLE _lumbra_user_id
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE _lumbra_id_result)

if((_lumbra_id_result EQUAL 0 AND _lumbra_user_id STREQUAL "0") OR NOT "$ENV{DESTDIR}" STREQUAL "")
    set(_lumbra_data_dir "${CMAKE_INSTALL_PREFIX}/share")
else()
    if(NOT DEFINED ENV{HOME} OR "$ENV{HOME}" STREQUAL "")
        message(FATAL_ERROR "HOME is not set: cannot install the desktop entry into ~/.local/share")
    endif()

    set(_lumbra_data_dir "$ENV{HOME}/.local/share")
endif()

file(INSTALL
    DESTINATION "${_lumbra_data_dir}/applications"
    TYPE FILE
    FILES "${LUMBRA_DESKTOP_ENTRY}")

file(GLOB _lumbra_icons "${LUMBRA_ICON_DIRECTORY}/yim-lumbra-*.png")

if(NOT _lumbra_icons)
    message(FATAL_ERROR "no icons in ${LUMBRA_ICON_DIRECTORY}")
endif()

foreach(_icon IN LISTS _lumbra_icons)
    string(REGEX REPLACE ".*/yim-lumbra-([0-9]+)\\.png$" "\\1" _size "${_icon}")

    file(INSTALL
        DESTINATION "${_lumbra_data_dir}/icons/hicolor/${_size}x${_size}/apps"
        TYPE FILE
        RENAME yim-lumbra.png
        FILES "${_icon}")
endforeach()
