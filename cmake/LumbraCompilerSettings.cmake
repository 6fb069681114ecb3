# Compiler settings shared by every target of the project.
#
# The reverb engine is specified in single precision with an exact order of
# operations, so results must not depend on the optimiser: no contraction of
# a * b + c into fused multiply-adds and no fast-math reassociation.

add_library(lumbra_compiler_settings INTERFACE)
add_library(lumbra::compiler_settings ALIAS lumbra_compiler_settings)

target_compile_options(lumbra_compiler_settings INTERFACE
    -ffp-contract=off
    -fno-fast-math
    # The engine's eight-lane vectors live in inline code only; the note that
    # passing them by value would differ between SSE and AVX builds is moot.
    -Wno-psabi)

# Warnings for our own code only; JUCE's sources are compiled separately.
add_library(lumbra_warnings INTERFACE)
add_library(lumbra::warnings ALIAS lumbra_warnings)
target_compile_options(lumbra_warnings INTERFACE -Wall -Wextra)

if(LUMBRA_SANITIZE)
    add_compile_options(-fsanitize=${LUMBRA_SANITIZE} -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${LUMBRA_SANITIZE})

    if(LUMBRA_SANITIZE MATCHES "undefined")
        # Undefined behaviour fails the test instead of printing and going on;
        # float-to-int overflow (delay and ramp lengths) is not part of the
        # "undefined" group, so it is named on its own.
        add_compile_options(-fsanitize=float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow)
        add_link_options(-fsanitize=float-cast-overflow)
    endif()
endif()

if(LUMBRA_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "The fuzz targets need clang's libFuzzer: configure with CXX=clang++")
    endif()

    # Coverage for libFuzzer in everything, the JUCE library and the plug-in
    # modules included; the fuzz executables link the fuzzer itself.
    add_compile_options(-fsanitize=fuzzer-no-link)

    # The plug-in modules are linked with --no-undefined and loaded by the
    # fuzzer: all of them share clang's AddressSanitizer runtime as a shared
    # library, found through the run path.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
                    OUTPUT_VARIABLE _asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(_asan_runtime_dir ${_asan_runtime} DIRECTORY)
    add_link_options(-shared-libasan "LINKER:-rpath,${_asan_runtime_dir}")
endif()

# Every target gets the floating-point rules, JUCE's sources included.
add_compile_options(-ffp-contract=off -fno-fast-math)
