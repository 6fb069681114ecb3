/*
 * Shared helpers for the plug-in tests. They locate the built VST2 and VST3 modules and open them
 * with dlopen. They also build reference results from a YimCore created in the test process, so a
 * hosted module's state blocks and audio can be compared with what the processor itself gives. The
 * state helpers make a fresh processor, apply an optional change callback and then serialise it.
 * The processing helpers set the rate and block size, prepare, run the input in consecutive blocks
 * of at most blockSize samples and release resources. identical compares buffers bit for bit, and
 * dispatchPendingMessages runs queued message-thread work before a test inspects results.
 */
#include "PluginTestSupport.h"

#include <dlfcn.h>

namespace juce
{
    // JUCE's Linux message queue; delivers one pending message.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace lumbra::plugintest
{

namespace
{
    // Parses the hex text into bytes and copies them into a ClassId in the same order; in debug
    // builds the jassert checks that the text gave exactly 16 bytes.
    ClassId classIdFromHex (const char* hex)
    {
        ClassId id {};
        juce::MemoryBlock bytes;
        bytes.loadFromHexString (hex);
        jassert (bytes.getSize() == id.size());
        std::memcpy (id.data(), bytes.getData(), id.size());
        return id;
    }
}

// Each call decodes its fixed text again, so every caller gets its own array.
ClassId componentClassId()     { return classIdFromHex ("5653544C4D423179696D2D6C756D6272"); }
ClassId controllerClassId()    { return classIdFromHex ("5653454C4D423179696D2D6C756D6272"); }

std::string hexOf (const void* bytes, size_t size)
{
    // Two hex digits per byte with no separator (the 0 argument), upper-cased; 16 bytes give 32
    // characters, which is why an all-zero ClassId compares equal to std::string (32, '0').
    return juce::String::toHexString (bytes, (int) size, 0).toUpperCase().toStdString();
}

//==============================================================================
juce::File vst3ModuleFile()     { return juce::File (LUMBRA_VST3_MODULE_PATH); }
juce::File vst2ModuleFile()     { return juce::File (LUMBRA_VST2_MODULE_PATH); }

// The three getParentDirectory steps climb from the .so through <architecture>-linux and Contents
// up to the bundle folder.
juce::File vst3BundleFolder()
{
    // <name>.vst3/Contents/<architecture>-linux/<name>.so
    return vst3ModuleFile().getParentDirectory().getParentDirectory().getParentDirectory();
}

SharedLibrary::SharedLibrary (const juce::File& file)
{
    // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here and not on a
    // later call; RTLD_LOCAL keeps the module's symbols out of the global namespace, so modules
    // loaded in the same test process don't bind to each other's symbols.
    handle = dlopen (file.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

    // A failed load records a non-fatal gtest failure with dlerror's text and leaves handle null,
    // so the test keeps running and findSymbol later gives nullptr.
    if (handle == nullptr)
        ADD_FAILURE() << "cannot load " << file.getFullPathName() << ": " << dlerror();
}

SharedLibrary::~SharedLibrary()
{
    // A failed load left handle null, and then dlclose is not called.
    if (handle != nullptr)
        dlclose (handle);
}

void* SharedLibrary::findSymbol (const char* name) const
{
    // With a null handle, nullptr is returned without calling dlsym.
    return handle != nullptr ? dlsym (handle, name) : nullptr;
}

//==============================================================================
bool processorHasEditor()
{
    return YimCore().hasEditor();
}

// Serialises the full state with getStateInformation after the optional change; an empty
// std::function leaves the processor's defaults in place.
juce::MemoryBlock processorState (const std::function<void (YimCore&)>& change)
{
    YimCore processor;

    if (change)
        change (processor);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

// Same steps as processorState, but through getCurrentProgramStateInformation; the VST2 tests
// compare this with the index-1 (program) chunk.
juce::MemoryBlock currentProgramState (const std::function<void (YimCore&)>& change)
{
    YimCore processor;

    if (change)
        change (processor);

    juce::MemoryBlock state;
    processor.getCurrentProgramStateInformation (state);
    return state;
}

// getXmlFromBinary expects JUCE's binary XML wrapper and gives nullptr for anything else; the size
// is narrowed to int.
std::unique_ptr<juce::XmlElement> stateDocument (const void* data, size_t size)
{
    return juce::AudioProcessor::getXmlFromBinary (data, (int) size);
}

std::unique_ptr<juce::XmlElement> stateDocument (const juce::MemoryBlock& block)
{
    return stateDocument (block.getData(), block.getSize());
}

// nextFloat in [0, 1) maps to [-1, 1) and is then scaled to [-0.25, 0.25). Samples are drawn
// channel by channel in order, so the same arguments, for example (2, 8192, 31), always give the
// same buffer.
juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, juce::int64 seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, (random.nextFloat() * 2.0f - 1.0f) * 0.25f);

    return buffer;
}

std::unique_ptr<juce::AudioPluginInstance> createHostedInstance (juce::AudioPluginFormat& format,
                                                                 const juce::PluginDescription& description,
                                                                 double sampleRate, int blockSize)
{
    juce::String error;
    auto instance = format.createInstanceFromDescription (description, sampleRate, blockSize, error);
    // EXPECT_NE is non-fatal, so the test goes on, and callers must check the returned pointer
    // themselves.
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

juce::AudioBuffer<float> processHosted (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input,
                                        double sampleRate, int blockSize)
{
    // The rate and buffer size are set before prepareToPlay, in the same order processDirectly
    // uses, so both paths start from the same settings.
    instance.setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance.prepareToPlay (sampleRate, blockSize);

    // Processing runs in place on a copy, so the caller's input buffer is never changed.
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;

    // The last block may be shorter: 8192 samples in blocks of 256 give 32 full blocks, while 1000
    // samples give three blocks of 256 and one of 232.
    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        const auto length = juce::jmin (blockSize, output.getNumSamples() - start);
        // This buffer refers to output's channel data from start onward without copying it, so
        // processBlock writes straight into output.
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
        instance.processBlock (block, midi);
    }

    instance.releaseResources();
    return output;
}

juce::AudioBuffer<float> processDirectly (const juce::AudioBuffer<float>& input,
                                          double sampleRate, int blockSize,
                                          const std::function<void (YimCore&)>& change)
{
    YimCore processor;

    // The change is applied before preparation, so program or parameter changes are already in
    // place when prepareToPlay runs.
    if (change)
        change (processor);

    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;

    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        const auto length = juce::jmin (blockSize, output.getNumSamples() - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);

        // Each block runs while the processor's callback lock is held, which serialises it against
        // any other code that takes getCallbackLock.
        const juce::ScopedLock lock (processor.getCallbackLock());
        processor.processBlock (block, midi);
    }

    processor.releaseResources();
    return output;
}

::testing::AssertionResult identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Sizes are checked first, so the sample loop never indexes past the end of the shorter
    // buffer.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return ::testing::AssertionFailure() << "the buffers differ in size";

    // memcmp compares bit patterns, not float values, so 0.0 and -0.0 count as different and NaNs
    // with equal bits count as equal. The first differing sample stops the scan and is reported
    // with its channel and index.
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (std::memcmp (a.getReadPointer (channel) + i, b.getReadPointer (channel) + i, sizeof (float)) != 0)
                return ::testing::AssertionFailure() << "channel " << channel << ", sample " << i << ": "
                                                     << a.getSample (channel, i) << " against " << b.getSample (channel, i);

    return ::testing::AssertionSuccess();
}

bool differsFrom (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& input)
{
    // A size mismatch also counts as differing, because identical fails on size first.
    return ! identical (output, input);
}

std::uint32_t expectedVst3ParameterId (int parameterIndex)
{
    // A fresh processor supplies the identifier text for the index. Its hashCode is reinterpreted
    // as unsigned and masked with 0x7fffffff, so a hash of -5 (0xFFFFFFFB) becomes 0x7FFFFFFB.
    YimCore processor;

    // The processor's identifier texts come through JUCE's index-based call.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    const auto identifier = processor.getParameterID (parameterIndex);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    return static_cast<std::uint32_t> (identifier.hashCode()) & 0x7fffffffu;
}

void dispatchPendingMessages()
{
    // With returnIfNoPendingMessages true the call returns instead of waiting, so the loop stops
    // at the first call that finds nothing to deliver.
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

} // namespace lumbra::plugintest
