// How lumbra-render puts its output in place: over an existing file it
// keeps that file's permissions, refuses what the user protected, writes
// through a symbolic link even to a file yet to be made, survives the
// signals its caller ignores, and names the system's reason when the disk
// takes no more.

#include "RenderTestSupport.h"

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace lumbra::render::test
{

namespace
{
    // Every input here is written at this rate, so 0.1 s gives 4410 frames and 60 s gives
    // 2,646,000 frames per channel.
    constexpr double sampleRate = 44100.0;

    // The permission bits of a file, read through stat, which follows a link to its target. The
    // mask 07777 drops the file-type bits so the result compares directly with a chmod mode such
    // as 0640. If stat fails, the test fails and the zeroed struct gives 0.
    mode_t permissionsOf (const juce::File& file)
    {
        struct stat status {};
        EXPECT_EQ (::stat (pathOf (file).c_str(), &status), 0) << pathOf (file);
        return status.st_mode & 07777;
    }

    /** A stereo input of seconds in the folder, and what it holds. */
    juce::AudioBuffer<float> writeInput (const TemporaryFolder& folder, double seconds)
    {
        // The sample count is truncated, not rounded. Seed 9 fixes the signal, so every call gives
        // the same input.
        writeAudioFile (folder / "in.wav", Container::wav, 16, makeTestSignal (2, (int) (seconds * sampleRate), 9), sampleRate);
        // What is returned is read back from the 16-bit file, so it is the quantised signal the
        // render itself will see, not the generated one.
        return readAudioFile (folder / "in.wav").samples;
    }

    ::testing::AssertionResult holdsTheRender (const juce::File& file, const juce::AudioBuffer<float>& input)
    {
        // A fresh processor for each check, so no state carries over from an earlier comparison.
        YimCore processor;
        // The tolerance is zero, so the output must equal the direct render bit for bit. The
        // callers pass --float so that no integer quantisation comes between the two.
        return samplesMatch (readAudioFile (file).samples, renderDirectly (processor, input, sampleRate, 0), 0.0f);
    }

    /** Any temporary output file of lumbra-render's in the folder. */
    juce::Array<juce::File> temporaryFiles (const TemporaryFolder& folder)
    {
        // The search is not recursive, so only temporary files directly in the folder's root are
        // found. A temporary file inside renders/ would not be seen.
        return folder.root.findChildFiles (juce::File::findFiles, false, ".lumbra-render-*");
    }
} // namespace

// Each mode is applied to an existing out.wav before the render, and the replaced file must end up
// with exactly that mode.
TEST (OutputFile, AReplacedOutputKeepsItsPermissions)
{
    for (const mode_t mode : { 0600, 0640, 0664 })
    {
        // std::oct makes the trace show 640 rather than its decimal value 416.
        SCOPED_TRACE (::testing::Message() << std::oct << mode);
        TemporaryFolder folder;
        const auto input = writeInput (folder, 0.1);
        ASSERT_TRUE ((folder / "out.wav").replaceWithText ("an earlier render"));
        ASSERT_EQ (::chmod (pathOf (folder / "out.wav").c_str(), mode), 0);

        const auto run = runRender ({ pathOf (folder / "in.wav"), pathOf (folder / "out.wav"), "--float" });
        ASSERT_EQ (run.exitStatus, 0) << run.standardError;
        EXPECT_TRUE (holdsTheRender (folder / "out.wav", input));
        EXPECT_EQ (permissionsOf (folder / "out.wav"), mode);
    }
}

TEST (OutputFile, WritesThroughALinkToAFileNotYetMade)
{
    struct Case
    {
        const char* linkTarget;    // as the link holds it
        const char* writtenFile;   // where the render must end up
    };

    // In the third case out.wav leads to second-link.wav, which leads to renders/final.wav.
    // Neither of those exists yet, so the render has to follow both links and create the final
    // file at the end of the chain.
    const Case cases[] = {
        { "target.wav", "target.wav" },
        { "renders/target.wav", "renders/target.wav" },
        { "second-link.wav", "renders/final.wav" },   // through a second, also dangling, link
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.linkTarget);
        TemporaryFolder folder;
        const auto input = writeInput (folder, 0.1);
        // The folder is made so that links into renders/ name a directory that exists, even though
        // the file inside it does not.
        ASSERT_TRUE ((folder / "renders").createDirectory());
        ASSERT_EQ (::symlink (c.linkTarget, pathOf (folder / "out.wav").c_str()), 0);
        // second-link.wav is made in every case, but only the third case reaches it. In the first
        // two it is an unrelated dangling link.
        ASSERT_EQ (::symlink ("renders/final.wav", pathOf (folder / "second-link.wav").c_str()), 0);

        const auto run = runRender ({ pathOf (folder / "in.wav"), pathOf (folder / "out.wav"), "--float" });
        ASSERT_EQ (run.exitStatus, 0) << run.standardError;

        const auto entries = folder.snapshot();
        // The snapshot records a link as "-> " plus the text the link holds, so this checks that
        // out.wav is still the same link and was not turned into a regular file.
        EXPECT_EQ (entries.at ("out.wav"), std::string ("-> ") + c.linkTarget) << "the link was replaced";
        EXPECT_TRUE (holdsTheRender (folder / c.writtenFile, input));
        EXPECT_TRUE (temporaryFiles (folder).isEmpty());
    }
}

TEST (OutputFile, RefusesAProtectedOutputAnAmbiguousOneAndALinkLoop)
{
    enum class Setup { readOnly, hardLinked, linkLoop };

    struct Case
    {
        const char* name;
        Setup setup;
        const char* messagePart;
    };

    const Case cases[] = {
        { "read-only", Setup::readOnly, "out.wav: it is read-only" },
        { "hard-linked", Setup::hardLinked, "out.wav: it has other hard links" },
        { "a link loop", Setup::linkLoop, "out.wav: Too many levels of symbolic links" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryFolder folder;
        // Only the file on disk is needed here, so the samples that writeInput returns are
        // ignored.
        writeInput (folder, 0.1);
        const auto output = pathOf (folder / "out.wav");

        switch (c.setup)
        {
            case Setup::readOnly:
                ASSERT_TRUE ((folder / "out.wav").replaceWithText ("a render to keep"));
                // With mode 0444 every write bit is cleared.
                ASSERT_EQ (::chmod (output.c_str(), 0444), 0);
                break;

            case Setup::hardLinked:
                ASSERT_TRUE ((folder / "out.wav").replaceWithText ("a render with two names"));
                // Both names now share one file whose link count is 2.
                ASSERT_EQ (::link (output.c_str(), pathOf (folder / "other-name.wav").c_str()), 0);
                break;

            case Setup::linkLoop:
                // out.wav leads to loop.wav and loop.wav leads back to out.wav, so resolving
                // either one never ends.
                ASSERT_EQ (::symlink ("loop.wav", output.c_str()), 0);
                ASSERT_EQ (::symlink ("out.wav", pathOf (folder / "loop.wav").c_str()), 0);
                break;
        }

        // The snapshot is taken after the setup, so any entry the render adds, removes or changes
        // makes the comparison fail.
        const auto before = folder.snapshot();
        const auto run = runRender ({ pathOf (folder / "in.wav"), output });

        EXPECT_EQ (run.exitStatus, 1);
        EXPECT_EQ (run.standardError.rfind ("lumbra-render: cannot write ", 0), 0u) << run.standardError;
        EXPECT_NE (run.standardError.find (c.messagePart), std::string::npos) << run.standardError;
        // The first newline must be the last character, which means the message is exactly one
        // line and that line is ended.
        EXPECT_EQ (run.standardError.find ('\n'), run.standardError.size() - 1) << "not one line: " << run.standardError;
        EXPECT_TRUE (folder.snapshot() == before) << "the files changed";
    }
}

TEST (OutputFile, ASignalTheCallerIgnoresStaysIgnored)
{
    // Long enough to be caught in the middle: the render is stopped once
    // its temporary file holds audio, signalled while stopped, and let go.
    TemporaryFolder folder;
    const auto input = writeInput (folder, 60.0);

    // The second option lists signals the render starts with ignored, here SIGHUP. std::nullopt
    // applies no file size limit, by contrast with the limit passed further down.
    RenderProcess render ({ pathOf (folder / "in.wav"), pathOf (folder / "out.wav") }, { std::nullopt, { SIGHUP } });
    ASSERT_GT (render.pid, 0);

    bool caughtWriting = false;

    // The loop ends when the render is caught mid-write or when out.wav appears, which means the
    // render finished first.
    while (! caughtWriting && ! (folder / "out.wav").exists())
    {
        for (const auto& file : temporaryFiles (folder))
            caughtWriting = caughtWriting || file.getSize() > 256 * 1024;

        if (caughtWriting)
        {
            ASSERT_TRUE (render.signal (SIGSTOP));
            // Between the size check and the stop, the render may have finished and renamed its
            // temporary file. So the render counts as caught only if a temporary file still exists
            // while it is stopped.
            caughtWriting = ! temporaryFiles (folder).isEmpty();   // still mid-render once stopped
        }
        else
        {
            ::usleep (200);
        }
    }

    ASSERT_TRUE (caughtWriting) << "the render finished before it could be caught; give it a longer input";
    // The SIGHUP is sent while the process is stopped. SIGCONT then resumes it, and it can finish
    // with status 0 only if SIGHUP was still ignored.
    ASSERT_TRUE (render.signal (SIGHUP));
    ASSERT_TRUE (render.signal (SIGCONT));

    const auto run = render.wait();
    ASSERT_EQ (run.exitStatus, 0) << run.standardError;
    // The whole output was written despite the signal.
    EXPECT_EQ (readAudioFile (folder / "out.wav").samples.getNumSamples(), input.getNumSamples());
}

// This 5 s stereo 16-bit input gives a WAV output of 5 × 44100 × 2 × 2 = 882,000 bytes, far above
// the 100 KiB limit.
TEST (OutputFile, AWriteTheSystemRefusesIsReportedWithTheSystemsReason)
{
    // A file size limit fails writes as a full disk does, without one.
    constexpr juce::int64 limit = 100 * 1024;

    for (const auto* name : { "out.wav", "out.flac" })
    {
        SCOPED_TRACE (name);
        TemporaryFolder folder;
        writeInput (folder, 5.0);
        ASSERT_TRUE ((folder / name).replaceWithText ("an earlier render, to be kept"));
        const auto before = folder.snapshot();

        // SIGXFSZ is ignored, so exceeding the limit makes the write fail with EFBIG instead of
        // killing the process. strerror reports that error as "File too large".
        const auto run = runRender ({ pathOf (folder / "in.wav"), pathOf (folder / name) }, { limit, { SIGXFSZ } });

        EXPECT_EQ (run.exitStatus, 1);
        // The whole message is matched, including its single ending newline.
        EXPECT_EQ (run.standardError, "lumbra-render: cannot write " + pathOf (folder / name) + ": File too large\n");
        EXPECT_TRUE (folder.snapshot() == before) << "the files changed";
    }
}

} // namespace lumbra::render::test
