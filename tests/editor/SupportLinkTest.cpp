#include "EditorTestSupport.h"

#include <ExternalBrowser.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace lumbra::test
{
namespace
{

const juce::String linkAddress ("https://yim-wemora.example/lumbra");

void writeExecutable (const juce::File& file, const juce::String& script)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (script, false, false, "\n"));
    ASSERT_TRUE (file.setExecutePermission (true));
}

/** A script that leaves a marker file behind when something runs it. */
juce::String markerScript (const juce::File& marker)
{
    return "#!/bin/sh\ntouch '" + marker.getFullPathName() + "'\n";
}

/** Sets an environment variable for the life of the object. */
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* variableName, const std::string& value)
        : name (variableName)
    {
        if (const char* old = std::getenv (name))
            previous = old, hadValue = true;

        ::setenv (name, value.c_str(), 1);
    }

    ~ScopedEnvironment()
    {
        if (hadValue)
            ::setenv (name, previous.c_str(), 1);
        else
            ::unsetenv (name);
    }

private:
    const char* name;
    std::string previous;
    bool hadValue = false;
};

/** A temporary folder holding the places a test plants files in. */
struct Playground
{
    Playground()
    {
        root.createDirectory();
        workingFolder.createDirectory();
        toolFolder.createDirectory();
    }

    ~Playground()
    {
        root.deleteRecursively();
    }

    juce::File root { juce::File::createTempFile ("lumbra-link") };
    juce::File workingFolder { root.getChildFile ("work") };
    juce::File toolFolder { root.getChildFile ("tools") };
};

//==============================================================================
struct SearchCase
{
    const char* searchPath;   // "T" stands for the tool folder, "E" for a folder with a non-executable file
    const char* program;
    bool findsTheTool;
};

TEST (ExternalBrowser, FindsProgramsOnlyInAbsoluteFoldersOfTheSearchPath)
{
    Playground places;
    writeExecutable (places.toolFolder.getChildFile ("xdg-open"), "#!/bin/sh\n");
    writeExecutable (places.workingFolder.getChildFile ("xdg-open"), "#!/bin/sh\n");
    writeExecutable (places.workingFolder.getChildFile ("bin/xdg-open"), "#!/bin/sh\n");
    const auto notExecutable = places.root.getChildFile ("plain");
    ASSERT_TRUE (notExecutable.createDirectory());
    ASSERT_TRUE (notExecutable.getChildFile ("xdg-open").replaceWithText ("#!/bin/sh\n", false, false, "\n"));
    ASSERT_TRUE (places.root.getChildFile ("folder/xdg-open").createDirectory());

    const SearchCase cases[] {
        { "T", "xdg-open", true },
        { "T/", "xdg-open", true },
        { ".:T", "xdg-open", true },
        { ":T", "xdg-open", true },
        { "bin:T", "xdg-open", true },
        { "E:T", "xdg-open", true },
        { "F:T", "xdg-open", true },       // a folder of that name is no program
        { ".", "xdg-open", false },
        { "", "xdg-open", false },
        { "::bin:", "xdg-open", false },
        { "E", "xdg-open", false },
        { "T", "./xdg-open", false },      // a name with a slash is never searched for
        { "T", "", false },
        { "T", "missing", false },
    };

    const auto previousFolder = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (places.workingFolder.setAsCurrentWorkingDirectory());

    for (const auto& c : cases)
    {
        const auto searchPath = juce::String (c.searchPath)
                                    .replace ("T", places.toolFolder.getFullPathName())
                                    .replace ("E", notExecutable.getFullPathName())
                                    .replace ("F", places.root.getChildFile ("folder").getFullPathName());
        SCOPED_TRACE (searchPath + " for " + c.program);

        const auto found = findProgramOnPath (c.program, searchPath.toStdString());
        EXPECT_EQ (found, c.findsTheTool ? places.toolFolder.getChildFile ("xdg-open").getFullPathName().toStdString()
                                         : std::string());
    }

    previousFolder.setAsCurrentWorkingDirectory();
}

//==============================================================================
/** What the fake xdg-open saw: its arguments and the descriptors it held,
    each as "number target". */
struct OpenerRecord
{
    juce::StringArray arguments;
    std::map<int, juce::String> descriptors;
};

/** A fake xdg-open that writes its arguments (their count first, then one
    a line) and the list of its shell's open descriptors to `record`.  The
    list is taken in the background, so that the shell's own descriptors
    stay as they were started while `ls` reads them.  The shell keeps its
    script open; the test knows that one by its target. */
juce::String recordingOpenerScript (const juce::File& record)
{
    const auto path = record.getFullPathName();
    return "#!/bin/sh\n"
           "printf '%s\\n' \"$#\" \"$@\" > '" + path + ".arguments'\n"
           "ls -l /proc/$$/fd > '" + path + ".partial' &\n"
           "wait\n"
           "mv '" + path + ".partial' '" + path + "'\n";
}

/** Waits for the fake opener's record; a generous deadline only guards
    against a hang, the test measures no time. */
bool waitForRecord (const juce::File& record)
{
    for (int attempt = 0; attempt < 1000 && ! record.existsAsFile(); ++attempt)
        juce::Thread::sleep (20);

    return record.existsAsFile();
}

OpenerRecord readRecord (const juce::File& record)
{
    OpenerRecord result;
    result.arguments.addLines (juce::File (record.getFullPathName() + ".arguments").loadFileAsString());
    result.arguments.removeEmptyStrings (false);

    juce::StringArray lines;
    lines.addLines (record.loadFileAsString());

    for (const auto& line : lines)
    {
        if (! line.contains (" -> "))
            continue;

        const auto before = line.upToFirstOccurrenceOf (" -> ", false, false).trimEnd();
        const auto descriptor = before.fromLastOccurrenceOf (" ", false, false).getIntValue();
        result.descriptors[descriptor] = line.fromFirstOccurrenceOf (" -> ", false, false).trim();
    }

    return result;
}

TEST (SupportLink, StartsXdgOpenDirectlyWithTheAddressAloneAndNoHostDescriptors)
{
    Playground places;
    const auto record = places.root.getChildFile ("opener-record");
    const auto fakeOpener = places.toolFolder.getChildFile ("xdg-open");
    writeExecutable (fakeOpener, recordingOpenerScript (record));

    // What the framework's own way would have run: the address read as a
    // path in the working folder, and an xdg-open found through "." or an
    // empty entry of PATH.
    const auto plantedMarker = places.root.getChildFile ("planted-ran");
    writeExecutable (places.workingFolder.getChildFile ("https:/yim-wemora.example/lumbra"), markerScript (plantedMarker));
    writeExecutable (places.workingFolder.getChildFile ("xdg-open"), markerScript (plantedMarker));

    // A descriptor of the host's that a child must not keep: a pipe whose
    // reader would otherwise wait for the browser to end.
    int hostPipe[2] = { -1, -1 };
    ASSERT_EQ (::pipe (hostPipe), 0);

    EditorSession session;
    auto& link = *session.editor->supportLink;
    {
        const ScopedEnvironment path ("PATH", ".::" + places.toolFolder.getFullPathName().toStdString() + ":/usr/bin:/bin");
        const auto previousFolder = juce::File::getCurrentWorkingDirectory();
        ASSERT_TRUE (places.workingFolder.setAsCurrentWorkingDirectory());

        EXPECT_EQ (clickAt (*session.editor, link.getBounds().getCentre()), &link);

        previousFolder.setAsCurrentWorkingDirectory();
    }

    ::close (hostPipe[0]);
    ::close (hostPipe[1]);
    ASSERT_TRUE (waitForRecord (record)) << "the fake xdg-open did not run";

    auto seen = readRecord (record);
    EXPECT_EQ (seen.arguments, juce::StringArray ("1", linkAddress));

    std::set<int> descriptors;

    for (const auto& [descriptor, target] : seen.descriptors)
        if (target != fakeOpener.getFullPathName())   // the shell's own script
            descriptors.insert (descriptor);

    EXPECT_EQ (descriptors, (std::set<int> { 0, 1, 2 }));

    for (int stream = 0; stream <= 2; ++stream)
        EXPECT_EQ (seen.descriptors[stream], "/dev/null") << "descriptor " << stream;

    EXPECT_FALSE (plantedMarker.exists()) << "a file from the working folder ran";
}

TEST (SupportLink, WithoutXdgOpenOnAnAbsolutePathNothingRuns)
{
    Playground places;
    const auto plantedMarker = places.root.getChildFile ("planted-ran");
    writeExecutable (places.workingFolder.getChildFile ("https:/yim-wemora.example/lumbra"), markerScript (plantedMarker));
    writeExecutable (places.workingFolder.getChildFile ("xdg-open"), markerScript (plantedMarker));

    const ScopedEnvironment path ("PATH", ".::" + places.toolFolder.getFullPathName().toStdString());
    const auto previousFolder = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (places.workingFolder.setAsCurrentWorkingDirectory());

    // Nothing is started at all, so nothing can run later either.
    EXPECT_FALSE (openInExternalBrowser (linkAddress.toStdString()));

    previousFolder.setAsCurrentWorkingDirectory();
    EXPECT_FALSE (plantedMarker.exists());
}

} // namespace
} // namespace lumbra::test
