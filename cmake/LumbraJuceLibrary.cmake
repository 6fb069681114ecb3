# JUCE's modules, compiled once into one static library (position-independent,
# so it can go into the plug-in modules) that the processor, the editor, the
# plug-in formats, the tests and the benchmarks all link.
#
# That library is the shared-code target of the plug-in, made by JUCE's
# juce_add_plugin: lumbra_plugin, also known as lumbra::juce.  Besides JUCE's
# modules it holds the one file of JUCE's plug-in client that every format
# shares (built with both formats enabled, so that the VST2 module can answer
# the host's query for its VST3 identifier).  juce_add_plugin also makes the
# format targets, lumbra_plugin_VST3, lumbra_plugin_VST and lumbra_plugin_LV2,
# which compile only JUCE's client for their own format and link this
# library; the processor and the editor join them in packaging/.
#
# JUCE's module targets are interface libraries that carry their sources; a
# target that links one compiles those sources itself.  Linking them PRIVATE
# here and re-exporting only their include paths and definitions keeps every
# JUCE source file compiled exactly once per build tree.  (A static library's
# private dependencies reach its consumers as link-only items, which carry
# the system libraries but not the sources.)
#
# Every JUCE symbol is hidden (JUCE's plug-in targets compile with hidden
# visibility), so two plug-ins built on JUCE never bind to each other's code
# in one host process.

include(${PROJECT_SOURCE_DIR}/packaging/PluginIdentity.cmake)

set(LUMBRA_JUCE_MODULES
    juce_core
    juce_events
    juce_data_structures
    juce_graphics
    juce_gui_basics
    juce_gui_extra
    juce_audio_basics
    juce_audio_processors
    juce_audio_plugin_client)

# The VST2 interface: FST's declarations with the small layer of our own that
# JUCE's clients need (see packaging/vst2-interface).
juce_set_vst2_sdk_path(${PROJECT_SOURCE_DIR}/packaging/vst2-interface)

juce_add_plugin(lumbra_plugin
    ${LUMBRA_PLUGIN_IDENTITY}
    PRODUCT_NAME ${LUMBRA_VST3_MODULE_NAME}
    LV2URI ${LUMBRA_LV2_URI}
    FORMATS VST3 VST LV2)

add_library(lumbra::juce ALIAS lumbra_plugin)
add_library(lumbra::plugin ALIAS lumbra_plugin)
set_target_properties(lumbra_plugin PROPERTIES OUTPUT_NAME lumbra_juce)

set(_lumbra_juce_definitions
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    JUCE_INCLUDE_ZLIB_CODE=0
    ${LUMBRA_PLUGIN_CLIENT_SETTINGS}
    $<IF:$<CONFIG:Debug>,DEBUG=1;_DEBUG=1,NDEBUG=1;_NDEBUG=1>)

foreach(_module IN LISTS LUMBRA_JUCE_MODULES)
    target_link_libraries(lumbra_plugin PRIVATE juce::${_module})
    target_include_directories(lumbra_plugin SYSTEM PUBLIC
        $<TARGET_PROPERTY:juce::${_module},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(lumbra_plugin PUBLIC
        $<TARGET_PROPERTY:juce::${_module},INTERFACE_COMPILE_DEFINITIONS>)
    target_compile_options(lumbra_plugin PUBLIC
        $<TARGET_PROPERTY:juce::${_module},INTERFACE_COMPILE_OPTIONS>)
endforeach()

target_compile_definitions(lumbra_plugin PUBLIC ${_lumbra_juce_definitions})

find_package(PkgConfig REQUIRED)
pkg_check_modules(LUMBRA_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
find_package(Threads REQUIRED)

# Debian's JUCE decodes images with the system's libpng and libjpeg.
target_link_libraries(lumbra_plugin PUBLIC
    juce::pkgconfig_JUCE_IMG_LINUX_DEPS
    PkgConfig::LUMBRA_FREETYPE
    ZLIB::ZLIB
    Threads::Threads
    ${CMAKE_DL_LIBS}
    rt)

# Built only for the targets that need it; the format targets are switched
# on in packaging/ once the processor exists.
set_target_properties(lumbra_plugin lumbra_plugin_VST3 lumbra_plugin_VST lumbra_plugin_LV2 PROPERTIES EXCLUDE_FROM_ALL ON)

# JUCE's VST3 and VST2 clients with our checks on host-supplied state and
# block sizes, (VST3) program selection through a process call, and no heap
# allocation in the VST3 client's per-block buffer mapping.
include(${PROJECT_SOURCE_DIR}/cmake/LumbraPatchedJuceClient.cmake)
lumbra_use_patched_juce_client(VST3 juce_audio_plugin_client_VST3.cpp
    ${PROJECT_SOURCE_DIR}/packaging/juce-patches/vst3-client-state-checks.patch
    ${PROJECT_SOURCE_DIR}/packaging/juce-patches/vst3-client-long-blocks.patch
    ${PROJECT_SOURCE_DIR}/packaging/juce-patches/vst3-client-program-parameter.patch)
lumbra_use_patched_juce_module_headers(VST3
    ${PROJECT_SOURCE_DIR}/packaging/juce-patches/vst3-common-no-copy-per-block.patch)
lumbra_use_patched_juce_client(VST juce_audio_plugin_client_VST2.cpp
    ${PROJECT_SOURCE_DIR}/packaging/juce-patches/vst2-client-long-blocks.patch)
