// The Debian package as dpkg and lintian see it: its control fields, its
// control archive, where it puts each file, and Debian's checker.
//
// The package is made once per test program run, by the first test that
// needs it.  When that fails every test fails with the reason: a package
// that cannot be made is a failure, never a skipped test.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <iterator>
#include <unistd.h>

namespace
{

struct CommandResult
{
    juce::String output;   // standard output and error together
    bool started = false;
    juce::uint32 exitCode = 1;

    bool succeeded() const  { return started && exitCode == 0; }
};

CommandResult runCommand (const juce::StringArray& command)
{
    CommandResult result;
    juce::ChildProcess process;

    if (! process.start (command))
    {
        result.output = "could not start " + command[0];
        return result;
    }

    result.started = true;
    result.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (-1);
    result.exitCode = process.getExitCode();
    return result;
}

/** Runs a command that must succeed and returns its output. */
juce::String run (const juce::StringArray& command)
{
    const auto result = runCommand (command);
    EXPECT_TRUE (result.succeeded()) << command.joinIntoString (" ") << "\n" << result.output;
    return result.output;
}

/** The CPack configuration of the build tree; LUMBRA_CPACK_CONFIG in the
    environment names another (the test of this test's own set-up uses it). */
juce::String cpackConfig()
{
    if (const auto* fromEnvironment = std::getenv ("LUMBRA_CPACK_CONFIG"))
        return fromEnvironment;

    return LUMBRA_CPACK_CONFIG;
}

/** The package, made and unpacked into a scratch folder. */
class BuiltPackage
{
public:
    BuiltPackage()
    {
        if (! folder.createDirectory())
        {
            problem = "cannot create " + folder.getFullPathName();
            return;
        }

        const auto cpack = runCommand ({ "cpack", "-G", "DEB", "--config", cpackConfig(), "-B", folder.getFullPathName() });

        if (! cpack.succeeded())
        {
            problem = "cpack failed:\n" + cpack.output;
            return;
        }

        const auto packages = folder.findChildFiles (juce::File::findFiles, false, "*.deb");

        if (packages.size() != 1)
        {
            problem = "cpack made " + juce::String (packages.size()) + " packages:\n" + cpack.output;
            return;
        }

        file = packages[0];
        const auto unpack = runCommand ({ "dpkg-deb", "-x", file.getFullPathName(), root().getFullPathName() });
        const auto control = runCommand ({ "dpkg-deb", "-e", file.getFullPathName(), controlFolder().getFullPathName() });

        if (! unpack.succeeded() || ! control.succeeded())
            problem = "dpkg-deb could not unpack " + file.getFullPathName() + ":\n" + unpack.output + control.output;
    }

    ~BuiltPackage()     { folder.deleteRecursively(); }

    juce::File root() const             { return folder.getChildFile ("root"); }
    juce::File controlFolder() const    { return folder.getChildFile ("control"); }

    juce::File folder { juce::File::createTempFile ("package") };
    juce::File file;
    juce::String problem;
};

class DebianPackageTest  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static BuiltPackage built;
        ASSERT_TRUE (built.problem.isEmpty()) << built.problem;
        package = &built;
    }

    juce::File root() const     { return package->root(); }
    juce::File file() const     { return package->file; }

    juce::String field (const char* name) const
    {
        return run ({ "dpkg-deb", "-f", file().getFullPathName(), name }).trim();
    }

    const BuiltPackage* package = nullptr;
};

const juce::String documentation { "usr/share/doc/yim-lumbra/" };

TEST_F (DebianPackageTest, ControlFieldsNameThePackageAndItsDependencies)
{
    EXPECT_EQ (file().getFileName(), juce::String ("yim-lumbra_") + LUMBRA_PACKAGE_VERSION + "_amd64.deb");
    EXPECT_EQ (field ("Package"), "yim-lumbra");
    EXPECT_EQ (field ("Version"), LUMBRA_PACKAGE_VERSION);
    EXPECT_EQ (field ("Architecture"), "amd64");
    EXPECT_EQ (field ("Section"), "sound");

    // Found by dpkg-shlibdeps from what is linked, and the X11 libraries the
    // editor opens by name.
    const auto depends = field ("Depends");

    for (const auto* library : { "libc6", "libstdc++6", "libasound2", "libfreetype6", "zlib1g", "libflac12",
                                 "libx11-6", "libxext6", "libxcursor1", "libxinerama1", "libxrandr2" })
        EXPECT_TRUE (depends.contains (library)) << library << " missing from: " << depends;
}

TEST_F (DebianPackageTest, HasNoMaintainerScripts)
{
    // Nothing in the package is a library in the linker's path, so there is
    // no ldconfig to run on installation or removal.
    juce::StringArray controlFiles;

    for (const auto& entry : package->controlFolder().findChildFiles (juce::File::findFiles, false))
        controlFiles.add (entry.getFileName());

    controlFiles.sort (false);
    EXPECT_EQ (controlFiles, juce::StringArray ({ "control", "md5sums" }));
}

TEST_F (DebianPackageTest, InstallsIntoTheSystemPluginFolders)
{
    const char* files[] = {
        "usr/lib/vst3/lumbra-vst3.vst3/Contents/x86_64-linux/lumbra-vst3.so",
        "usr/lib/vst/lumbra-vst2.so",
        "usr/lib/lv2/lumbra.lv2/lumbra.so",
        "usr/lib/lv2/lumbra.lv2/manifest.ttl",
        "usr/lib/lv2/lumbra.lv2/dsp.ttl",
        "usr/lib/lv2/lumbra.lv2/ui.ttl",
        "usr/lib/lv2/lumbra.lv2/presets.ttl",
        "usr/bin/lumbra-standalone",
        "usr/bin/lumbra-render",
        "usr/share/man/man1/lumbra-standalone.1.gz",
        "usr/share/man/man1/lumbra-render.1.gz",
        "usr/share/doc/yim-lumbra/copyright",
        "usr/share/doc/yim-lumbra/changelog.gz",
    };

    juce::StringArray paths (files, (int) std::size (files));

   #ifdef LUMBRA_PACKAGE_DESKTOP_ENTRY
    // The stand-alone application in the desktop's menu.
    paths.add (juce::String ("usr/share/applications/") + LUMBRA_PACKAGE_DESKTOP_ENTRY);

    for (const auto size : { LUMBRA_PACKAGE_ICON_SIZES })
        paths.add ("usr/share/icons/hicolor/" + juce::String (size) + "x" + juce::String (size) + "/apps/yim-lumbra.png");
   #endif

    juce::Array<juce::File> expected;

    for (const auto& path : paths)
    {
        expected.add (root().getChildFile (path));
        EXPECT_TRUE (expected.getLast().existsAsFile()) << path;
    }

    // Nothing else.
    for (const auto& file : root().findChildFiles (juce::File::findFiles, true))
        EXPECT_TRUE (expected.contains (file)) << "unexpected " << file.getRelativePathFrom (root());

    for (const auto* program : { "usr/bin/lumbra-standalone", "usr/bin/lumbra-render" })
        EXPECT_EQ (access (root().getChildFile (program).getFullPathName().toRawUTF8(), X_OK), 0) << program;

    EXPECT_TRUE (root().getChildFile ("usr/lib/lv2/lumbra.lv2/manifest.ttl").loadFileAsString()
                     .contains (juce::String ("<") + LUMBRA_LV2_URI + ">\n\ta lv2:Plugin"));
}

TEST_F (DebianPackageTest, PackagedModulesKeepTheirEntryPoints)
{
    struct Module
    {
        const char* path;
        std::vector<const char*> entryPoints;
    };

    const Module modules[] = {
        { "usr/lib/vst3/lumbra-vst3.vst3/Contents/x86_64-linux/lumbra-vst3.so", { "GetPluginFactory", "ModuleEntry", "ModuleExit" } },
        { "usr/lib/vst/lumbra-vst2.so", { "VSTPluginMain", "main" } },
        { "usr/lib/lv2/lumbra.lv2/lumbra.so", { "lv2_descriptor", "lv2ui_descriptor" } },
    };

    for (const auto& module : modules)
    {
        SCOPED_TRACE (module.path);

        // Loaded, not used: only the entry points are looked up.
        auto* handle = dlopen (root().getChildFile (module.path).getFullPathName().toRawUTF8(), RTLD_LAZY | RTLD_LOCAL);
        ASSERT_NE (handle, nullptr) << dlerror();

        for (const auto* name : module.entryPoints)
            EXPECT_NE (dlsym (handle, name), nullptr) << name;

        dlclose (handle);
    }
}

TEST_F (DebianPackageTest, CopyrightFileIsMachineReadableAndCarriesEveryLicence)
{
    const auto copyright = root().getChildFile (documentation + "copyright").loadFileAsString();
    ASSERT_TRUE (copyright.startsWith ("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));

    // Ours, JUCE's (its GPL-3 option, and the ISC, BSD and ISC licences of
    // the parts it carries), FST's, and the font's: each with its full text
    // in a paragraph of its own.
    for (const auto* licence : { "GPL-3+", "GPL-3", "ISC", "BSD-3-clause", "bitstream-vera" })
        EXPECT_TRUE (copyright.contains (juce::String ("\n\nLicense: ") + licence + "\n ")) << licence;

    for (const auto* holder : { "YIM-Wemora", "Raw Material Software", "IOhannes m zm\xc3\xb6lnig", "Bitstream" })
        EXPECT_TRUE (copyright.contains (juce::CharPointer_UTF8 (holder))) << holder;
}

TEST_F (DebianPackageTest, ChangelogIsCompressedAsDebianWantsAndNamesThisVersion)
{
    const auto changelog = root().getChildFile (documentation + "changelog.gz");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (changelog.loadFileAsData (bytes));
    ASSERT_GT (bytes.getSize(), 10u);

    // gzip -9n: no file name (flag 0x08) and no time stamp in the header,
    // and the "best compression" marker.
    const auto* header = static_cast<const juce::uint8*> (bytes.getData());
    EXPECT_EQ (header[0], 0x1f);
    EXPECT_EQ (header[1], 0x8b);
    EXPECT_EQ (header[3] & 0x08, 0) << "the file name is stored";
    EXPECT_EQ (header[4] | header[5] | header[6] | header[7], 0) << "a time stamp is stored";
    EXPECT_EQ (header[8], 2) << "not compressed with -9";

    const auto entry = run ({ "dpkg-parsechangelog", "-l", changelog.getFullPathName(), "-S", "Version" }).trim();
    EXPECT_EQ (entry, LUMBRA_PACKAGE_VERSION);
}

TEST_F (DebianPackageTest, ManualPagesFormatWithoutWarnings)
{
    for (const auto* page : { "lumbra-render", "lumbra-standalone" })
    {
        SCOPED_TRACE (page);
        const auto path = root().getChildFile (juce::String ("usr/share/man/man1/") + page + ".1.gz").getFullPathName();

        // man-db's check, as lintian runs it: any line on the error stream is
        // a fault in the page.
        const auto formatted = runCommand ({ "sh", "-c", "LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \"$0\" 2>&1 >/dev/null", path });
        EXPECT_TRUE (formatted.succeeded()) << formatted.output;
        EXPECT_TRUE (formatted.output.trim().isEmpty()) << formatted.output;

        const auto text = run ({ "sh", "-c", "MANWIDTH=80 man -l \"$0\" 2>/dev/null", path });
        EXPECT_TRUE (text.contains (page)) << text;
        EXPECT_TRUE (text.contains ("--version")) << text;
    }
}

TEST_F (DebianPackageTest, LintianReportsNoErrorsOrWarnings)
{
    // Tags that must be accepted go into the package's lintian overrides,
    // each with a comment that says why; lintian then leaves them out.
    const auto lintian = runCommand ({ "lintian", "--fail-on", "error,warning", file().getFullPathName() });
    ASSERT_TRUE (lintian.started) << lintian.output;

    juce::StringArray findings;

    for (const auto& line : juce::StringArray::fromLines (lintian.output))
        if (line.startsWith ("E: ") || line.startsWith ("W: "))
            findings.add (line);

    EXPECT_EQ (lintian.exitCode, 0u) << lintian.output;
    EXPECT_TRUE (findings.isEmpty()) << findings.joinIntoString ("\n");
}

} // namespace
