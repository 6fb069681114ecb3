// The Debian package as dpkg sees it: its control fields and where it puts
// each file, checked in a scratch root.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

namespace
{

/** Runs a command and returns its output, or fails the test. */
juce::String run (const juce::StringArray& command)
{
    juce::ChildProcess process;

    if (! process.start (command))
    {
        ADD_FAILURE() << "could not start " << command.joinIntoString (" ");
        return {};
    }

    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (-1);
    EXPECT_EQ (process.getExitCode(), 0u) << command.joinIntoString (" ") << "\n" << output;
    return output;
}

class DebianPackageTest  : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        workFolder = new juce::File (juce::File::createTempFile ("package"));
        ASSERT_TRUE (workFolder->createDirectory());

        run ({ "cpack", "-G", "DEB", "--config", LUMBRA_CPACK_CONFIG, "-B", workFolder->getFullPathName() });

        const auto packages = workFolder->findChildFiles (juce::File::findFiles, false, "*.deb");
        ASSERT_EQ (packages.size(), 1);
        package = new juce::File (packages[0]);

        run ({ "dpkg-deb", "-x", package->getFullPathName(), root().getFullPathName() });
    }

    static void TearDownTestSuite()
    {
        workFolder->deleteRecursively();
        delete package;
        delete workFolder;
    }

    static juce::File root()    { return workFolder->getChildFile ("root"); }

    static juce::String field (const char* name)
    {
        return run ({ "dpkg-deb", "-f", package->getFullPathName(), name }).trim();
    }

    static inline juce::File* workFolder = nullptr;
    static inline juce::File* package = nullptr;
};

TEST_F (DebianPackageTest, ControlFieldsNameThePackageAndItsDependencies)
{
    EXPECT_EQ (package->getFileName(), juce::String ("yim-lumbra_") + LUMBRA_PACKAGE_VERSION + "_amd64.deb");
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

TEST_F (DebianPackageTest, InstallsIntoTheSystemPluginFolders)
{
    const char* files[] = {
        "usr/lib/vst3/lumbra-vst3.vst3/Contents/x86_64-linux/lumbra-vst3.so",
        "usr/lib/vst/lumbra-vst2.so",
        "usr/lib/lv2/lumbra.lv2/lumbra.so",
        "usr/lib/lv2/lumbra.lv2/manifest.ttl",
        "usr/lib/lv2/lumbra.lv2/dsp.ttl",
        "usr/lib/lv2/lumbra.lv2/ui.ttl",
        "usr/bin/lumbra-standalone",
        "usr/bin/lumbra-render",
    };

    juce::Array<juce::File> expected;

    for (const auto* file : files)
    {
        expected.add (root().getChildFile (file));
        EXPECT_TRUE (expected.getLast().existsAsFile()) << file;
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

} // namespace
