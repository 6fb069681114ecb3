#pragma once

#include <YimCore.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace lumbra::plugintest
{

//==============================================================================
// What hosts are told about the plug-in.

constexpr const char* pluginName = "YIM-Lumbra";
constexpr const char* vendorName = "YIM-Wemora";
constexpr const char* versionString = "2.3.0";
constexpr std::int32_t uniqueId = 0x4C4D4231;      // LMB1
constexpr std::int32_t versionCode = 0x00020300;
constexpr int editorWidth = 588, editorHeight = 363;

/** The VST3 class identifiers, in byte order. */
using ClassId = std::array<std::uint8_t, 16>;
ClassId componentClassId();     // "VST" "LMB1" "yim-lumbr"
ClassId controllerClassId();    // "VSE" "LMB1" "yim-lumbr"
std::string hexOf (const void* bytes, size_t size);

//==============================================================================
// The built modules.

juce::File vst3ModuleFile();    // the library inside the bundle
juce::File vst3BundleFolder();  // lumbra-vst3.vst3
juce::File vst2ModuleFile();

/** A shared library opened with dlopen and closed again when this object goes. */
class SharedLibrary
{
public:
    explicit SharedLibrary (const juce::File& file);
    ~SharedLibrary();

    SharedLibrary (const SharedLibrary&) = delete;
    SharedLibrary& operator= (const SharedLibrary&) = delete;

    void* getHandle() const noexcept    { return handle; }
    void* findSymbol (const char* name) const;

    template <typename FunctionType>
    FunctionType* findFunction (const char* name) const
    {
        return reinterpret_cast<FunctionType*> (findSymbol (name));
    }

private:
    void* handle = nullptr;
};

//==============================================================================
// The processor itself, as the reference for what the modules do.

/** Whether the processor has an editor yet; the editor tests run only then. */
bool processorHasEditor();

/** A message for tests skipped because the processor has no editor yet. */
constexpr const char* noEditorYet =
    "YimCore::hasEditor() is false: the processor has no editor yet, so there is no editor to embed";

/** A new processor's state block after the given changes. */
juce::MemoryBlock processorState (const std::function<void (YimCore&)>& change = {});

/** The same for the current program alone (getCurrentProgramStateInformation). */
juce::MemoryBlock currentProgramState (const std::function<void (YimCore&)>& change = {});

/** The state document inside a state block, or nullptr. */
std::unique_ptr<juce::XmlElement> stateDocument (const void* data, size_t size);
std::unique_ptr<juce::XmlElement> stateDocument (const juce::MemoryBlock& block);

/** Reproducible low-level noise. */
juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, juce::int64 seed);

/** A new instance of the plug-in through one of JUCE's hosting formats;
    fails the test and gives nullptr when the format cannot make one. */
std::unique_ptr<juce::AudioPluginInstance> createHostedInstance (juce::AudioPluginFormat& format,
                                                                 const juce::PluginDescription& description,
                                                                 double sampleRate, int blockSize);

/** Runs the input, block by block, through a hosted instance prepared the
    way a host prepares one, and returns the output. */
juce::AudioBuffer<float> processHosted (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input,
                                        double sampleRate, int blockSize);

/** Runs the input, block by block, through a new processor prepared the way
    a host prepares one, and returns the output. */
juce::AudioBuffer<float> processDirectly (const juce::AudioBuffer<float>& input,
                                          double sampleRate, int blockSize,
                                          const std::function<void (YimCore&)>& change = {});

/** Exact equality, sample for sample. */
::testing::AssertionResult identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

/** Whether any sample differs from the input's (the reverb did something). */
bool differsFrom (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& input);

/** The VST3 ID JUCE's client gives a processor parameter: the hash of the
    processor's identifier text for it, with the top bit cleared. */
std::uint32_t expectedVst3ParameterId (int parameterIndex);

/** Lets messages that are already pending on the message thread run. */
void dispatchPendingMessages();

} // namespace lumbra::plugintest
