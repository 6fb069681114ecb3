#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace lumbra::render
{

/** How much silence is rendered after the input so that the reverb can
    ring out. */
struct TailLength
{
    enum class Mode { none, fixed, automatic };

    Mode mode = Mode::none;
    double seconds = 0.0;   // for Mode::fixed

    /** The most an automatic tail renders when the output never falls
        below the threshold (a room that rings for ever, a NaN in the input). */
    static constexpr double automaticLimitSeconds = 30.0;

    /** The longest fixed tail the command line accepts: far beyond any
        plate, and small enough that the sample count cannot overflow. */
    static constexpr double fixedLimitSeconds = 3600.0;
};

/** One --set: a parameter, by name or number as typed, and its raw value. */
struct ParameterSetting
{
    juce::String parameter;
    float value = 0.0f;
};

/** Everything the command line asked for, checked for form but not yet
    against the processor or the file system. */
struct RenderOptions
{
    bool showHelp = false;
    bool showVersion = false;
    bool listPrograms = false;
    bool listParameters = false;

    juce::String inputPath;
    juce::String outputPath;

    std::optional<juce::String> statePath;
    std::optional<juce::String> program;              // a number or a name, as typed
    std::vector<ParameterSetting> settings;           // in command-line order

    TailLength tail;
    bool floatOutput = false;
    bool quiet = false;

    bool isListing() const noexcept  { return listPrograms || listParameters; }
};

} // namespace lumbra::render
