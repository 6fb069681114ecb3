# Runs the package tests with a CPack configuration that does not exist, so
# that the package cannot be made, and checks that every test then fails:
# the program exits non-zero, reports failures and skips nothing.

execute_process(
    COMMAND ${CMAKE_COMMAND} -E env LUMBRA_CPACK_CONFIG=/nonexistent/CPackConfig.cmake
            ${TEST_PROGRAM} --gtest_filter=DebianPackageTest.*
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)

if(result EQUAL 0)
    message(FATAL_ERROR "the package tests passed without a package:\n${output}")
endif()

if(output MATCHES "\\[  SKIPPED \\]")
    message(FATAL_ERROR "the package tests were skipped instead of failing:\n${output}")
endif()

if(NOT output MATCHES "\\[  PASSED  \\] 0 tests" OR NOT output MATCHES "cpack failed")
    message(FATAL_ERROR "expected every package test to fail with cpack's error:\n${output}")
endif()
