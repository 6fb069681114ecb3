// The progress bar: on a terminal, for inputs long enough to wait on, and
// never with --quiet.  (Runs whose standard error is a file, as in every
// other test here, must print nothing at all; those tests check that.)

#include "RenderTestSupport.h"

namespace lumbra::render::test
{

TEST (Progress, ShownOnATerminalOnlyForLongInputsAndNotWhenQuiet)
{
    constexpr double rate = 8000.0;

    struct Case
    {
        double inputSeconds;
        bool quiet;
        bool expectBar;
    };

    const Case cases[] = {
        { 6.0, false, true },
        { 6.0, true, false },
        { 4.0, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.inputSeconds << " s" << (c.quiet ? ", --quiet" : ""));

        TemporaryFolder folder;
        writeAudioFile (folder / "in.wav", Container::wav, 16, makeTestSignal (1, (int) (c.inputSeconds * rate), 5), rate);

        std::vector<std::string> arguments { pathOf (folder / "in.wav"), pathOf (folder / "out.wav") };

        if (c.quiet)
            arguments.push_back ("--quiet");

        const auto run = runRenderOnTerminal (arguments);
        ASSERT_EQ (run.exitStatus, 0) << run.standardError;

        if (c.expectBar)
        {
            EXPECT_NE (run.standardError.find ("100%"), std::string::npos) << run.standardError;
            EXPECT_EQ (run.standardError.back(), '\n') << "the bar's line is not ended";
        }
        else
        {
            EXPECT_EQ (run.standardError, "");
        }
    }
}

} // namespace lumbra::render::test
