#pragma once

// A minimal VST3 host for the raw tests of lumbra-vst3: it loads the module
// with dlopen and reaches it only through the VST3 interfaces (the SDK
// headers that come with JUCE), as any host does.

#include "PluginTestSupport.h"
#include "Vst3LeanHost.h"      // sets DEVELOPMENT as the SDK's compiled files see it

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/base/smartpointer.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstchannelcontextinfo.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstunits.h>
#include <pluginterfaces/vst/vstspeaker.h>
#include <public.sdk/source/vst/hosting/hostclasses.h>

#include <atomic>
#include <map>
#include <set>
#include <vector>

namespace lumbra::plugintest
{

namespace vst3
{
    using namespace Steinberg;
    using namespace Steinberg::Vst;
}

/** Reference counting for the host's own objects, which the tests keep on
    the stack or in members: the count is kept but never deletes. */
#define LUMBRA_TEST_HOST_REFCOUNT                                                    \
    Steinberg::uint32 PLUGIN_API addRef() override  { return (Steinberg::uint32) ++refCount; } \
    Steinberg::uint32 PLUGIN_API release() override { return (Steinberg::uint32) --refCount; } \
    std::atomic<int> refCount { 1 };

/** A growable memory stream, as hosts hand to getState and setState. */
class Vst3Stream  : public Steinberg::IBStream,
                    public Steinberg::ISizeableStream
{
public:
    Vst3Stream() = default;
    explicit Vst3Stream (const juce::MemoryBlock& contents) : data (contents) {}

    const juce::MemoryBlock& getData() const noexcept   { return data; }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    LUMBRA_TEST_HOST_REFCOUNT

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override;
    Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override;
    Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64 size) override;

private:
    juce::MemoryBlock data;
    Steinberg::int64 position = 0;
};

/** Parameter changes for one process call: one queue per parameter. */
class Vst3ParameterChanges  : public Steinberg::Vst::IParameterChanges
{
public:
    /** Adds a point to the parameter's queue, making the queue if needed. */
    void add (Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset, double value);

    /** The last value of each queue. */
    std::map<Steinberg::Vst::ParamID, double> lastValues() const;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    LUMBRA_TEST_HOST_REFCOUNT

    Steinberg::int32 PLUGIN_API getParameterCount() override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id, Steinberg::int32& index) override;

private:
    class Queue  : public Steinberg::Vst::IParamValueQueue
    {
    public:
        explicit Queue (Steinberg::Vst::ParamID idToUse) : id (idToUse) {}

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
        LUMBRA_TEST_HOST_REFCOUNT

        Steinberg::Vst::ParamID PLUGIN_API getParameterId() override   { return id; }
        Steinberg::int32 PLUGIN_API getPointCount() override            { return (Steinberg::int32) points.size(); }
        Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset, double& value) override;
        Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32 sampleOffset, double value, Steinberg::int32& index) override;

        const Steinberg::Vst::ParamID id;
        std::vector<std::pair<Steinberg::int32, double>> points;
    };

    std::vector<std::unique_ptr<Queue>> queues;
};

/** Events for one process call. */
class Vst3EventList  : public Steinberg::Vst::IEventList
{
public:
    void addNoteOn (Steinberg::int32 sampleOffset, Steinberg::int16 channel, Steinberg::int16 pitch, float velocity);

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    LUMBRA_TEST_HOST_REFCOUNT

    Steinberg::int32 PLUGIN_API getEventCount() override;
    Steinberg::tresult PLUGIN_API getEvent (Steinberg::int32 index, Steinberg::Vst::Event& e) override;
    Steinberg::tresult PLUGIN_API addEvent (Steinberg::Vst::Event& e) override;

private:
    std::vector<Steinberg::Vst::Event> events;
};

/** lumbra-vst3 (or a module built like it), loaded and entered, with its
    factory; any failure to do so fails the test. */
class Vst3Module
{
public:
    explicit Vst3Module (const juce::File& moduleFile = vst3ModuleFile());
    ~Vst3Module();

    bool isLoaded() const noexcept                      { return library.isLoaded(); }
    Steinberg::IPluginFactory* getFactory() const       { return library.getFactory(); }
    const hosting::Vst3ModuleLibrary& getLibrary() const noexcept   { return library; }

    /** A new object of the class, asked for the interface. */
    template <typename Interface>
    Interface* create (const ClassId& classId)
    {
        return library.create<Interface> (reinterpret_cast<const char*> (classId.data()));
    }

private:
    hosting::Vst3ModuleLibrary library;
};

/** One instance of the effect: its component and edit controller, made,
    initialised and connected as a host does it, and taken down again. */
class Vst3Instance
{
public:
    explicit Vst3Instance (Vst3Module&);
    ~Vst3Instance();

    bool isValid() const noexcept   { return component != nullptr && processor != nullptr && controller != nullptr; }

    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;

    template <typename Interface, typename Object>
    static Steinberg::IPtr<Interface> query (Object* object)
    {
        void* result = nullptr;

        if (object == nullptr || object->queryInterface (Interface::iid, &result) != Steinberg::kResultOk)
            return {};

        return Steinberg::owned (static_cast<Interface*> (result));
    }

    /** The component's state, as getState writes it. */
    juce::MemoryBlock getState();

    /** Hands a block to the component's setState and the result on to the
        controller, as hosts do when they restore an instance. */
    Steinberg::tresult setState (const juce::MemoryBlock&);

    /** The processor state block inside the component's state (the chunk of
        the VST2 bank block, without JUCE's trailer). */
    juce::MemoryBlock getProcessorState();

    /** Sets up processing at the rate and block size, switches the
        component on and runs the input through process() in blocks, with
        separate input and output buffers; the given changes and events go
        with the first block.  Switches the component off again afterwards.
        A positive announcedBlockSize is what setupProcessing promises
        instead of the block size that is then sent. */
    juce::AudioBuffer<float> process (const juce::AudioBuffer<float>& input, double sampleRate, int blockSize,
                                      Vst3ParameterChanges* firstBlockChanges = nullptr,
                                      Vst3ParameterChanges* firstBlockOutputChanges = nullptr,
                                      Steinberg::Vst::IEventList* firstBlockEvents = nullptr,
                                      int announcedBlockSize = 0);

private:
    hosting::Vst3EffectComponent effect;     // the component and its host context
};

/** The size of the bank block and header before the processor's state in
    the component's state, and the trailer after it. */
constexpr size_t vstWHeaderSize = 16, bankBlockSize = 160;
juce::MemoryBlock jucePrivateTrailer (bool bypassed);

} // namespace lumbra::plugintest
