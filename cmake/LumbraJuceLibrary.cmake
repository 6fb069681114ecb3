# JUCE's modules, compiled once into one static library (position-independent,
# so it can go into the plug-in modules) that the processor, the editor, the
# plug-in formats, the tests and the benchmarks all link.
#
# JUCE's module targets are interface libraries that carry their sources; a
# target that links one compiles those sources itself.  Linking them PRIVATE
# here and re-exporting only their include paths and definitions keeps every
# JUCE source file compiled exactly once per build tree.  (A static library's
# private dependencies reach its consumers as link-only items, which carry
# the system libraries but not the sources.)

set(LUMBRA_JUCE_MODULES
    juce_core
    juce_events
    juce_data_structures
    juce_graphics
    juce_gui_basics
    juce_gui_extra
    juce_audio_basics
    juce_audio_processors)

add_library(lumbra_juce STATIC)
add_library(lumbra::juce ALIAS lumbra_juce)

set(_lumbra_juce_definitions
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    JUCE_INCLUDE_ZLIB_CODE=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    $<IF:$<CONFIG:Debug>,DEBUG=1;_DEBUG=1,NDEBUG=1;_NDEBUG=1>)

foreach(_module IN LISTS LUMBRA_JUCE_MODULES)
    target_link_libraries(lumbra_juce PRIVATE juce::${_module})
    target_include_directories(lumbra_juce SYSTEM PUBLIC
        $<TARGET_PROPERTY:juce::${_module},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(lumbra_juce PUBLIC
        $<TARGET_PROPERTY:juce::${_module},INTERFACE_COMPILE_DEFINITIONS>)
    target_compile_options(lumbra_juce PUBLIC
        $<TARGET_PROPERTY:juce::${_module},INTERFACE_COMPILE_OPTIONS>)
endforeach()

target_compile_definitions(lumbra_juce PUBLIC ${_lumbra_juce_definitions})

find_package(PkgConfig REQUIRED)
pkg_check_modules(LUMBRA_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
find_package(Threads REQUIRED)

# Debian's JUCE decodes images with the system's libpng and libjpeg.
target_link_libraries(lumbra_juce PUBLIC
    juce::pkgconfig_JUCE_IMG_LINUX_DEPS
    PkgConfig::LUMBRA_FREETYPE
    ZLIB::ZLIB
    Threads::Threads
    ${CMAKE_DL_LIBS}
    rt)
set_target_properties(lumbra_juce PROPERTIES EXCLUDE_FROM_ALL ON)   # built only for the targets that need it
