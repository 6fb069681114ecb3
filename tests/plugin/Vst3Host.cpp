/*
 * Implements the host-side VST3 objects that the tests hand to a plugin, and runs one plugin
 * instance through its lifecycle. The stream, the parameter changes with their queues and the
 * event list all answer queryInterface through the shared answerQuery helper and keep their data
 * in plain containers. Vst3Module loads the library and turns load and exit errors into test
 * failures. Vst3Instance takes the component and processor from the effect, creates the controller
 * from the component's controller class id, connects the two, and keeps the controller's view of
 * the component state in step. process and getProcessorState build on that instance, and
 * jucePrivateTrailer writes the same trailer layout that getProcessorState cuts off.
 */
#include "Vst3Host.h"

#include <cstring>

namespace lumbra::plugintest
{

using namespace Steinberg;

namespace
{
    /** Answers a query for the interface if it is the one asked for. */
    template <typename Interface, typename Object>
    bool offer (Object* object, const TUID iid, void** obj)
    {
        // The tail of the comparison chain in answerQuery depends on a false result here.
        if (! FUnknownPrivate::iidEqual (iid, Interface::iid))
            return false;

        *obj = static_cast<Interface*> (object);
        // A successful query hands the caller a new reference, so the count goes up before
        // returning.
        object->addRef();
        return true;
    }

    template <typename MainInterface, typename... OtherInterfaces, typename Object>
    tresult answerQuery (Object* object, const TUID iid, void** obj)
    {
        // The fold uses ||, so it stops at the first interface that matches and never takes a
        // second reference.
        if (offer<MainInterface> (object, iid, obj) || (offer<OtherInterfaces> (object, iid, obj) || ...))
            return kResultOk;

        // The cast goes through MainInterface because an object with several interface bases holds
        // more than one FUnknown, and a direct cast would be ambiguous.
        if (FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        {
            *obj = static_cast<FUnknown*> (static_cast<MainInterface*> (object));
            object->addRef();
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }

    // Does no bounds check; the caller must make sure offset + 4 is within the block.
    std::uint32_t bigEndianAt (const juce::MemoryBlock& block, size_t offset)
    {
        return juce::ByteOrder::bigEndianInt (static_cast<const char*> (block.getData()) + offset);
    }
}

//==============================================================================
tresult PLUGIN_API Vst3Stream::queryInterface (const TUID iid, void** obj)
{
    return answerQuery<IBStream, ISizeableStream> (this, iid, obj);
}

tresult PLUGIN_API Vst3Stream::read (void* buffer, int32 numBytes, int32* numBytesRead)
{
    // A position past the end gives 0 rather than a negative count.
    const auto available = juce::jmax ((int64) 0, (int64) data.getSize() - position);
    // A negative request also clamps to 0. For example, with a 10-byte block, position 8 and 5
    // bytes asked, count is 2 and position ends at 10.
    const auto count = (int32) juce::jlimit ((int64) 0, available, (int64) numBytes);

    if (count > 0)
        std::memcpy (buffer, static_cast<const char*> (data.getData()) + position, (size_t) count);

    position += count;

    if (numBytesRead != nullptr)
        *numBytesRead = count;

    // Reading at or past the end still succeeds; the caller learns this from *numBytesRead being
    // 0.
    return kResultTrue;
}

tresult PLUGIN_API Vst3Stream::write (void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytes < 0)
        return kInvalidArgument;

    // setSize with true zero-fills the new space. A seek past the end followed by a write
    // therefore leaves zero bytes in the gap.
    if ((size_t) (position + numBytes) > data.getSize())
        data.setSize ((size_t) (position + numBytes), true);

    std::memcpy (static_cast<char*> (data.getData()) + position, buffer, (size_t) numBytes);
    position += numBytes;

    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;

    return kResultTrue;
}

tresult PLUGIN_API Vst3Stream::seek (int64 pos, int32 mode, int64* result)
{
    // Any mode other than set or current is measured from the end of the data.
    const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : (int64) data.getSize();

    if (base + pos < 0)
        return kInvalidArgument;

    // The position may lie beyond the data; a read there returns 0 bytes, and a write grows the
    // block.
    position = base + pos;

    if (result != nullptr)
        *result = position;

    return kResultTrue;
}

tresult PLUGIN_API Vst3Stream::tell (int64* pos)
{
    if (pos == nullptr)
        return kInvalidArgument;

    *pos = position;
    return kResultTrue;
}

tresult PLUGIN_API Vst3Stream::getStreamSize (int64& size)
{
    size = (int64) data.getSize();
    return kResultTrue;
}

tresult PLUGIN_API Vst3Stream::setStreamSize (int64 size)
{
    // The position is left as it is, even if it is now past the new end.
    data.setSize ((size_t) size, true);
    return kResultTrue;
}

//==============================================================================
void Vst3ParameterChanges::add (Vst::ParamID id, int32 sampleOffset, double value)
{
    // addPoint needs an index argument, but the index it reports is not used here.
    int32 index = 0;

    if (auto* queue = addParameterData (id, index))
        queue->addPoint (sampleOffset, value, index);
}

std::map<Vst::ParamID, double> Vst3ParameterChanges::lastValues() const
{
    std::map<Vst::ParamID, double> values;

    // Queues without points are skipped. The value taken is the last one added, not the one with
    // the highest sample offset.
    for (const auto& queue : queues)
        if (! queue->points.empty())
            values[queue->id] = queue->points.back().second;

    return values;
}

tresult PLUGIN_API Vst3ParameterChanges::queryInterface (const TUID iid, void** obj)
{
    return answerQuery<Vst::IParameterChanges> (this, iid, obj);
}

int32 PLUGIN_API Vst3ParameterChanges::getParameterCount()
{
    return (int32) queues.size();
}

Vst::IParamValueQueue* PLUGIN_API Vst3ParameterChanges::getParameterData (int32 index)
{
    return juce::isPositiveAndBelow (index, (int32) queues.size()) ? queues[(size_t) index].get() : nullptr;
}

Vst::IParamValueQueue* PLUGIN_API Vst3ParameterChanges::addParameterData (const Vst::ParamID& id, int32& index)
{
    // A linear search means a repeated id reuses its queue, so each parameter has exactly one
    // queue.
    for (size_t i = 0; i < queues.size(); ++i)
    {
        if (queues[i]->id == id)
        {
            index = (int32) i;
            return queues[i].get();
        }
    }

    index = (int32) queues.size();
    // Queues live in unique_ptrs, so pointers already handed out stay valid when the vector grows.
    // They live as long as this object, whatever their reference count says.
    queues.push_back (std::make_unique<Queue> (id));
    return queues.back().get();
}

tresult PLUGIN_API Vst3ParameterChanges::Queue::queryInterface (const TUID iid, void** obj)
{
    return answerQuery<Vst::IParamValueQueue> (this, iid, obj);
}

tresult PLUGIN_API Vst3ParameterChanges::Queue::getPoint (int32 index, int32& sampleOffset, double& value)
{
    // An out-of-range index, including a negative one, leaves the output arguments untouched.
    if (! juce::isPositiveAndBelow (index, (int32) points.size()))
        return kResultFalse;

    sampleOffset = points[(size_t) index].first;
    value = points[(size_t) index].second;
    return kResultTrue;
}

tresult PLUGIN_API Vst3ParameterChanges::Queue::addPoint (int32 sampleOffset, double value, int32& index)
{
    // Points are appended in call order with no sorting by sample offset.
    index = (int32) points.size();
    points.emplace_back (sampleOffset, value);
    return kResultTrue;
}

//==============================================================================
void Vst3EventList::addNoteOn (int32 sampleOffset, int16 channel, int16 pitch, float velocity)
{
    Vst::Event e {};
    e.type = Vst::Event::kNoteOnEvent;
    e.sampleOffset = sampleOffset;
    e.noteOn.channel = channel;
    e.noteOn.pitch = pitch;
    e.noteOn.velocity = velocity;
    e.noteOn.noteId = -1;
    events.push_back (e);
}

tresult PLUGIN_API Vst3EventList::queryInterface (const TUID iid, void** obj)
{
    return answerQuery<Vst::IEventList> (this, iid, obj);
}

int32 PLUGIN_API Vst3EventList::getEventCount()
{
    return (int32) events.size();
}

tresult PLUGIN_API Vst3EventList::getEvent (int32 index, Vst::Event& e)
{
    if (! juce::isPositiveAndBelow (index, (int32) events.size()))
        return kResultFalse;

    // The event is copied out, so the caller cannot change the stored list through it.
    e = events[(size_t) index];
    return kResultTrue;
}

tresult PLUGIN_API Vst3EventList::addEvent (Vst::Event& e)
{
    // Events are kept in the order added, not sorted by sample offset.
    events.push_back (e);
    return kResultTrue;
}

//==============================================================================
Vst3Module::Vst3Module (const juce::File& moduleFile)
    : library (moduleFile)
{
    // ADD_FAILURE records the error without stopping the test; callers can still check isLoaded.
    if (library.getError().isNotEmpty())
        ADD_FAILURE() << library.getError();
}

Vst3Module::~Vst3Module()
{
    // Exit runs when the module object dies, so every instance made from it must be gone before
    // then.
    EXPECT_TRUE (library.exit()) << "ModuleExit answered false";
}

//==============================================================================
Vst3Instance::Vst3Instance (Vst3Module& module)
    : effect (module.getLibrary(), reinterpret_cast<const char*> (componentClassId().data()))
{
    component = effect.getComponent();
    processor = effect.getProcessor();

    // With no component there is nothing to connect. The controller stays null and isValid reports
    // false.
    if (component == nullptr)
        return;

    if (effect.getError().isNotEmpty())
        ADD_FAILURE() << effect.getError();

    TUID controllerId {};
    EXPECT_EQ (component->getControllerClassId (controllerId), kResultTrue);

    ClassId id {};
    std::memcpy (id.data(), controllerId, id.size());
    // The controller comes from the same module's factory, under the class id the component
    // reports.
    controller = module.create<Vst::IEditController> (id);

    // Returning here leaves the instance without a controller; isValid reports false.
    if (controller == nullptr)
        return;

    EXPECT_EQ (controller->initialize (effect.getHostContext()), kResultOk);

    auto componentConnection = query<Vst::IConnectionPoint> (component);
    auto controllerConnection = query<Vst::IConnectionPoint> (controller);

    if (componentConnection != nullptr && controllerConnection != nullptr)
    {
        // Each side is told about the other, so messages can flow in both directions.
        componentConnection->connect (controllerConnection);
        controllerConnection->connect (componentConnection);
    }

    // As hosts do: the controller learns the component's state.
    Vst3Stream state;
    component->getState (&state);
    // getState leaves the position at the end of what it wrote. Without rewinding,
    // setComponentState would read nothing.
    state.seek (0, IBStream::kIBSeekSet, nullptr);
    controller->setComponentState (&state);
}

Vst3Instance::~Vst3Instance()
{
    if (component != nullptr && controller != nullptr)
    {
        auto componentConnection = query<Vst::IConnectionPoint> (component);
        auto controllerConnection = query<Vst::IConnectionPoint> (controller);

        if (componentConnection != nullptr && controllerConnection != nullptr)
        {
            // Disconnecting happens before terminate, while both sides are still initialised.
            componentConnection->disconnect (controllerConnection);
            controllerConnection->disconnect (componentConnection);
        }
    }

    // The component goes with the effect, after its controller.
    if (controller != nullptr)
    {
        controller->terminate();
        // Gives back the reference that module.create returned.
        controller->release();
    }
}

juce::MemoryBlock Vst3Instance::getState()
{
    Vst3Stream stream;
    // A fresh stream starts at position 0, so the returned block holds exactly what the component
    // wrote.
    EXPECT_EQ (component->getState (&stream), kResultOk);
    return stream.getData();
}

tresult Vst3Instance::setState (const juce::MemoryBlock& block)
{
    Vst3Stream stream (block);
    const auto result = component->setState (&stream);

    // The controller gets the state read back from the component rather than the input block. It
    // therefore sees what the component actually holds. The component's own result is still what
    // is returned.
    Vst3Stream copy (getState());
    controller->setComponentState (&copy);
    return result;
}

juce::MemoryBlock Vst3Instance::getProcessorState()
{
    const auto state = getState();

    // At least 176 bytes (16 + 160) are needed before the chunk starts.
    if (state.getSize() < vstWHeaderSize + bankBlockSize)
        return {};

    // The size is read big-endian from offset 172, the last four bytes of the 160-byte bank block
    // (156 + 4 = 160).
    const auto chunkSize = (size_t) bigEndianAt (state, vstWHeaderSize + 156);
    const auto chunkStart = vstWHeaderSize + bankBlockSize;

    // 23 bytes is the minimum for the 15-byte name plus the 8-byte size field.
    if (chunkStart + chunkSize > state.getSize() || chunkSize < 23)
        return {};

    // The chunk ends with 8 zero bytes, the private data of P bytes, P and "JUCEPrivateData".
    const auto* chunk = static_cast<const char*> (state.getData()) + chunkStart;
    // The size field sits just before the 15-byte name. It is little-endian, as jucePrivateTrailer
    // writes it.
    const auto privateSize = (size_t) juce::ByteOrder::littleEndianInt64 (chunk + chunkSize - 15 - 8);

    // Needs room for the name, the size field, the 8 zero bytes and P bytes of data. For example,
    // P = 20 needs a chunk size of at least 51.
    if (privateSize + 15 + 16 > chunkSize)
        return {};

    // For example, with a chunk size of 100 and P = 20, this returns the first 100 − 23 − 20 − 8 =
    // 49 bytes of the chunk.
    return { chunk, chunkSize - 15 - 8 - privateSize - 8 };
}

juce::AudioBuffer<float> Vst3Instance::process (const juce::AudioBuffer<float>& input, double sampleRate, int blockSize,
                                                Vst3ParameterChanges* firstBlockChanges,
                                                Vst3ParameterChanges* firstBlockOutputChanges,
                                                Vst::IEventList* firstBlockEvents,
                                                int announcedBlockSize)
{
    // A positive announcedBlockSize is promised here even though blocks of blockSize are sent.
    // This tests plugins against hosts that exceed or undercut their promise.
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, announcedBlockSize > 0 ? announcedBlockSize : blockSize, sampleRate };
    EXPECT_EQ (processor->setupProcessing (setup), kResultTrue);
    EXPECT_EQ (component->setActive (true), kResultOk);
    processor->setProcessing (true);

    const auto numChannels = input.getNumChannels();
    juce::AudioBuffer<float> output (numChannels, input.getNumSamples());
    // These buffers are reused for every block. Only the first length samples count in a short
    // final block.
    juce::AudioBuffer<float> in (numChannels, blockSize), out (numChannels, blockSize);

    // For example, 1000 samples at block size 256 go as 256, 256, 256 and 232.
    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        const auto length = juce::jmin (blockSize, input.getNumSamples() - start);

        for (int channel = 0; channel < numChannels; ++channel)
            in.copyFrom (channel, 0, input, channel, start, length);

        // Clearing means any sample the plugin does not write comes out as silence.
        out.clear();

        Vst::AudioBusBuffers inputBus, outputBus;
        inputBus.numChannels = numChannels;
        // The SDK field takes a float**, hence the const_cast on JUCE's pointer array.
        inputBus.channelBuffers32 = const_cast<float**> (in.getArrayOfWritePointers());
        outputBus.numChannels = numChannels;
        outputBus.channelBuffers32 = const_cast<float**> (out.getArrayOfWritePointers());

        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = length;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;

        // Later blocks leave the change and event pointers at ProcessData's defaults, so they
        // carry none.
        if (start == 0)
        {
            data.inputParameterChanges = firstBlockChanges;
            data.outputParameterChanges = firstBlockOutputChanges;
            data.inputEvents = firstBlockEvents;
        }

        EXPECT_EQ (processor->process (data), kResultTrue);

        for (int channel = 0; channel < numChannels; ++channel)
            output.copyFrom (channel, start, out, channel, 0, length);
    }

    // Processing is switched off before deactivating, the reverse of the setup order.
    processor->setProcessing (false);
    component->setActive (false);
    return output;
}

juce::MemoryBlock jucePrivateTrailer (bool bypassed)
{
    juce::MemoryOutputStream trailer;
    // The leading 8 zero bytes match the gap that getProcessorState steps over before the private
    // data.
    trailer.writeInt64 (0);

    juce::MemoryOutputStream privateData;
    juce::ValueTree tree ("JUCEPrivateData");
    tree.setProperty ("Bypass", bypassed, nullptr);
    tree.writeToStream (privateData);

    trailer << privateData.getMemoryBlock();
    // JUCE's writeInt64 writes little-endian, which is the order getProcessorState reads back.
    trailer.writeInt64 ((juce::int64) privateData.getDataSize());
    // Exactly 15 bytes are written with no terminator, matching the 15 that getProcessorState
    // allows for.
    trailer.write ("JUCEPrivateData", 15);
    return trailer.getMemoryBlock();
}

} // namespace lumbra::plugintest
