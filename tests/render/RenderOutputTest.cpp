// What lumbra-render writes: the processor's output for the input, in the
// format the input and options call for, set up as the options say.  Each
// expected output comes from the processor driven directly on the input as
// the file holds it.

#include "RenderTestSupport.h"

#include <cmath>

namespace lumbra::render::test
{

// Lets the tests below use deprecated declarations without warnings, up to the matching end at the
// file's close.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
    constexpr double sampleRate = 44100.0;
    // 3000 = 5 × 512 + 440, so the last block the render processes is a partial one.
    constexpr int inputLength = 3000;   // not a whole number of 512-sample blocks

    /** One quantisation step of an integer format of bits. */
    float stepOf (int bits)
    {
        // Computes 2^(1 − bits), the step size when full scale is ±1. For example, 16 bits gives
        // 2^-15 = 1/32768 and 8 bits gives 1/128.
        return std::ldexp (1.0f, 1 - bits);
    }

    /** An input (float WAV) in the folder, and what the file holds. */
    struct Input
    {
        juce::File file;
        juce::AudioBuffer<float> samples;
    };

    // A 32-bit WAV is float, so the samples read back equal the generated ones. Seed 7 fixes the
    // signal.
    Input writeInput (const TemporaryFolder& folder, int numChannels = 2, int length = inputLength, double rate = sampleRate)
    {
        const auto file = folder / "in.wav";
        writeAudioFile (file, Container::wav, 32, makeTestSignal (numChannels, length, 7), rate);
        return { file, readAudioFile (file).samples };
    }

    /** Runs lumbra-render on in.wav into a float WAV and reads it back;
        the run must succeed without a word. */
    juce::AudioBuffer<float> renderToFloat (const TemporaryFolder& folder, std::vector<std::string> options)
    {
        const auto output = folder / "out.wav";
        // --float comes first and the caller's options follow in the order given, which matters
        // for the tests that depend on the order of --set options.
        std::vector<std::string> arguments { pathOf (folder / "in.wav"), pathOf (output), "--float" };
        arguments.insert (arguments.end(), options.begin(), options.end());

        const auto run = runRender (arguments);
        // These are EXPECTs, not ASSERTs, so a failed run still reaches the read-back and the
        // comparison the caller makes.
        EXPECT_EQ (run.exitStatus, 0) << run.standardError;
        EXPECT_EQ (run.standardError, "");
        EXPECT_EQ (run.standardOutput, "");

        return readAudioFile (output).samples;
    }
} // namespace

TEST (Render, WritesTheProcessorOutputInTheInputsFormat)
{
    struct Case
    {
        Container inputContainer;
        int inputBits;            // 32 in a WAV: float
        int numChannels;
        double rate;
        const char* outputName;
        bool floatOption;
        int expectedBits;
        bool expectFloat;
    };

    // In each row the output container comes from the name's extension. The bit depth follows the
    // input except in three cases: float input written to FLAC becomes 24 bits, 8-bit AIFF written
    // to FLAC becomes 16 bits, and --float gives a 32-bit float WAV. "OUT.FLAC" checks that the
    // extension is matched whatever its case.
    const Case cases[] = {
        { Container::wav,  16, 2, 44100.0, "out.wav",  false, 16, false },
        { Container::wav,  24, 1, 48000.0, "out.wav",  false, 24, false },
        { Container::wav,  32, 2, 96000.0, "out.wav",  false, 32, true },
        { Container::wav,   8, 1, 22050.0, "out.wav",  false,  8, false },
        { Container::wav,  32, 1, 44100.0, "out.flac", false, 24, false },
        { Container::aiff, 16, 1, 44100.0, "out.flac", false, 16, false },
        { Container::aiff, 24, 2, 32000.0, "out.wav",  true,  32, true },
        { Container::aiff,  8, 2, 44100.0, "out.flac", false, 16, false },
        { Container::flac, 24, 2, 48000.0, "OUT.FLAC", false, 24, false },
        { Container::flac, 16, 1, 44100.0, "out.wav",  false, 16, false },
    };

    for (const auto& c : cases)
    {
        // The container is printed as its enum value.
        SCOPED_TRACE (::testing::Message() << "input " << (int) c.inputContainer << " " << c.inputBits << " bits, "
                                           << c.numChannels << " channel(s), " << c.rate << " Hz -> " << c.outputName
                                           << (c.floatOption ? " --float" : ""));
        TemporaryFolder folder;
        const auto inputFile = folder / "in.audio";
        writeAudioFile (inputFile, c.inputContainer, c.inputBits, makeTestSignal (c.numChannels, inputLength, 3), c.rate);

        std::vector<std::string> arguments { pathOf (inputFile), pathOf (folder / c.outputName) };

        if (c.floatOption)
            arguments.push_back ("--float");

        const auto run = runRender (arguments);
        ASSERT_EQ (run.exitStatus, 0) << run.standardError;
        EXPECT_EQ (run.standardError, "");

        const auto output = readAudioFile (folder / c.outputName);
        // The output keeps the input's sample rate in every case.
        EXPECT_EQ (output.sampleRate, c.rate);
        EXPECT_EQ (output.bitsPerSample, c.expectedBits);
        EXPECT_EQ (output.isFloat, c.expectFloat);

        YimCore processor;
        // The expected output is built from the input as read back from the file, so any
        // quantisation in the input is already part of it.
        const auto expected = renderDirectly (processor, readAudioFile (inputFile).samples, c.rate, 0);
        // The allowed difference is one step of the output format, for example 2^-23 for 24 bits.
        // A float output must match exactly.
        EXPECT_TRUE (samplesMatch (output.samples, expected, c.expectFloat ? 0.0f : stepOf (c.expectedBits)));
    }
}

TEST (Render, ChoosesTheProgramByNumberOrName)
{
    struct Case
    {
        const char* program;
        int expectedIndex;
    };

    // A purely numeric string is taken as a program index. Otherwise the name is matched
    // regardless of case, so "air plate" selects 5 and "BASS PLATE" selects 6.
    const Case cases[] = { { "0", 0 }, { "3", 3 }, { "air plate", 5 }, { "BASS PLATE", 6 } };

    // One input serves every case. renderToFloat overwrites out.wav on each run.
    TemporaryFolder folder;
    const auto input = writeInput (folder);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.program);

        // A new processor for each case, so the program chosen in an earlier case cannot carry
        // over.
        YimCore processor;
        processor.setCurrentProgram (c.expectedIndex);

        EXPECT_TRUE (samplesMatch (renderToFloat (folder, { "--program", c.program }),
                                   renderDirectly (processor, input.samples, sampleRate, 0), 0.0f));
    }
}

TEST (Render, SetsParametersAfterTheProgramInTheOrderGiven)
{
    struct Setting
    {
        int parameter;
        float value;
    };

    struct Case
    {
        std::vector<std::string> options;
        // A program of -1 leaves the processor on its starting program.
        int program;                      // -1: the one the processor starts with
        std::vector<Setting> expected;
    };

    // Parameter names are matched regardless of case and may contain spaces or underscores. A
    // number may be given instead of a name, here 7. Setting wet twice applies 0.1 and then 0.7,
    // so the later one wins. ".7" is accepted as a value, and "--set=name=value" works the same as
    // the two-word form.
    const Case cases[] = {
        { { "--set", "wet=0.6" }, -1, { { 2, 0.6f } } },
        { { "--set", "Room Size=0.9", "--set", "pre_delay=0.3" }, -1, { { 3, 0.9f }, { 4, 0.3f } } },
        { { "--set", "wet=0.1", "--set", "WET=.7" }, -1, { { 2, 0.1f }, { 2, 0.7f } } },
        // Given before the program, still applied after it.
        { { "--set", "7=0.25", "--program", "2" }, 2, { { 7, 0.25f } } },
        { { "--set=power=0" }, -1, { { 9, 0.0f } } },
    };

    TemporaryFolder folder;
    const auto input = writeInput (folder);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::PrintToString (c.options));

        YimCore processor;

        // The expected result selects the program first and then applies each setting in the
        // listed order, which is the order the render must keep.
        if (c.program >= 0)
            processor.setCurrentProgram (c.program);

        for (const auto& setting : c.expected)
            processor.setParameter (setting.parameter, setting.value);

        EXPECT_TRUE (samplesMatch (renderToFloat (folder, c.options),
                                   renderDirectly (processor, input.samples, sampleRate, 0), 0.0f));
    }
}

TEST (Render, LoadsAStateBeforeTheProgramIsChosen)
{
    TemporaryFolder folder;
    const auto input = writeInput (folder);

    // A state whose current program is a renamed, changed program 2.
    juce::MemoryBlock state;
    {
        // The saved processor renames program 2 and changes its parameter 3, then switches to
        // program 7 and changes that program's parameter 2. getStateInformation captures it at
        // that point.
        YimCore saved;
        saved.setCurrentProgram (2);
        saved.changeProgramName (2, "My Room");
        saved.setParameter (3, 0.95f);
        saved.setCurrentProgram (7);
        saved.setParameter (2, 0.05f);
        saved.getStateInformation (state);
    }

    const auto stateFile = folder / "saved.state";
    ASSERT_TRUE (stateFile.replaceWithData (state.getData(), state.getSize()));

    struct Case
    {
        std::vector<std::string> options;
        // A program of -1 means no program is chosen after the state is loaded.
        int program;   // -1: the state's current program
    };

    // "my room" exists only as a name inside the state, so the second case works only if the
    // render loads the state before it resolves the program name, even though --program is given
    // first.
    const Case cases[] = {
        { { "--state", pathOf (stateFile) }, -1 },
        { { "--program", "my room", "--state", pathOf (stateFile) }, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::PrintToString (c.options));

        YimCore processor;
        // The expected result loads the state first and then selects program 2 if the case asks
        // for one, mirroring the order the render must follow.
        processor.setStateInformation (state.getData(), (int) state.getSize());

        if (c.program >= 0)
            processor.setCurrentProgram (c.program);

        EXPECT_TRUE (samplesMatch (renderToFloat (folder, c.options),
                                   renderDirectly (processor, input.samples, sampleRate, 0), 0.0f));
    }
}

TEST (Render, FixedTailAppendsThatMuchSilence)
{
    struct Case
    {
        const char* seconds;
        int expectedTail;
    };

    // 0.25 × 44100 = 11025 and 0.01 × 44100 = 441. "1e-2" checks that exponent notation is
    // accepted, and "0" adds no tail at all.
    const Case cases[] = { { "0.25", 11025 }, { "1e-2", 441 }, { "0", 0 } };

    TemporaryFolder folder;
    const auto input = writeInput (folder);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.seconds);

        YimCore processor;
        // The last argument is the number of tail samples the direct render runs past the input.
        EXPECT_TRUE (samplesMatch (renderToFloat (folder, { "--tail", c.seconds }),
                                   renderDirectly (processor, input.samples, sampleRate, c.expectedTail), 0.0f));
    }
}

TEST (Render, AutomaticTailEndsOnceTheOutputHasDecayedOrAfterThirtySeconds)
{
    constexpr int blockSize = 512;
    // -90 dBFS is 10^-4.5, about 3.16e-5, in linear terms.
    const float threshold = std::pow (10.0f, -90.0f / 20.0f);

    // The largest absolute sample over all channels in the range [end − length, end). The caller
    // must make sure end ≥ length.
    const auto peakOver = [] (const juce::AudioBuffer<float>& samples, int end, int length)
    {
        float peak = 0.0f;

        for (int channel = 0; channel < samples.getNumChannels(); ++channel)
            for (int i = end - length; i < end; ++i)
                peak = juce::jmax (peak, std::abs (samples.getSample (channel, i)));

        return peak;
    };

    struct Case
    {
        double rate;
        int program;
        bool ringsPastTheLimit;   // room size 1 at 8 kHz is still near -66 dBFS after 30 s
    };

    const Case cases[] = { { 44100.0, 0, false }, { 44100.0, 8, false }, { 8000.0, 4, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "program " << c.program << ", " << c.rate << " Hz");

        TemporaryFolder folder;
        const auto input = writeInput (folder, 2, inputLength, c.rate);
        // The window is 4410 samples at 44.1 kHz and 800 at 8 kHz. The 30 s cap is 1,323,000 and
        // 240,000 samples respectively.
        const int window = (int) std::lround (0.1 * c.rate);
        const int longestTail = (int) std::lround (30.0 * c.rate);

        const auto output = renderToFloat (folder, { "--tail", "auto", "--program", std::to_string (c.program) });
        const int length = output.getNumSamples();
        const int tail = length - inputLength;
        // This makes sure both windows fit: the one at the end and the one ending a block earlier.
        ASSERT_GE (length, window + blockSize);

        if (c.ringsPastTheLimit)
        {
            // The tail stopped exactly at the 30 s cap while the last window was still above the
            // threshold.
            EXPECT_EQ (tail, longestTail);
            EXPECT_GE (peakOver (output, length, window), threshold);
        }
        else
        {
            EXPECT_GT (tail, 0);
            EXPECT_LT (tail, longestTail);
            // Together with the next check, this shows the render stopped within one block of its
            // output falling below the threshold. The last window is quiet, but the window ending
            // one block earlier is not.
            EXPECT_LT (peakOver (output, length, window), threshold);
            EXPECT_GE (peakOver (output, length - blockSize, window), threshold) << "rendered longer than needed";
        }

        YimCore processor;
        processor.setCurrentProgram (c.program);
        // The direct render gets the same tail length, so the contents must match exactly, not
        // only the length.
        EXPECT_TRUE (samplesMatch (output, renderDirectly (processor, input.samples, c.rate, tail), 0.0f));
    }
}

TEST (Render, ReplacesAnExistingOutputAndFollowsALinkToIt)
{
    TemporaryFolder folder;
    const auto input = writeInput (folder, 1);
    const auto target = folder / "real.wav";
    const auto link = folder / "link.wav";
    ASSERT_TRUE (target.replaceWithText ("an older render"));
    // The link holds target's absolute path, so the snapshot entry below expects "-> " followed by
    // that path.
    ASSERT_TRUE (target.createSymbolicLink (link, false));

    const auto run = runRender ({ pathOf (input.file), pathOf (link), "--float" });
    ASSERT_EQ (run.exitStatus, 0) << run.standardError;

    YimCore processor;
    EXPECT_TRUE (samplesMatch (readAudioFile (target).samples, renderDirectly (processor, input.samples, sampleRate, 0), 0.0f));

    const auto entries = folder.snapshot();
    // The three entries are in.wav, real.wav and link.wav.
    EXPECT_EQ (entries.size(), 3u) << "a temporary file was left behind";
    EXPECT_EQ (entries.at ("link.wav"), "-> " + pathOf (target));
}

TEST (Render, StartsWithTheDryLevelAtItsSetting)
{
    // A step at sample 0, dry at unity and no reverb: a running plug-in
    // passes it through unchanged from the first sample.
    constexpr double rate = 48000.0;
    // 16000/32768 = 0.48828125, which a 16-bit WAV holds exactly.
    constexpr float level = 16000.0f / 32768.0f;

    TemporaryFolder folder;
    juce::AudioBuffer<float> step (1, 2000);

    for (int i = 0; i < step.getNumSamples(); ++i)
        step.setSample (0, i, level);

    writeAudioFile (folder / "step.wav", Container::wav, 16, step, rate);

    // There is no --float, so the output is 16-bit like the input. Although the input is mono, the
    // loop below reads two output channels.
    const auto run = runRender ({ pathOf (folder / "step.wav"), pathOf (folder / "out.wav"), "--set", "wet=0", "--set", "dry=0.5" });
    ASSERT_EQ (run.exitStatus, 0) << run.standardError;

    const auto output = readAudioFile (folder / "out.wav").samples;
    ASSERT_EQ (output.getNumSamples(), step.getNumSamples());

    // Every sample from index 0 must equal the step exactly, so any fade-in or ramp at the start
    // fails the test.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (channel, i) * 32768.0f, 16000.0f) << "channel " << channel << ", sample " << i;
}

TEST (Render, SaysHowManySamplesAnIntegerOutputClipped)
{
    // A tone at -1 dBFS through a loud program: the float result goes well
    // beyond full scale.
    TemporaryFolder folder;
    juce::AudioBuffer<float> loud (2, 30000);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < loud.getNumSamples(); ++i)
            loud.setSample (channel, i, 0.89f * std::sin (0.05f * (float) i));
    writeAudioFile (folder / "in.wav", Container::wav, 24, loud, sampleRate);

    YimCore processor;
    // Program 4 is the one the render selects below by the name "big fx plate".
    processor.setCurrentProgram (4);
    const auto expected = renderDirectly (processor, readAudioFile (folder / "in.wav").samples, sampleRate, 0);

    juce::int64 beyondFullScale = 0;

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            beyondFullScale += std::abs (expected.getSample (channel, i)) > 1.0f ? 1 : 0;

    // Without any over-range samples, the clipping message checked below would never be tested.
    ASSERT_GT (beyondFullScale, 0);

    struct Case
    {
        const char* output;
        bool floatOption;
        std::string expectedMessage;
    };

    // The input is 24-bit, so both the WAV and the FLAC output are 24-bit and report the same
    // count. The float output keeps those samples and prints nothing.
    const Case cases[] = {
        { "out.wav", false, "lumbra-render: " + std::to_string (beyondFullScale)
                                + " samples beyond full scale were clipped in the 24-bit output; --float keeps them\n" },
        { "out.flac", false, "lumbra-render: " + std::to_string (beyondFullScale)
                                 + " samples beyond full scale were clipped in the 24-bit output; --float keeps them\n" },
        { "float.wav", true, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.output);
        std::vector<std::string> arguments { pathOf (folder / "in.wav"), pathOf (folder / c.output), "--program", "big fx plate" };

        if (c.floatOption)
            arguments.push_back ("--float");

        const auto run = runRender (arguments);
        // These are EXPECTs, so every case runs, and float.wav exists for the final comparison.
        EXPECT_EQ (run.exitStatus, 0);
        EXPECT_EQ (run.standardError, c.expectedMessage);
        EXPECT_EQ (run.standardOutput, "");
    }

    // The float output keeps every sample beyond full scale, so it matches the direct render
    // exactly.
    EXPECT_TRUE (samplesMatch (readAudioFile (folder / "float.wav").samples, expected, 0.0f));
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

} // namespace lumbra::render::test
