/*
 * Draws a 40-column text bar on a terminal stream. The caller creates it with the total sample
 * count, calls update as samples are rendered and calls finish at the end; draw rewrites the line
 * after a carriage return, and the destructor closes a line left open.
 */
#include "ProgressBar.h"

#include <unistd.h>

namespace lumbra::render
{

namespace
{
    constexpr int barWidth = 40;

    /** Inputs shorter than this render in a moment: no bar to flicker. */
    constexpr double shortestInputWithBar = 5.0;
} // namespace

ProgressBar::ProgressBar (std::FILE* terminalToUse, bool shouldShow, juce::int64 totalSamples)
    : terminal (terminalToUse), enabled (shouldShow), total (juce::jmax ((juce::int64) 1, totalSamples))
{
}

ProgressBar::~ProgressBar()
{
    if (enabled && percentShown >= 0 && ! finished)
    {
        std::fputc ('\n', terminal);
        std::fflush (terminal);
    }
}

bool ProgressBar::isWanted (std::FILE* stream, bool quiet, double inputSeconds)
{
    return ! quiet && inputSeconds > shortestInputWithBar && ::isatty (::fileno (stream)) != 0;
}

void ProgressBar::update (juce::int64 done)
{
    // total is at least 1, so there is no division by zero; with total 1000 and done 333 this
    // gives 33, and the clamp keeps the result within 0 to 100.
    const int percent = (int) (juce::jlimit ((juce::int64) 0, total, done) * 100 / total);

    if (percent != percentShown)
        draw (percent);
}

void ProgressBar::finish()
{
    if (! enabled)
        return;

    draw (100);
    std::fputc ('\n', terminal);
    std::fflush (terminal);
    finished = true;
}

void ProgressBar::draw (int percent)
{
    percentShown = percent;

    if (! enabled)
        return;

    // At 50 percent, 20 of the 40 columns are filled.
    const int filled = percent * barWidth / 100;
    std::fprintf (terminal, "\rlumbra-render [%s%s] %3d%%",
                  juce::String::repeatedString ("#", filled).toRawUTF8(),
                  juce::String::repeatedString ("-", barWidth - filled).toRawUTF8(),
                  percent);
    std::fflush (terminal);
}

} // namespace lumbra::render
