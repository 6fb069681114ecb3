/*
 * A minimal VST2 host. Vst2Host records every callback request under a mutex. Vst2Module loads the
 * module, opens effects and closes them, and free functions wrap the dispatcher for chunks and
 * block processing. The plug-in calls back before the host has an effect pointer, so the static
 * callback routes every call through a process-wide atomic pointer to the host constructed last.
 * Any host clears that pointer when it is destroyed. createEffect tracks the effects it opens, so
 * the module's destructor can send close to each one still open.
 */
#include "Vst2Host.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace lumbra::plugintest
{

namespace
{
    // The entry point is called before the host knows its effect, so the
    // callback finds the host through this.
    std::atomic<Vst2Host*> currentHost { nullptr };
}

// Only one host is reachable at a time: constructing another makes it the callback target, and
// destroying either one clears the pointer.
Vst2Host::Vst2Host()
{
    currentHost = this;
}

Vst2Host::~Vst2Host()
{
    currentHost = nullptr;
}

// std::exchange returns the recorded requests and leaves the list empty, so the next call sees
// only the requests made after this one.
std::vector<Vst2Host::Request> Vst2Host::takeRequests()
{
    const std::lock_guard<std::mutex> guard (lock);
    return std::exchange (requests, {});
}

// Scans without clearing, so a request stays visible until takeRequests is called.
bool Vst2Host::received (int opcode)
{
    const std::lock_guard<std::mutex> guard (lock);

    for (const auto& request : requests)
        if (request.opcode == opcode)
            return true;

    return false;
}

// The effect argument is ignored because the plug-in may call before any effect exists; with no
// live host every request is answered with 0.
vst2::VstIntPtr Vst2Host::callback (Vst2Effect*, int opcode, int index, vst2::VstIntPtr value, void* ptr, float opt)
{
    if (auto* host = currentHost.load())
        return host->answer (opcode, index, value, ptr, opt);

    return 0;
}

// Every request is recorded before the answer is chosen, including the version query the entry
// point makes; the lock covers only the vector, not the answer.
vst2::VstIntPtr Vst2Host::answer (int opcode, int index, vst2::VstIntPtr value, void*, float opt)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        requests.push_back ({ opcode, index, value, opt });
    }

    // Version; everything else (time info, process level, can-do...) unknown.
    return opcode == hostOpcode::version ? versionAnswer : 0;
}

//==============================================================================
Vst2Module::Vst2Module()
    : library (vst2ModuleFile())
{
}

// Sends close to each effect still tracked; close() has already removed those the test closed
// itself. The library member is destroyed after this body runs, so the effects are closed before
// the module is unloaded.
Vst2Module::~Vst2Module()
{
    for (auto* effect : effects)
        dispatch (effect, opcode::close);
}

Vst2EntryPoint* Vst2Module::entryPoint (const char* name) const
{
    return library.findFunction<Vst2EntryPoint> (name);
}

// A missing entry point fails the test non-fatally and gives nullptr. The entry point itself may
// also give nullptr, for example when the host answers the version query with 0, and then nothing
// is opened or tracked.
Vst2Effect* Vst2Module::createEffect (const char* entryPointName)
{
    auto* entry = entryPoint (entryPointName);

    if (entry == nullptr)
    {
        ADD_FAILURE() << "lumbra-vst2 exports no " << entryPointName;
        return nullptr;
    }

    auto* effect = entry (&Vst2Host::callback);

    if (effect != nullptr)
    {
        dispatch (effect, opcode::open);
        effects.push_back (effect);
    }

    return effect;
}

void Vst2Module::close (Vst2Effect* effect)
{
    // Only effects this module made and hasn't closed yet are closed; an unknown pointer, or one
    // already closed, is ignored, so close is never sent twice.
    const auto found = std::find (effects.begin(), effects.end(), effect);

    if (found != effects.end())
    {
        effects.erase (found);
        dispatch (effect, opcode::close);
    }
}

vst2::VstIntPtr dispatch (Vst2Effect* effect, int opcode, int index, vst2::VstIntPtr value, void* ptr, float opt)
{
    return effect->dispatcher (effect, opcode, index, value, ptr, opt);
}

// The effect points data at its own memory and returns the size. The MemoryBlock copies those
// bytes, so the result stays valid after later calls change the effect; a null pointer or a size
// of zero or less gives an empty block.
juce::MemoryBlock getChunk (Vst2Effect* effect, int index)
{
    void* data = nullptr;
    const auto size = dispatch (effect, opcode::getChunk, index, 0, &data);

    if (data == nullptr || size <= 0)
        return {};

    return { data, (size_t) size };
}

void setChunk (Vst2Effect* effect, const void* data, size_t size, int index)
{
    // The size travels in value and the data in ptr.
    dispatch (effect, opcode::setChunk, index, (vst2::VstIntPtr) size, const_cast<void*> (data));
}

juce::AudioBuffer<float> processWithEffect (Vst2Effect* effect, const juce::AudioBuffer<float>& input,
                                            double sampleRate, int blockSize,
                                            int announcedBlockSize, bool outputsShareOneBuffer)
{
    // The sample rate goes in opt as a float and the block size in value. A positive
    // announcedBlockSize changes only the announcement: announcing 64 and sending 8192 tells the
    // effect 64 but calls processReplacing with 8192 samples.
    dispatch (effect, opcode::setSampleRate, 0, 0, nullptr, (float) sampleRate);
    dispatch (effect, opcode::setBlockSize, 0, announcedBlockSize > 0 ? announcedBlockSize : blockSize);
    // mainsChanged with 1 switches the effect on before processing; the matching call with 0 at
    // the end switches it off again.
    dispatch (effect, opcode::mainsChanged, 0, 1);

    const auto numChannels = input.getNumChannels();
    juce::AudioBuffer<float> output (numChannels, input.getNumSamples());
    // in and out are blockSize long and reused for every block; in the last, shorter block only
    // the first length samples are used.
    juce::AudioBuffer<float> in (numChannels, blockSize), out (numChannels, blockSize);

    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        const auto length = juce::jmin (blockSize, input.getNumSamples() - start);

        for (int channel = 0; channel < numChannels; ++channel)
            in.copyFrom (channel, 0, input, channel, start, length);

        // out is cleared so that any samples the effect doesn't write come through as zero.
        out.clear();
        std::vector<float*> outputs (out.getArrayOfWritePointers(), out.getArrayOfWritePointers() + numChannels);

        // Every output pointer then designates channel 0 of out, so all channels write into one
        // buffer, which is copied into every channel of the result below.
        if (outputsShareOneBuffer)
            std::fill (outputs.begin(), outputs.end(), outputs.front());

        effect->processReplacing (effect, const_cast<float**> (in.getArrayOfWritePointers()), outputs.data(), length);

        for (int channel = 0; channel < numChannels; ++channel)
            output.copyFrom (channel, start, out, outputsShareOneBuffer ? 0 : channel, 0, length);
    }

    dispatch (effect, opcode::mainsChanged, 0, 0);
    return output;
}

} // namespace lumbra::plugintest
