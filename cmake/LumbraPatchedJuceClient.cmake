# JUCE's plug-in clients, compiled from a copy of Debian's sources with small
# patches of ours (packaging/juce-patches) applied in the build tree.
#
# Why a patch and not a checking layer in front of the client: the faults
# mended there sit inside the client's own parsing and buffer handling (the
# VST3 state reader follows offsets and lengths read from the host's block,
# the process call writes into scratch buffers sized from the host's
# announced block size).  A layer in front would have to wrap every COM
# interface of the component to reach setState() and process(), and repeat
# the client's parsing to know what it will read; the patch changes the few
# lines that read or write, and nothing else.
#
# The copy is made again at every configure.  A patch that no longer applies
# (a newer JUCE) stops the configure with an error instead of building the
# unpatched client.

find_program(LUMBRA_PATCH_PROGRAM patch REQUIRED)

# lumbra_copy_and_patch_juce_files(<original> <copy> <quote dirs variable> <patch> ...)
#   Copies the files the patches change from the folder original into the
#   folder copy and applies the patches there (-p1, in order).  Sets the
#   variable to the original folders of the copied files: the copies' own
#   relative includes are to reach the originals through -iquote.
function(lumbra_copy_and_patch_juce_files original copy quote_dirs_variable)
    set(quote_dirs "")

    foreach(patch_file IN LISTS ARGN)
        file(STRINGS ${patch_file} patched_files REGEX "^\\+\\+\\+ b/")

        foreach(line IN LISTS patched_files)
            string(REGEX REPLACE "^\\+\\+\\+ b/([^\t]+).*$" "\\1" relative "${line}")
            get_filename_component(folder ${relative} DIRECTORY)
            file(COPY ${original}/${relative} DESTINATION ${copy}/${folder})
            list(APPEND quote_dirs ${original}/${folder})
        endforeach()
    endforeach()

    list(REMOVE_DUPLICATES quote_dirs)

    foreach(patch_file IN LISTS ARGN)
        execute_process(
            COMMAND ${LUMBRA_PATCH_PROGRAM} --batch --forward --no-backup-if-mismatch -p1 -i ${patch_file}
            WORKING_DIRECTORY ${copy}
            RESULT_VARIABLE result
            OUTPUT_VARIABLE output
            ERROR_VARIABLE output)

        if(NOT result EQUAL 0)
            message(FATAL_ERROR "The JUCE patch ${patch_file} does not apply to ${original} "
                "(JUCE ${JUCE_VERSION}); update the patch for this JUCE version.\n${output}")
        endif()

        set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patch_file})
    endforeach()

    set(${quote_dirs_variable} ${quote_dirs} PARENT_SCOPE)
endfunction()

# lumbra_use_patched_juce_client(<format> <client source> <patch> ...)
#   format         JUCE's name of the client target suffix: VST3 or VST (VST2)
#   client source  the client's top-level file in juce_audio_plugin_client,
#                  for example juce_audio_plugin_client_VST3.cpp
#   patch          patches made with paths relative to juce_audio_plugin_client
#                  (a/VST3/..., b/VST3/...), applied with -p1 in order
function(lumbra_use_patched_juce_client format client_source)
    set(client_target juce_audio_plugin_client_${format})
    get_target_property(module_path juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(original ${module_path}/juce_audio_plugin_client)
    set(copy ${CMAKE_BINARY_DIR}/juce-patched/${format}/juce_audio_plugin_client)

    # Only the client's top-level file and the files the patches change are
    # copied.  The copies' own relative includes ("../utility/...") reach the
    # original folder through -iquote, so every other header is included from
    # one place only (clang's #pragma once tells files apart by path).
    file(REMOVE_RECURSE ${copy})
    file(COPY ${original}/${client_source} DESTINATION ${copy})

    lumbra_copy_and_patch_juce_files(${original} ${copy} quote_dirs ${ARGN})

    # The client target carries the client's source for every target that
    # links it (the plug-in module and the test probes); point it at the copy.
    get_target_property(sources ${client_target} INTERFACE_SOURCES)
    list(TRANSFORM sources REPLACE "^${original}/${client_source}$" "${copy}/${client_source}")

    if(NOT "${copy}/${client_source}" IN_LIST sources)
        message(FATAL_ERROR "${client_target} does not compile ${original}/${client_source}")
    endif()

    set_property(TARGET ${client_target} PROPERTY INTERFACE_SOURCES ${sources})

    foreach(folder IN LISTS quote_dirs)
        set_property(TARGET ${client_target} APPEND PROPERTY INTERFACE_COMPILE_OPTIONS "SHELL:-iquote ${folder}")
    endforeach()
endfunction()

# lumbra_use_patched_juce_module_headers(<format> <patch> ...)
#   format  as above: the client target whose module build uses the headers
#   patch   patches of headers in other JUCE modules that the client includes
#           by their module path (<juce_audio_processors/format_types/...>),
#           made with paths relative to JUCE's modules folder
#           (a/juce_audio_processors/..., b/...), applied with -p1 in order
#
# The copies sit in a folder laid out like JUCE's modules folder, which the
# client's users search with -I.  JUCE's module folder comes as -isystem (its
# targets are imported), and GCC and Clang search every -I folder before any
# -isystem one, so an angle-bracket include of a patched header finds the
# copy, and every other one falls through to JUCE's folder.  Only the
# targets that link the client (the plug-in module and the test probes) see
# the copies; JUCE's hosting code compiled for the tests keeps the originals.
function(lumbra_use_patched_juce_module_headers format)
    set(client_target juce_audio_plugin_client_${format})
    get_target_property(module_path juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(copy ${CMAKE_BINARY_DIR}/juce-patched/${format}/modules)

    file(REMOVE_RECURSE ${copy})
    lumbra_copy_and_patch_juce_files(${module_path} ${copy} quote_dirs ${ARGN})

    set_property(TARGET ${client_target} APPEND PROPERTY INTERFACE_COMPILE_OPTIONS "SHELL:-I ${copy}")

    foreach(folder IN LISTS quote_dirs)
        set_property(TARGET ${client_target} APPEND PROPERTY INTERFACE_COMPILE_OPTIONS "SHELL:-iquote ${folder}")
    endforeach()
endfunction()
