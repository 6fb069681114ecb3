// The command line: the listings, help and version, and every way a run
// can fail, each of which must leave the files as they were.

#include "RenderTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

namespace lumbra::render::test
{

// JUCE marks the index-based parameter calls used below (getNumParameters, getParameterName,
// getParameterText, setParameter) as deprecated, so those warnings stay off until the matching end
// macro.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
    // Gives the state a fresh processor saves after a single rename, so the listing test can load
    // it from a file and see the new name.
    juce::MemoryBlock stateWithRenamedProgram (int index, const juce::String& name)
    {
        YimCore processor;
        processor.changeProgramName (index, name);

        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }

    // Builds the expected output of --list-programs: one "index: name" line for each program,
    // counting from 0, each ending in a newline.
    std::string programList (YimCore& processor)
    {
        std::string text;

        for (int i = 0; i < processor.getNumPrograms(); ++i)
            text += std::to_string (i) + ": " + processor.getProgramName (i).toStdString() + "\n";

        return text;
    }

    std::string parameterList (YimCore& processor)
    {
        std::string text;

        // Starts at index 1, so parameter 0 is not listed; this matches the command line, which
        // refuses "--set 0=0.5" with "there is no parameter 0".
        for (int i = 1; i < processor.getNumParameters(); ++i)
            text += std::to_string (i) + ": " + processor.getParameterName (i).toStdString()
                  + " = " + processor.getParameterText (i).toStdString() + "\n";

        return text;
    }

    /** The files every failure case starts from. */
    void writeFailureInputs (const TemporaryFolder& folder)
    {
        // Each input gets its own seed, so the files differ; three.wav has three channels to trip
        // the channel check.
        writeAudioFile (folder / "in.wav", Container::wav, 16, makeTestSignal (2, 1000, 1), 44100.0);
        writeAudioFile (folder / "three.wav", Container::wav, 16, makeTestSignal (3, 1000, 2), 44100.0);
        (folder / "notaudio.wav").replaceWithText ("RIFF? no, just text");
        (folder / "empty.state").create();
        (folder / "garbage.state").replaceWithText ("VC2!garbage");
        (folder / "folder.wav").createDirectory();
        // Written at 2 MHz, so the FLAC encoder refuses it only after the temporary output has
        // been made; the folder check then shows that nothing is left behind.
        writeAudioFile (folder / "two-megahertz.wav", Container::wav, 16, makeTestSignal (2, 1000, 3), 2.0e6);
        (folder / "in.wav").createSymbolicLink (folder / "link-to-in.wav", false);
        // A named pipe under an output name, for the "not a regular file" case; a failed ASSERT
        // here returns only from this helper, not from the test.
        ASSERT_EQ (::mkfifo (pathOf (folder / "pipe.wav").c_str(), 0644), 0);
        // A hard link shares the input's file, so the command has to recognise it as the input
        // even though the path differs.
        ASSERT_EQ (::link (pathOf (folder / "in.wav").c_str(), pathOf (folder / "hard-link-to-in.wav").c_str()), 0);
    }

    void writeExistingOutputs (const TemporaryFolder& folder)
    {
        // With these in place, each failure case runs a second time, to check that an existing
        // output survives a failed run.
        for (const auto* name : { "out.wav", "out.flac", "out.mp3" })
            (folder / name).replaceWithText ("an earlier render, to be kept");
    }

    /** Arguments with each word that starts with '@' made a path in folder. */
    std::vector<std::string> inFolder (const TemporaryFolder& folder, const std::vector<std::string>& words)
    {
        std::vector<std::string> arguments;

        // rfind at position 0 is a prefix test: "@out.wav" becomes the path of out.wav in the
        // folder, while options and their values pass through unchanged.
        for (const auto& word : words)
            arguments.push_back (word.rfind ("@", 0) == 0 ? pathOf (folder / word.substr (1)) : word);

        return arguments;
    }
} // namespace

TEST (CommandLine, ListsProgramsAndParametersAsSetUp)
{
    TemporaryFolder folder;
    // Program 4 is renamed so that the saved state's program list differs from the factory list;
    // the check below confirms that it does.
    const auto state = stateWithRenamedProgram (4, "Hall of Mirrors");
    const auto stateFile = folder / "renamed.state";
    ASSERT_TRUE (stateFile.replaceWithData (state.getData(), state.getSize()));

    YimCore factory;
    YimCore fromState;
    fromState.setStateInformation (state.getData(), (int) state.getSize());
    YimCore adjusted;
    // The matching case gives --set before --program, yet its expected listing comes from choosing
    // program 4 first and then setting parameter 2 to 0.9, so the run must apply the program
    // before the values whatever their order.
    adjusted.setCurrentProgram (4);
    adjusted.setParameter (2, 0.9f);

    struct Case
    {
        std::vector<std::string> arguments;
        std::string expected;
    };

    const Case cases[] = {
        { { "--list-programs" }, programList (factory) },
        { { "--list-parameters" }, parameterList (factory) },
        { { "--state", pathOf (stateFile), "--list-programs" }, programList (fromState) },
        { { "--list-parameters", "--set", "wet=0.9", "--program", "Big Fx Plate" }, parameterList (adjusted) },
        { { "--list-programs", "--list-parameters" }, programList (factory) + parameterList (factory) },
    };

    // Without these checks, a case could pass even if the command ignored --state or --set,
    // because its output would then equal the factory listing.
    EXPECT_NE (programList (fromState), programList (factory));
    EXPECT_NE (parameterList (adjusted), parameterList (factory));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::PrintToString (c.arguments));
        // Each case is a separate run of the program, so no state carries over between cases.
        const auto run = runRender (c.arguments);

        EXPECT_EQ (run.exitStatus, 0);
        EXPECT_EQ (run.standardOutput, c.expected);
        EXPECT_EQ (run.standardError, "");
    }
}

TEST (CommandLine, HelpAndVersion)
{
    const auto help = runRender ({ "--help" });
    EXPECT_EQ (help.exitStatus, 0);
    // rfind at position 0 checks that the help text starts with the usage line, not merely that it
    // contains it.
    EXPECT_EQ (help.standardOutput.rfind ("Usage: lumbra-render IN OUT", 0), 0u) << help.standardOutput;
    EXPECT_NE (help.standardOutput.find ("Exit status"), std::string::npos);
    EXPECT_EQ (help.standardError, "");

    const auto version = runRender ({ "--version" });
    EXPECT_EQ (version.exitStatus, 0);
    // LUMBRA_VERSION is joined to the literal at compile time, so the printed line must match the
    // build's macro exactly.
    EXPECT_EQ (version.standardOutput, "lumbra-render " LUMBRA_VERSION "\n");
}

TEST (CommandLine, FailuresSayWhyInOneLineAndLeaveTheFilesAlone)
{
    struct Case
    {
        std::vector<std::string> arguments;   // "@name": that file in the test's folder
        // Status 1 when an input, output, program, parameter, state or tail is refused; 2 when the
        // command line itself is malformed.
        int exitStatus;
        // Only part of the message is matched, so the words around it may change.
        const char* messagePart;
    };

    const Case cases[] = {
        // The input.
        { { "@missing.wav", "@out.wav" }, 1, "missing.wav: No such file or directory" },
        { { "@folder.wav", "@out.wav" }, 1, "folder.wav: it is a directory" },
        { { "@notaudio.wav", "@out.wav" }, 1, "not a WAV, AIFF or FLAC file" },
        { { "@three.wav", "@out.wav" }, 1, "it has 3 channels; lumbra-render takes mono or stereo input" },

        // The output.
        { { "@in.wav", "@out.mp3" }, 1, "the output must end in .wav or .flac" },
        { { "@in.wav", "@out.flac", "--float" }, 1, "--float needs a .wav output" },
        { { "@in.wav", "@folder.wav" }, 1, "folder.wav: it is a directory" },
        { { "@in.wav", "@pipe.wav" }, 1, "pipe.wav: it exists and is not a regular file" },
        { { "@in.wav", "@no-such-folder/out.wav" }, 1, "out.wav: No such file or directory" },
        // Refused by the encoder, after the temporary file is made.
        { { "@two-megahertz.wav", "@out.flac" }, 1, "FLAC file cannot hold 16-bit stereo at 2000000 Hz" },
        { { "@in.wav", "@in.wav" }, 1, "is the input file" },
        { { "@in.wav", "@link-to-in.wav" }, 1, "is the input file" },
        { { "@link-to-in.wav", "@in.wav" }, 1, "is the input file" },
        { { "@in.wav", "@hard-link-to-in.wav" }, 1, "is the input file" },

        // Programs and parameters.
        { { "@in.wav", "@out.wav", "--program", "10" }, 1, "there is no program 10" },
        { { "@in.wav", "@out.wav", "--program", "99999999999" }, 1, "there is no program 99999999999" },
        { { "@in.wav", "@out.wav", "--program", "Cathedral" }, 1, "there is no program named 'Cathedral'" },
        { { "@in.wav", "@out.wav", "--set", "reverb=0.5" }, 1, "there is no parameter named 'reverb'" },
        { { "@in.wav", "@out.wav", "--set", "0=0.5" }, 1, "there is no parameter 0" },
        { { "@in.wav", "@out.wav", "--set", "10=0.5" }, 1, "there is no parameter 10" },
        { { "@in.wav", "@out.wav", "--set", "wet" }, 1, "--set takes NAME=VALUE" },
        { { "@in.wav", "@out.wav", "--set", "=0.5" }, 1, "--set takes NAME=VALUE" },
        { { "@in.wav", "@out.wav", "--set", "wet=loud" }, 1, "must be a number from 0 to 1, not 'loud'" },
        { { "@in.wav", "@out.wav", "--set", "wet=nan" }, 1, "must be a number from 0 to 1" },
        { { "@in.wav", "@out.wav", "--set", "wet=0x1p-1" }, 1, "must be a number from 0 to 1" },
        { { "@in.wav", "@out.wav", "--set", "wet=1.5" }, 1, "must be from 0 to 1, not 1.5" },
        { { "@in.wav", "@out.wav", "--set", "wet=-0.1" }, 1, "must be from 0 to 1, not -0.1" },

        // State and tail.
        { { "@in.wav", "@out.wav", "--state", "@missing.state" }, 1, "missing.state: No such file or directory" },
        { { "@in.wav", "@out.wav", "--state", "@empty.state" }, 1, "is not a Yim-Lumbra state" },
        { { "@in.wav", "@out.wav", "--state", "@garbage.state" }, 1, "is not a Yim-Lumbra state" },
        { { "@in.wav", "@out.wav", "--tail", "-1" }, 1, "--tail takes seconds from 0 to 3600, or auto" },
        { { "@in.wav", "@out.wav", "--tail", "3601" }, 1, "--tail takes seconds" },
        { { "@in.wav", "@out.wav", "--tail", "long" }, 1, "--tail takes seconds" },

        // The command line itself.
        { { "@in.wav", "@out.wav", "--program" }, 2, "--program needs a program number or name" },
        { { "@in.wav", "@out.wav", "--tail" }, 2, "--tail needs seconds or auto" },
        { { "@in.wav", "@out.wav", "--loud" }, 2, "unknown option --loud" },
        { { "@in.wav", "@out.wav", "--float=yes" }, 2, "--float takes no value" },
        { { "@in.wav" }, 2, "needs an input and an output file" },
        { { "@in.wav", "@out.wav", "@out.flac" }, 2, "takes one input and one output file" },
        { { "--list-programs", "@in.wav" }, 2, "take no file names" },
    };

    // Every case runs twice, without and then with earlier outputs in place, because a failed run
    // must neither create an output nor overwrite one.
    for (const bool outputExists : { false, true })
    {
        for (const auto& c : cases)
        {
            // A fresh folder for each run, so no case sees files left by another.
            TemporaryFolder folder;
            writeFailureInputs (folder);

            if (outputExists)
                writeExistingOutputs (folder);

            const auto arguments = inFolder (folder, c.arguments);
            SCOPED_TRACE (::testing::PrintToString (arguments) + (outputExists ? ", outputs exist" : ""));

            // This snapshot is compared with a second one after the run, so a failing run must
            // leave the folder exactly as snapshot() saw it.
            const auto before = folder.snapshot();
            const auto run = runRender (arguments);

            EXPECT_EQ (run.exitStatus, c.exitStatus);
            // Every message starts with the program's name and a colon; this also fails an empty
            // standard error.
            EXPECT_EQ (run.standardError.rfind ("lumbra-render: ", 0), 0u) << run.standardError;
            EXPECT_NE (run.standardError.find (c.messagePart), std::string::npos) << run.standardError;
            // find returns the first newline, which must sit at size() - 1, so the message is one
            // line. An empty string would pass this check alone, because size() - 1 wraps to npos,
            // but the prefix check above rules that out.
            EXPECT_EQ (run.standardError.find ('\n'), run.standardError.size() - 1) << "not one line: " << run.standardError;
            EXPECT_EQ (run.standardOutput, "");
            EXPECT_TRUE (folder.snapshot() == before) << "the files changed";
        }
    }
}

// Ends the warning suppression that began at the top of the namespace.
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

} // namespace lumbra::render::test
