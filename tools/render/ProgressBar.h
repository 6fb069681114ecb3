#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>

namespace lumbra::render
{

/** A one-line progress bar on a terminal, redrawn in place, only when the
    shown percentage changes.  A disabled bar prints nothing, so the caller
    need not test before every update. */
class ProgressBar
{
public:
    ProgressBar (std::FILE* terminal, bool enabled, juce::int64 totalSamples);

    /** Ends a bar left unfinished by a failure, so that the message about
        it starts on a line of its own. */
    ~ProgressBar();

    /** Shows that done of the total samples are rendered. */
    void update (juce::int64 done);

    /** Shows the bar full and ends its line. */
    void finish();

    /** Whether a bar is worth showing: stream is a terminal, the user did
        not ask for quiet, and the work lasts long enough to wait on. */
    static bool isWanted (std::FILE* stream, bool quiet, double inputSeconds);

private:
    void draw (int percent);

    std::FILE* const terminal;
    const bool enabled;
    const juce::int64 total;
    int percentShown = -1;
    bool finished = false;
};

} // namespace lumbra::render
