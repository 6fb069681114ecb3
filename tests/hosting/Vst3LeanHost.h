#pragma once

// The few calls with which a lean host runs a VST3 effect's audio: the
// module opened with dlopen and entered, the effect's component made and
// initialised, stereo in and out, processing set up and switched on, and
// IAudioProcessor::process called with buffers the host made beforehand.
// Only the VST3 interfaces are used, none of JUCE's hosting classes, so
// what a block costs here is the module's own cost.  The raw VST3 tests and
// the module benchmark share it; failures are reported as text.

// The SDK's implementation files are compiled with JUCE's hosting code
// (HostFormats.cpp), with DEVELOPMENT set to 0; its headers see the same.
#undef DEVELOPMENT
#define DEVELOPMENT 0

#include <juce_audio_basics/juce_audio_basics.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <public.sdk/source/vst/hosting/hostclasses.h>

namespace lumbra::hosting
{

/** A VST3 module opened with dlopen and entered, with its plug-in factory;
    left and closed again when this object goes. */
class Vst3ModuleLibrary
{
public:
    explicit Vst3ModuleLibrary (const juce::File& moduleFile);
    ~Vst3ModuleLibrary();

    bool isLoaded() const noexcept                      { return factory != nullptr; }

    /** Why the module cannot be used, or that ModuleEntry answered false;
        empty when all went well. */
    const juce::String& getError() const noexcept       { return error; }

    Steinberg::IPluginFactory* getFactory() const noexcept  { return factory; }
    void* getHandle() const noexcept                    { return handle; }
    void* findSymbol (const char* name) const;

    template <typename FunctionType>
    FunctionType* findFunction (const char* name) const
    {
        return reinterpret_cast<FunctionType*> (findSymbol (name));
    }

    /** A new object of the class, asked for the interface, or nullptr. */
    template <typename Interface>
    Interface* create (const Steinberg::TUID classId) const
    {
        void* object = nullptr;
        Steinberg::TUID interfaceId {};
        Interface::iid.toTUID (interfaceId);

        if (factory == nullptr || factory->createInstance (classId, interfaceId, &object) != Steinberg::kResultOk)
            return nullptr;

        return static_cast<Interface*> (object);
    }

    /** The ID of the module's first audio effect class; false when it has none. */
    bool findAudioEffectClass (Steinberg::TUID classId) const;

    /** Releases the factory and calls ModuleExit, once; gives what
        ModuleExit answered (true when there was nothing to leave).  The
        destructor calls it when nobody has. */
    bool exit();

private:
    void* handle = nullptr;
    Steinberg::IPluginFactory* factory = nullptr;
    bool entered = false;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE (Vst3ModuleLibrary)
};

/** An effect's component from a module, made and initialised with a host
    context of its own, all its buses switched on; terminated and released
    when this object goes. */
class Vst3EffectComponent
{
public:
    Vst3EffectComponent (const Vst3ModuleLibrary&, const Steinberg::TUID classId);
    ~Vst3EffectComponent();

    bool isValid() const noexcept       { return component != nullptr && processor != nullptr; }

    /** Why the component is not usable; empty when all went well. */
    const juce::String& getError() const noexcept   { return error; }

    Steinberg::Vst::IComponent* getComponent() const noexcept       { return component; }
    Steinberg::Vst::IAudioProcessor* getProcessor() const noexcept  { return processor; }

    /** What the component was initialised with: hosts hand the same to its
        edit controller. */
    Steinberg::FUnknown* getHostContext() noexcept  { return &hostApplication; }

private:
    // The SDK's example host application does not count references: it
    // lives as long as the component.
    Steinberg::Vst::HostApplication hostApplication;
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE (Vst3EffectComponent)
};

/** Processing switched on, as hosts do before the first block, and off
    again when this object goes: stereo in and out, setupProcessing (real
    time, 32-bit samples), setActive (true), setProcessing (true). */
class Vst3ProcessingSession
{
public:
    Vst3ProcessingSession (Steinberg::Vst::IComponent&, Steinberg::Vst::IAudioProcessor&,
                           double sampleRate, int maxBlockSize);
    ~Vst3ProcessingSession();

    /** Whether every step was accepted. */
    bool isRunning() const noexcept     { return error.isEmpty(); }

    /** The first step the component refused; empty when it refused none. */
    const juce::String& getError() const noexcept   { return error; }

private:
    Steinberg::Vst::IComponent& component;
    Steinberg::Vst::IAudioProcessor& processor;
    bool active = false;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE (Vst3ProcessingSession)
};

/** Stereo input and output buffers and the ProcessData that points at them
    (no parameter changes, no events), made before any block is processed,
    so that a process call allocates nothing on the host's side. */
class Vst3StereoBlock
{
public:
    /** Silence in. */
    explicit Vst3StereoBlock (int numSamples);

    /** A copy of the first two channels of the buffer in. */
    explicit Vst3StereoBlock (const juce::AudioBuffer<float>& inputToCopy);

    static constexpr int numChannels = 2;

    juce::AudioBuffer<float> input, output;
    Steinberg::Vst::AudioBusBuffers inputBus, outputBus;
    Steinberg::Vst::ProcessData data;

    JUCE_DECLARE_NON_COPYABLE (Vst3StereoBlock)
};

} // namespace lumbra::hosting
