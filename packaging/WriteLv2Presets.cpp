// lumbra_lv2_presets BUNDLE: writes the LV2 bundle's presets, after JUCE's
// LV2 helper has written its Turtle files.
//
// JUCE's helper describes each program as a preset that holds nothing but
// the program's number, and JUCE's LV2 client answers such a preset with
// setCurrentProgram: the program's record comes back with whatever the user
// changed in it, as a VST host's program list does.  An LV2 preset is a
// fixed snapshot, though, and the presets are the only way an LV2 host
// offers to reach the programs.  So each preset here carries the whole
// state of a new instance with its program chosen (the factory bank and the
// program's number), which JUCE's client hands to setStateInformation: the
// factory program comes back exactly, whatever was edited before.  The VST2
// and VST3 modules keep their program behaviour.
//
// The presets keep the URIs and names JUCE gave them (hosts store preset
// URIs in their sessions).  manifest.ttl names each one and points to
// presets.ttl, which holds the states, so that hosts read those only when
// they load a preset.

#include "YimCore.h"

#include <iostream>

namespace
{

const juce::String pluginUri { LUMBRA_LV2_URI };

/** The key under which JUCE's LV2 client stores and restores a whole state. */
const juce::String stateKey = pluginUri + ":StateString";

juce::String presetUri (int program)
{
    return pluginUri + ":preset" + juce::String (program + 1);
}

juce::String turtleString (const juce::String& text)
{
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
}

/** The state of a new instance with this program chosen, as JUCE's LV2
    client writes a state: JUCE's base-64 text of the state block. */
juce::String snapshotOfProgram (int program)
{
    lumbra::YimCore processor;
    processor.setCurrentProgram (program);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state.toBase64Encoding();
}

juce::String presetHeader (int program, const juce::String& name)
{
    return "<" + presetUri (program) + ">\n"
           "\ta pset:Preset ;\n"
           "\tlv2:appliesTo <" + pluginUri + "> ;\n"
           "\trdfs:label " + turtleString (name) + " ;\n";
}

const char* const prefixes =
    "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n";

int countOccurrences (const juce::String& text, const juce::String& part)
{
    int count = 0;

    for (auto at = text.indexOf (part); at >= 0; at = text.indexOf (at + part.length(), part))
        ++count;

    return count;
}

bool fail (const juce::String& message)
{
    std::cerr << "lumbra_lv2_presets: " << message << '\n';
    return false;
}

bool writePresets (const juce::File& bundle)
{
    const auto manifestFile = bundle.getChildFile ("manifest.ttl");
    const auto manifest = manifestFile.loadFileAsString();

    // JUCE's helper writes the plug-in and its UI first and the presets
    // last; everything from the first preset on is replaced.
    const auto firstPreset = manifest.indexOf ("\n<" + presetUri (0) + ">\n");

    if (! manifest.contains ("<" + pluginUri + ">\n\ta lv2:Plugin") || firstPreset < 0)
        return fail (manifestFile.getFullPathName() + " is not the manifest JUCE's LV2 helper writes");

    if (countOccurrences (manifest.substring (firstPreset), "\ta pset:Preset ;") != lumbra::YimCore::numPrograms)
        return fail ("JUCE's helper wrote another number of presets than there are programs");

    auto newManifest = manifest.substring (0, firstPreset + 1);
    juce::String presets = juce::String (prefixes) + "\n";
    lumbra::YimCore names;

    for (int program = 0; program < lumbra::YimCore::numPrograms; ++program)
    {
        const auto header = presetHeader (program, names.getProgramName (program));

        newManifest << header << "\trdfs:seeAlso <presets.ttl> .\n\n";
        presets << header
                << "\tstate:state [\n"
                << "\t\t<" << stateKey << "> " << turtleString (snapshotOfProgram (program)) << "\n"
                << "\t] .\n\n";
    }

    if (! bundle.getChildFile ("presets.ttl").replaceWithText (presets, false, false, "\n"))
        return fail ("cannot write " + bundle.getChildFile ("presets.ttl").getFullPathName());

    if (! manifestFile.replaceWithText (newManifest, false, false, "\n"))
        return fail ("cannot write " + manifestFile.getFullPathName());

    return true;
}

} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: lumbra_lv2_presets BUNDLE\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juceLibrary;
    return writePresets (juce::File (juce::CharPointer_UTF8 (argv[1]))) ? 0 : 1;
}
