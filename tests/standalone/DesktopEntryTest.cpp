// The stand-alone application's desktop entry and icon: a valid freedesktop
// entry naming the installed program and icon, installed with the icon in
// every drawn size into the folders desktops search, and icons that are
// exactly what the artwork program draws.

#include "StandaloneTestSupport.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

namespace lumbra
{
namespace
{

// Source-tree root passed in by the build, so every test here checks the committed entry and icons
// rather than build outputs.
const juce::File sourceDirectory { LUMBRA_SOURCE_DIRECTORY };
const juce::File desktopEntry = sourceDirectory.getChildFile ("packaging/standalone/yim-lumbra.desktop");
const juce::File iconDirectory = sourceDirectory.getChildFile ("resources/icons");
// Absolute path to the validator. isValidDesktopEntry reports its absence as a failure, not a
// skip, so the check cannot pass just because the tool is absent.
constexpr const char* validator = "/usr/bin/desktop-file-validate";

// A temporary directory that lasts for one scope. createTempFile only picks an unused name, the
// constructor makes a directory there, and the destructor removes it with everything written into
// it.
struct ScratchFolder
{
    ScratchFolder()   { path.createDirectory(); }
    ~ScratchFolder()  { path.deleteRecursively(); }

    const juce::File path = juce::File::createTempFile ("desktop-entry");
};

/** The sizes the committed icons come in, from their names yim-lumbra-<N>.png. */
std::vector<int> committedIconSizes()
{
    std::vector<int> sizes;

    // Reads the size from the part of the name after the last "-", so "yim-lumbra-48.png" gives
    // 48. Only the icon folder itself is searched, not its subfolders.
    for (const auto& icon : iconDirectory.findChildFiles (juce::File::findFiles, false, "yim-lumbra-*.png"))
        sizes.push_back (icon.getFileNameWithoutExtension().fromLastOccurrenceOf ("-", false, false).getIntValue());

    // findChildFiles gives no particular order, so the sizes are sorted to make runs and their
    // traces come out alike.
    std::sort (sizes.begin(), sizes.end());
    return sizes;
}

::testing::AssertionResult isValidDesktopEntry (const juce::File& entry)
{
    // Reports a missing tool and how to install it, instead of the less helpful failure of running
    // a program that is not there.
    if (! juce::File (validator).existsAsFile())
        return ::testing::AssertionFailure() << validator << " is missing: install desktop-file-utils (tools/install-packages.sh)";

    const auto run = test::runProgram (validator, { entry.getFullPathName().toStdString() }, {});

    // The validator can print warnings and hints yet still exit 0, so any output at all counts as
    // a failure.
    if (run.exitStatus != 0 || ! run.standardOutput.empty() || ! run.standardError.empty())
        return ::testing::AssertionFailure() << "exit " << run.exitStatus << ": " << run.standardOutput << run.standardError;

    return ::testing::AssertionSuccess();
}

/** The value of key in the entry's [Desktop Entry] group. */
juce::String valueOf (const juce::File& entry, const juce::String& key)
{
    // Scans every line of the file, not only one group, and returns the text after the first "="
    // of the first line that starts with "key=". For "Exec=a=b" that is "a=b". A missing key gives
    // an empty string.
    juce::StringArray lines;
    entry.readLines (lines);

    for (const auto& line : lines)
        if (line.startsWith (key + "="))
            return line.fromFirstOccurrenceOf ("=", false, false);

    return {};
}

TEST (DesktopEntry, IsValidAndNamesTheProgramAndItsIcon)
{
    EXPECT_TRUE (isValidDesktopEntry (desktopEntry));
    EXPECT_EQ (valueOf (desktopEntry, "Type"), "Application");
    EXPECT_EQ (valueOf (desktopEntry, "Exec"), "lumbra-standalone");
    EXPECT_EQ (valueOf (desktopEntry, "Icon"), "yim-lumbra");
    EXPECT_EQ (valueOf (desktopEntry, "Terminal"), "false");
}

TEST (DesktopEntry, InstallsWithTheIconInEverySizeIntoTheDesktopsFolders)
{
    const auto sizes = committedIconSizes();
    // At least three sizes are required, so the loop below really checks several sizes and not
    // just one.
    ASSERT_GE (sizes.size(), 3u);

    ScratchFolder stage;
    test::RunSettings settings;
    // The install script writes under DESTDIR. With the prefix /usr, its files land in
    // <stage>/usr/share and nothing is written outside the scratch folder.
    settings.environment["DESTDIR"] = stage.path.getFullPathName().toStdString();

    // In cmake's script mode the -D definitions must come before -P to be seen by the script.
    const auto run = test::runProgram (LUMBRA_CMAKE_COMMAND,
                                       { "-DCMAKE_INSTALL_PREFIX=/usr",
                                         "-DLUMBRA_DESKTOP_ENTRY=" + desktopEntry.getFullPathName().toStdString(),
                                         "-DLUMBRA_ICON_DIRECTORY=" + iconDirectory.getFullPathName().toStdString(),
                                         "-P", sourceDirectory.getChildFile ("packaging/standalone/InstallDesktopEntry.cmake")
                                                   .getFullPathName().toStdString() },
                                       settings);
    ASSERT_EQ (run.exitStatus, 0) << run.standardError;

    const auto share = stage.path.getChildFile ("usr/share");
    const auto installedEntry = share.getChildFile ("applications/yim-lumbra.desktop");
    EXPECT_TRUE (isValidDesktopEntry (installedEntry));

    // The icon's file name comes from the installed entry's Icon key, so the entry and the icons
    // must agree. Size 48, for example, must be at icons/hicolor/48x48/apps/yim-lumbra.png.
    for (const int size : sizes)
    {
        SCOPED_TRACE (size);
        const auto folder = juce::String (size) + "x" + juce::String (size);
        const auto icon = share.getChildFile ("icons/hicolor/" + folder + "/apps/" + valueOf (installedEntry, "Icon") + ".png");
        // loadFrom gives an invalid image for a missing or undecodable file. The ASSERT then ends
        // the test at the first size that is not there.
        const auto image = juce::ImageFileFormat::loadFrom (icon);

        ASSERT_TRUE (image.isValid()) << icon.getFullPathName();
        EXPECT_EQ (image.getWidth(), size);
        EXPECT_EQ (image.getHeight(), size);
    }
}

TEST (DesktopEntry, IconsAreWhatTheArtworkProgramDraws)
{
    ScratchFolder drawn;
    // The artwork program is given the scratch folder and writes its PNGs into an "icons" folder
    // inside it.
    const auto run = test::runProgram (LUMBRA_ARTWORK_PROGRAM, { drawn.path.getFullPathName().toStdString() }, {});
    ASSERT_EQ (run.exitStatus, 0) << run.standardError;

    const auto drawnIcons = drawn.path.getChildFile ("icons").findChildFiles (juce::File::findFiles, false, "*.png");
    // The loop below walks only the drawn files, so comparing counts is what catches an extra
    // committed icon or one the program no longer draws.
    EXPECT_EQ (drawnIcons.size(), (int) committedIconSizes().size());

    for (const auto& icon : drawnIcons)
    {
        SCOPED_TRACE (icon.getFileName());
        juce::MemoryBlock drawnBytes, committedBytes;
        icon.loadFileAsData (drawnBytes);
        // Compares bytes, not pixels, so the same picture encoded differently also fails.
        iconDirectory.getChildFile (icon.getFileName()).loadFileAsData (committedBytes);
        EXPECT_TRUE (drawnBytes == committedBytes)
            << "resources/icons no longer matches the artwork program: build the target "
               "lumbra_regenerate_artwork and commit the files it writes";
    }
}

} // namespace
} // namespace lumbra
