#pragma once

// A minimal VST2 host for the raw tests of lumbra-vst2: it loads the module
// with dlopen, calls its entry point with a host callback of its own and
// talks to the effect through the effect record alone.  Opcodes are given
// by number, as hosts send them.

#include "PluginTestSupport.h"

#include <mutex>
#include <vector>

namespace lumbra::plugintest::vst2
{
#include <pluginterfaces/vst2.x/aeffectx.h>
}

namespace lumbra::plugintest
{

using Vst2Effect = vst2::AEffect;
using Vst2EntryPoint = Vst2Effect* (vst2::audioMasterCallback);

/** The requests a VST2 host answers and the record of those it received. */
class Vst2Host
{
public:
    Vst2Host();
    ~Vst2Host();

    struct Request
    {
        int opcode, index;
        vst2::VstIntPtr value;
        float opt;
    };

    /** The answer to audioMasterVersion; 0 plays a host that gives none. */
    vst2::VstIntPtr versionAnswer = 2400;

    std::vector<Request> takeRequests();
    bool received (int opcode);

    static vst2::VstIntPtr callback (Vst2Effect*, int opcode, int index, vst2::VstIntPtr value, void* ptr, float opt);

private:
    vst2::VstIntPtr answer (int opcode, int index, vst2::VstIntPtr value, void* ptr, float opt);

    std::mutex lock;
    std::vector<Request> requests;
};

/** lumbra-vst2, loaded, with one host; makes and closes effects. */
class Vst2Module
{
public:
    Vst2Module();
    ~Vst2Module();

    Vst2Host host;

    /** A new effect from VSTPluginMain (or from the entry point named),
        opened as hosts open it; closed when the module object goes. */
    Vst2Effect* createEffect (const char* entryPoint = "VSTPluginMain");

    /** Closes an effect made by createEffect() before the module goes. */
    void close (Vst2Effect*);

    bool isLoaded() const noexcept      { return library.getHandle() != nullptr; }
    Vst2EntryPoint* entryPoint (const char* name) const;

private:
    SharedLibrary library;
    std::vector<Vst2Effect*> effects;
};

vst2::VstIntPtr dispatch (Vst2Effect*, int opcode, int index = 0, vst2::VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);

/** The effect's state block (effGetChunk, index 0: the whole bank). */
juce::MemoryBlock getChunk (Vst2Effect*, int index = 0);
void setChunk (Vst2Effect*, const void* data, size_t size, int index = 0);

/** Runs the input through processReplacing in blocks, with separate input
    and output buffers, after setting the rate and block size and switching
    the effect on.  A positive announcedBlockSize is what effSetBlockSize
    promises instead of the block size that is then sent; with
    outputsShareOneBuffer every output pointer designates the same buffer
    (as some hosts pass disabled outputs), whose contents become every
    channel of the result. */
juce::AudioBuffer<float> processWithEffect (Vst2Effect*, const juce::AudioBuffer<float>& input,
                                            double sampleRate, int blockSize,
                                            int announcedBlockSize = 0, bool outputsShareOneBuffer = false);

/** The VST2 opcodes the tests use, by number. */
namespace opcode
{
    enum
    {
        open = 0, close = 1, setProgram = 2, getProgram = 3, setProgramName = 4, getProgramName = 5,
        getParamLabel = 6, getParamDisplay = 7, getParamName = 8,
        setSampleRate = 10, setBlockSize = 11, mainsChanged = 12,
        editGetRect = 13, editOpen = 14, editClose = 15, editIdle = 19,
        identify = 22, getChunk = 23, setChunk = 24,
        canBeAutomated = 26, string2Parameter = 27, getProgramNameIndexed = 29,
        getInputProperties = 33, getOutputProperties = 34, getPlugCategory = 35,
        setSpeakerArrangement = 42, setBypass = 44, getEffectName = 45,
        getVendorString = 47, getProductString = 48, getVendorVersion = 49,
        vendorSpecific = 50, canDo = 51, getTailSize = 52, keysRequired = 57,
        getVstVersion = 58, getCurrentMidiProgram = 63, setProcessPrecision = 77,
        getNumMidiInputChannels = 78, getNumMidiOutputChannels = 79
    };
}

namespace hostOpcode
{
    enum
    {
        automate = 0, version = 1, updateDisplay = 42, beginEdit = 43, endEdit = 44, ioChanged = 13
    };
}

} // namespace lumbra::plugintest
