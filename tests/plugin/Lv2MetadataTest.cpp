// The LV2 bundle's metadata as LV2 tools read it: the whole bundle checked
// against the LV2 vocabularies and schemas with Debian's lv2_validate
// (sord_validate with lv2-dev's files), and the plug-in's description as
// lv2info prints it.

#include "PluginTestSupport.h"

namespace lumbra::plugintest
{
namespace
{

const juce::File lv2Bundle { LUMBRA_LV2_BUNDLE_PATH };
const juce::String lv2Uri { LUMBRA_LV2_URI };
const juce::String projectHomepage { LUMBRA_PROJECT_HOMEPAGE };
const juce::String productDescription { LUMBRA_DESCRIPTION };

struct ToolResult
{
    bool started = false;
    juce::uint32 exitCode = 0;
    juce::String output;
};

/** Runs a program to its end and takes what it printed on both streams. */
ToolResult runTool (const juce::StringArray& arguments)
{
    ToolResult result;
    juce::ChildProcess process;
    result.started = process.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);

    if (result.started)
    {
        result.output = process.readAllProcessOutput();
        result.exitCode = process.getExitCode();
    }

    return result;
}

TEST (Lv2MetadataTest, BundleValidatesAgainstTheLv2Schemas)
{
    // All of the bundle's files together, as a host reads them: the manifest
    // names what dsp.ttl, ui.ttl and presets.ttl describe.
    juce::StringArray arguments { "lv2_validate" };

    for (const auto* file : { "manifest.ttl", "dsp.ttl", "ui.ttl", "presets.ttl" })
        arguments.add (lv2Bundle.getChildFile (file).getFullPathName());

    const auto result = runTool (arguments);
    ASSERT_TRUE (result.started) << "lv2_validate (Debian's lv2-dev and sordi) is not installed";

    EXPECT_TRUE (result.output.contains ("Found 0 errors")) << result.output.substring (0, 4000);
    EXPECT_FALSE (result.output.contains ("error:")) << result.output.substring (0, 4000);
    EXPECT_FALSE (result.output.contains ("warning:")) << result.output.substring (0, 4000);
}

TEST (Lv2MetadataTest, LvInfoShowsTheProjectPageAndNoEmail)
{
    const auto result = runTool ({ "env", "LV2_PATH=" + lv2Bundle.getParentDirectory().getFullPathName(),
                                   "lv2info", lv2Uri });
    ASSERT_TRUE (result.started);
    ASSERT_EQ (result.exitCode, 0u) << "lv2info (Debian's lilv-utils) failed or is not installed:\n" << result.output;

    EXPECT_TRUE (result.output.contains ("Name:              " + juce::String (pluginName))) << result.output;
    EXPECT_TRUE (result.output.contains ("Author:            " + juce::String (vendorName))) << result.output;
    EXPECT_TRUE (result.output.contains ("Author Homepage:   " + projectHomepage + "\n")) << result.output;
    EXPECT_FALSE (result.output.contains ("Author Email")) << result.output;
}

TEST (Lv2MetadataTest, DescriptionIsTheProductsOneLine)
{
    const auto dsp = lv2Bundle.getChildFile ("dsp.ttl").loadFileAsString();

    EXPECT_TRUE (dsp.contains ("\tdoap:description \"" + productDescription + "\" ;\n")) << dsp.substring (0, 200);
    EXPECT_TRUE (dsp.contains ("\tdoap:homepage <" + projectHomepage + "> ;\n"));
    EXPECT_FALSE (dsp.contains ("<>")) << "an empty reference resolves to dsp.ttl itself";
    EXPECT_FALSE (dsp.contains ("foaf:mbox"));
    EXPECT_FALSE (dsp.contains ("lumbra-vst3"));
}

TEST (Lv2MetadataTest, ParameterZeroIsNamed)
{
    const auto dsp = lv2Bundle.getChildFile ("dsp.ttl").loadFileAsString();
    EXPECT_TRUE (dsp.contains ("plug:p0\n\ta lv2:Parameter ;\n\trdfs:label \"unused\" ;\n")) << dsp.substring (0, 400);
    EXPECT_FALSE (dsp.contains ("rdfs:label \"\""));
}

} // namespace
} // namespace lumbra::plugintest
