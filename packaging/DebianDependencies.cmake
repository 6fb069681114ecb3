# Read by cpack when it makes the Debian package (CPACK_PROJECT_CONFIG_FILE):
# adds the libraries that the modules and programs link to the package's
# Depends field, as dpkg-shlibdeps finds them, with the lowest versions that
# provide every symbol they use.
#
# dpkg-shlibdeps runs on the built files, which need the same libraries as
# the stripped copies in the package.  It wants a debian/control file in its
# working folder, even an empty one.

if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()

include("${CPACK_LUMBRA_PACKAGED_BINARIES_FILE}")

find_program(_lumbra_dpkg_shlibdeps dpkg-shlibdeps)

if(NOT _lumbra_dpkg_shlibdeps)
    message(FATAL_ERROR "dpkg-shlibdeps (package dpkg-dev) is needed to make the Debian package")
endif()

foreach(_binary IN LISTS LUMBRA_PACKAGED_BINARIES)
    if(NOT EXISTS "${_binary}")
        message(FATAL_ERROR "${_binary} is not built: build the project before making the package")
    endif()
endforeach()

set(_work "${CPACK_LUMBRA_DEPENDENCIES_WORK_DIR}")
file(REMOVE_RECURSE "${_work}")
file(WRITE "${_work}/debian/control" "")

execute_process(
    COMMAND "${_lumbra_dpkg_shlibdeps}" -O ${LUMBRA_PACKAGED_BINARIES}
    WORKING_DIRECTORY "${_work}"
    RESULT_VARIABLE _result
    OUTPUT_VARIABLE _output
    ERROR_VARIABLE _errors)

file(REMOVE_RECURSE "${_work}")

if(NOT _result EQUAL 0 OR NOT _output MATCHES "shlibs:Depends=([^\n]+)")
    message(FATAL_ERROR "dpkg-shlibdeps failed (${_result}):\n${_errors}${_output}")
endif()

set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CPACK_DEBIAN_PACKAGE_DEPENDS}, ${CMAKE_MATCH_1}")
