#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lumbra::test
{

/** How one run of a program ended and what it printed. */
struct ProgramRun
{
    int exitStatus = -1;   // 128 + the signal for a program a signal ended
    std::string standardOutput;
    std::string standardError;
};

/** What a run changes in the test's own environment: variables set (a
    value) or removed (none), and signals the program starts with ignored. */
struct RunSettings
{
    std::map<std::string, std::optional<std::string>> environment;
    std::vector<int> ignoredSignals;

    /** Sent this long after the start (ms), or never when 0.  The program
        must then end by itself. */
    int signalAfterMilliseconds = 0;
    int signalToSend = 0;
};

/** Runs program with arguments, standard input from /dev/null and both
    outputs captured, and waits for it to end. */
ProgramRun runProgram (const std::string& program, const std::vector<std::string>& arguments, const RunSettings& settings);

} // namespace lumbra::test
