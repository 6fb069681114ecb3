/*
 * Runs a VST3 effect through the raw interfaces alone, recording the first refusal of each object
 * as text rather than throwing. Vst3ModuleLibrary opens and enters the module and holds its
 * factory; Vst3EffectComponent makes a component from that factory by class ID, initialises it,
 * switches its buses on and asks it for IAudioProcessor. Vst3ProcessingSession holds references to
 * those two, sets stereo buses, setup, activation and processing, and undoes the last two when it
 * goes. Vst3StereoBlock prepares the buffers and ProcessData a process call uses, so the library
 * must outlive the component and the component the session.
 */
#include "Vst3LeanHost.h"

#include <pluginterfaces/vst/vstspeaker.h>

#include <cstring>

#include <dlfcn.h>

namespace lumbra::hosting
{

using namespace Steinberg;

namespace
{
    // Gives the call's name, then answered, then the tresult as an integer.
    juce::String describeAnswer (const char* call, tresult answer)
    {
        return juce::String (call) + " answered " + juce::String ((int) answer);
    }
}

//==============================================================================
Vst3ModuleLibrary::Vst3ModuleLibrary (const juce::File& moduleFile)
{
    handle = dlopen (moduleFile.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
    {
        error = "cannot load " + moduleFile.getFullPathName() + ": " + juce::String (dlerror());
        return;
    }

    auto* moduleEntry = findFunction<bool (void*)> ("ModuleEntry");
    auto* getPluginFactory = findFunction<IPluginFactory* ()> ("GetPluginFactory");

    if (moduleEntry == nullptr || getPluginFactory == nullptr)
    {
        error = moduleFile.getFileName() + " lacks ModuleEntry or GetPluginFactory";
        return;
    }

    // Set before ModuleEntry is called, so exit calls ModuleExit even when ModuleEntry answered
    // false.
    entered = true;

    if (! moduleEntry (handle))
        error = "ModuleEntry of " + moduleFile.getFileName() + " answered false";

    // The factory is still fetched after a false ModuleEntry, so isLoaded can be true while
    // getError is not empty; a missing factory replaces that message.
    factory = getPluginFactory();

    if (factory == nullptr)
        error = "GetPluginFactory of " + moduleFile.getFileName() + " gave no factory";
}

Vst3ModuleLibrary::~Vst3ModuleLibrary()
{
    // Releases the factory and leaves the module before dlclose unloads the code they run.
    exit();

    if (handle != nullptr)
        dlclose (handle);
}

void* Vst3ModuleLibrary::findSymbol (const char* name) const
{
    return handle != nullptr ? dlsym (handle, name) : nullptr;
}

// Copies the cid of the first class whose category is kVstAudioEffectClass into the caller's TUID;
// classes getClassInfo fails on are skipped.
bool Vst3ModuleLibrary::findAudioEffectClass (TUID classId) const
{
    if (factory == nullptr)
        return false;

    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        PClassInfo info;

        if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
        {
            std::memcpy (classId, info.cid, sizeof (TUID));
            return true;
        }
    }

    return false;
}

// A second call finds factory null and entered false and returns true without calling ModuleExit
// again; a module with no ModuleExit counts as having left.
bool Vst3ModuleLibrary::exit()
{
    if (factory != nullptr)
    {
        factory->release();
        factory = nullptr;
    }

    if (! entered)
        return true;

    entered = false;
    auto* moduleExit = findFunction<bool()> ("ModuleExit");
    return moduleExit == nullptr || moduleExit();
}

//==============================================================================
Vst3EffectComponent::Vst3EffectComponent (const Vst3ModuleLibrary& library, const TUID classId)
{
    component = library.create<Vst::IComponent> (classId);

    if (component == nullptr)
    {
        error = "the factory made no component";
        return;
    }

    // A failed initialize is recorded, but the buses are still switched on and the processor still
    // asked for.
    if (const auto answer = component->initialize (&hostApplication); answer != kResultOk)
        error = describeAnswer ("IComponent::initialize", answer);

    // Hosts switch on the buses they use: here all of them (JUCE's client
    // leaves the audio of a bus the host has not switched on silent).
    for (const auto media : { Vst::kAudio, Vst::kEvent })
        for (const auto direction : { Vst::kInput, Vst::kOutput })
            for (int32 bus = 0; bus < component->getBusCount (media, direction); ++bus)
                component->activateBus (media, direction, bus, true);

    void* audioProcessor = nullptr;

    // queryInterface adds a reference, which the destructor releases; a missing IAudioProcessor is
    // reported only when no earlier error was.
    if (component->queryInterface (Vst::IAudioProcessor::iid, &audioProcessor) == kResultOk)
        processor = static_cast<Vst::IAudioProcessor*> (audioProcessor);
    else if (error.isEmpty())
        error = "the component is no IAudioProcessor";
}

Vst3EffectComponent::~Vst3EffectComponent()
{
    // Both pointers hold a reference: the processor's is dropped first, then the component is
    // terminated and released.
    if (processor != nullptr)
        processor->release();

    if (component != nullptr)
    {
        component->terminate();
        component->release();
    }
}

//==============================================================================
Vst3ProcessingSession::Vst3ProcessingSession (Vst::IComponent& componentToUse, Vst::IAudioProcessor& processorToUse,
                                              double sampleRate, int maxBlockSize)
    : component (componentToUse), processor (processorToUse)
{
    Vst::SpeakerArrangement inputs[] = { Vst::SpeakerArr::kStereo }, outputs[] = { Vst::SpeakerArr::kStereo };

    if (const auto answer = processor.setBusArrangements (inputs, 1, outputs, 1); answer != kResultTrue)
    {
        error = describeAnswer ("setBusArrangements (stereo, stereo)", answer);
        return;
    }

    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxBlockSize, sampleRate };

    if (const auto answer = processor.setupProcessing (setup); answer != kResultTrue)
    {
        error = describeAnswer ("setupProcessing", answer);
        return;
    }

    // A refused step returns with active false, so the destructor switches nothing off.
    if (const auto answer = component.setActive (true); answer != kResultOk)
    {
        error = describeAnswer ("setActive (true)", answer);
        return;
    }

    active = true;

    // Not every processor needs to be told; those that do not may say so.
    if (const auto answer = processor.setProcessing (true); answer != kResultOk && answer != kNotImplemented)
        error = describeAnswer ("setProcessing (true)", answer);
}

Vst3ProcessingSession::~Vst3ProcessingSession()
{
    if (! active)
        return;

    // Undone in reverse order: processing off before the component is deactivated.
    processor.setProcessing (false);
    component.setActive (false);
}

//==============================================================================
Vst3StereoBlock::Vst3StereoBlock (int numSamples)
    : input (numChannels, numSamples), output (numChannels, numSamples)
{
    input.clear();
    output.clear();

    inputBus.numChannels = numChannels;
    // The buses point straight into input and output, so those buffers must not be resized while
    // data is in use.
    inputBus.channelBuffers32 = const_cast<float**> (input.getArrayOfWritePointers());
    outputBus.numChannels = numChannels;
    outputBus.channelBuffers32 = const_cast<float**> (output.getArrayOfWritePointers());

    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = numSamples;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inputBus;
    data.outputs = &outputBus;
}

// Channels beyond two are ignored, and a one-channel buffer fills only channel 0, leaving channel
// 1 silent.
Vst3StereoBlock::Vst3StereoBlock (const juce::AudioBuffer<float>& inputToCopy)
    : Vst3StereoBlock (inputToCopy.getNumSamples())
{
    for (int channel = 0; channel < juce::jmin (numChannels, inputToCopy.getNumChannels()); ++channel)
        input.copyFrom (channel, 0, inputToCopy, channel, 0, inputToCopy.getNumSamples());
}

} // namespace lumbra::hosting
