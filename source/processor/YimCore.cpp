#include "YimCore.h"

#include "FactoryBank.h"
#include "ParameterMapping.h"
#include "StateDocument.h"

#include <YimComponent.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <new>
#include <vector>

namespace lumbra
{

namespace
{
    /** The state attribute of each stored parameter, by parameter index, with
        the value a program takes when the attribute is missing.  Parameter 0
        is not stored. */
    struct StoredParameter
    {
        int index;
        const char* attribute;
        double valueWhenMissing;
    };

    constexpr StoredParameter storedParameters[] = {
        { 1, "dry", 0.8 },
        { 2, "wet", 0.8 },
        { 3, "roomsize", 0.8 },
        { 4, "predelay", 0.0 },
        { 5, "lowshelfgain", 1.0 },
        { 6, "highshelfgain", 1.0 },
        { 7, "stereowidth", 1.0 },
        { 8, "realstereomode", 0.0 },
        { 9, "power", 1.0 },
    };

    constexpr const char* parameterNames[] = {
        "", "dry", "wet", "room size", "pre delay", "low shelf gain",
        "high shelf gain", "stereo", "stereo input", "power"
    };

    static_assert (std::size (parameterNames) == YimCore::numParameters);

    /** Equal, with a NaN equal to a NaN. */
    bool isSameRate (double a, double b) noexcept
    {
        return a == b || (std::isnan (a) && std::isnan (b));
    }

    /** A stored value: the float widened to double, written as
        XmlElement::setAttribute writes a double.  For a NaN that writer
        converts the NaN to an int on its way to the text "nan" or "-nan";
        the same text is written here directly, without that conversion. */
    void setValueAttribute (juce::XmlElement& element, const char* name, float value)
    {
        if (std::isnan (value))
            element.setAttribute (name, std::signbit (value) ? "-nan" : "nan");
        else
            element.setAttribute (name, (double) value);
    }

    bool hasTag (const juce::XmlElement& element, const char* tag)
    {
        // Tags are compared without regard to case; XmlElement::hasTagName
        // would do the same but asserts on any difference of case.
        return element.getTagName().equalsIgnoreCase (tag);
    }

    /** A document of one program, as getCurrentProgramStateInformation()
        writes it: the root's first child element is a "program". */
    bool isProgramDocument (const juce::XmlElement& root)
    {
        const auto* first = root.getFirstChildElement();
        return hasTag (root, "yim") && first != nullptr && hasTag (*first, "program");
    }

    /** JUCE's VST2 client makes a String of the host's name bytes one byte
        per character (Latin-1), while it hands names back to the host as
        UTF-8.  A name whose characters are all bytes, and whose bytes form
        valid UTF-8 with at least one character beyond ASCII, is what a host
        sent as UTF-8: it is decoded as such.  Anything else stays as it came. */
    juce::String decodedAsUtf8WhereValid (const juce::String& name)
    {
        std::vector<char> bytes;
        bool beyondAscii = false;

        for (auto p = name.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            if (c > 0xff)
                return name;

            beyondAscii = beyondAscii || c > 0x7f;
            bytes.push_back ((char) (juce::uint8) c);
        }

        if (! beyondAscii || ! juce::CharPointer_UTF8::isValidString (bytes.data(), (int) bytes.size()))
            return name;

        return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
    }
} // namespace

//==============================================================================
YimCore::YimCore()
    : juce::AudioProcessor (BusesProperties()
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true))
{
    // An allocation failure here propagates: the processor cannot exist
    // without an engine.
    engineSampleRate = getSampleRate() > 0.0 ? (float) getSampleRate() : ReverbEngine::defaultSampleRate;
    hostRateFollowed = engineSampleRate;

    engine = std::make_unique<ReverbEngine>();
    engine->initialize (engineSampleRate);

    currentProgram.store (0, std::memory_order_relaxed);
    loadFactoryBank();
    setCurrentProgram (currentProgram.load (std::memory_order_relaxed));
}

YimCore::~YimCore() = default;

//==============================================================================
const juce::String YimCore::getName() const
{
    return "Yim-Lumbra";
}

// The engine is built for the host's rate here, off the audio thread, so
// that the first block does not pay for the rebuild (hundreds of kilobytes
// of delay lines at high rates).  The sound is the same as a rebuild in the
// first block: either way the engine starts from silence with the current
// program's values.  A rebuild that ran out of memory before is tried again.
void YimCore::prepareToPlay (double sampleRate, int)
{
    const juce::ScopedLock callbackLock (getCallbackLock());

    if (engineRebuildFailed || ! isSameRate (sampleRate, hostRateFollowed))
        rebuildEngineFor (sampleRate);
}

// The engine keeps its buffers until the rate changes or the processor ends.
void YimCore::releaseResources() {}

double YimCore::getTailLengthSeconds() const
{
    // The plate is modulated and fed back; how long it rings depends on the
    // room size, so no finite length is promised.
    return std::numeric_limits<double>::infinity();
}

bool YimCore::acceptsMidi() const   { return true; }
bool YimCore::producesMidi() const  { return false; }

juce::AudioProcessorEditor* YimCore::createEditor()  { return new YimComponent (this); }
bool YimCore::hasEditor() const                      { return true; }

juce::int32 YimCore::getAAXPluginIDForMainBusConfig (const juce::AudioChannelSet& mainInputLayout,
                                                     const juce::AudioChannelSet&,
                                                     bool idForAudioSuite) const
{
    const juce::int32 base = idForAudioSuite ? 0x6A796161 : 0x6A636161;
    return base + (mainInputLayout == juce::AudioChannelSet::stereo() ? 1 : 0);
}

bool YimCore::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const int inputs = layouts.getMainInputChannelSet().size();
    const int outputs = layouts.getMainOutputChannelSet().size();

    return (inputs == 2 && outputs == 2) || (inputs == 1 && outputs == 1);
}

//==============================================================================
bool YimCore::isParameterIndex (int index) noexcept  { return index >= 0 && index < numParameters; }
bool YimCore::isProgramIndex (int index) noexcept    { return index >= 0 && index < numPrograms; }

ProgramRecord& YimCore::currentRecord() noexcept
{
    return programBank[(size_t) currentProgram.load (std::memory_order_relaxed)];
}

int YimCore::getNumParameters()
{
    return numParameters;
}

const juce::String YimCore::getParameterName (int index)
{
    if (index == unusedParameterIndex && namesUnusedParameter())
        return unusedParameterName;

    return isParameterIndex (index) ? parameterNames[index] : "";
}

// Parameter 0 does nothing.  Where a host lists every parameter by its name
// (VST3, LV2) a blank row says nothing either, so there it is called what it
// is and kept out of the host's automation lists; VST2 hosts have always
// been given the blank name and an automatable parameter, and still are.
bool YimCore::namesUnusedParameter() const noexcept
{
    return wrapperType == wrapperType_VST3 || wrapperType == wrapperType_LV2;
}

bool YimCore::isParameterAutomatable (int index) const
{
    return ! (index == unusedParameterIndex && namesUnusedParameter());
}

// JUCE's VST3 client derives each parameter's VST3 ID from this text. The
// bare decimal index would hash to 48..57, inside the block of IDs the client
// hands to the 2080 MIDI-controller parameters (12..2091), so a host change of
// a reverb parameter would be taken for a controller. "p0".."p9" hash to
// 3520..3529, clear of that block, the bypass (10) and the program list.
juce::String YimCore::getParameterID (int index)
{
    return "p" + juce::String (index);
}

float YimCore::getParameter (int index)
{
    return isParameterIndex (index) ? currentRecord().getValue (index) : 0.0f;
}

const juce::String YimCore::getParameterText (int index)
{
    if (! isParameterIndex (index))
        return {};

    return juce::String (currentRecord().getValue (index), 2);
}

float YimCore::getParameterDefaultValue (int index)
{
    // The host is told the current value, not a fixed default.
    return getParameter (index);
}

void YimCore::setParameter (int index, float value)
{
    if (! isParameterIndex (index))
        return;

    // Hosts call this on the audio thread: no message is posted here (that
    // would lock, allocate and write to a socket); the editor finds the
    // flag at its next tick.
    currentRecord().setValue (index, value);
    applyToEngine (index, value);
    noteChangeForEditor();
}

void YimCore::applyToEngine (int index, float value) noexcept
{
    // The record keeps the raw host value; the engine gets a finite one.
    auto& e = *engine;
    constexpr auto relaxed = std::memory_order_relaxed;

    switch (index)
    {
        case 1: e.dryLevel.store (ParameterMapping::gain (value), relaxed); break;
        case 2: e.wetLevel.store (ParameterMapping::gain (value), relaxed); break;
        case 3: e.plate.roomSize.store (ParameterMapping::roomSize (value), relaxed); break;
        case 4: e.plate.preDelay.store (ParameterMapping::preDelay (value), relaxed); break;

        case 5:
            e.plate.eqLeft.lowShelfGain.store (ParameterMapping::shelfGain (value), relaxed);
            e.plate.eqRight.lowShelfGain.store (ParameterMapping::shelfGain (value), relaxed);
            break;

        case 6:
            e.plate.eqLeft.highShelfGain.store (ParameterMapping::shelfGain (value), relaxed);
            e.plate.eqRight.highShelfGain.store (ParameterMapping::shelfGain (value), relaxed);
            break;

        case 7: e.stereoWidth.store (ParameterMapping::stereoWidth (value), relaxed); break;
        case 8: e.plate.realStereo.store (ParameterMapping::realStereo (value), relaxed); break;
        case 9: e.power.store (ParameterMapping::power (value), relaxed); break;
        default: break;   // parameter 0 is only kept in the program
    }
}

void YimCore::applyToEngine (const ProgramRecord& record) noexcept
{
    for (int p = 0; p < numParameters; ++p)
        applyToEngine (p, record.getValue (p));
}

// Release and acquire: an editor that sees the flag also sees the values
// stored before it (on x86 the store is the same single move as a relaxed one).
void YimCore::noteChangeForEditor() noexcept
{
    changedForEditor.store (true, std::memory_order_release);
}

bool YimCore::takeChangeForEditor() noexcept
{
    return changedForEditor.exchange (false, std::memory_order_acquire);
}

const juce::String YimCore::getInputChannelName (int channelIndex) const
{
    return juce::String ((juce::int64) channelIndex + 1);
}

const juce::String YimCore::getOutputChannelName (int channelIndex) const
{
    return juce::String ((juce::int64) channelIndex + 1);
}

bool YimCore::isInputChannelStereoPair (int) const   { return true; }
bool YimCore::isOutputChannelStereoPair (int) const  { return true; }
bool YimCore::silenceInProducesSilenceOut() const    { return false; }

//==============================================================================
void YimCore::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // MIDI has no effect and the buffer is left as it came.  The format
    // layers already hold the (recursive) callback lock; taking it before
    // the rate check keeps a rebuild here apart from one in prepareToPlay().
    const juce::ScopedLock callbackLock (getCallbackLock());

    followHostSampleRate();

    const int numInputs = getTotalNumInputChannels();
    const int numSamples = buffer.getNumSamples();

    feedEngine (buffer, numInputs, numSamples);
    clearSurplusOutputs (buffer, numInputs, getTotalNumOutputChannels(), numSamples);
}

void YimCore::followHostSampleRate() noexcept
{
    // The fallback for hosts that change the rate without preparing: it
    // allocates on the audio thread, once per change of rate.
    const double hostRate = getSampleRate();

    if (! isSameRate (hostRate, hostRateFollowed))
        rebuildEngineFor (hostRate);
}

void YimCore::rebuildEngineFor (double hostRate) noexcept
{
    // Tried once per rate: after a failure the blocks go on with the
    // running engine instead of trying to allocate again in every block.
    hostRateFollowed = hostRate;

    try
    {
        engine->initialize ((float) hostRate);
    }
    catch (const std::bad_alloc&)
    {
        // The engine builds everything new before it replaces anything, so
        // the running plate and its rate are untouched.
        engineRebuildFailed = true;
        return;
    }

    engineRebuildFailed = false;
    engineSampleRate = (float) hostRate;

    // Rebuilding costs the tail that is ringing and resets the engine's
    // inputs to its own defaults, so the current program's values are fed
    // to it again.  They are read, never written back: a program change on
    // another thread meanwhile cannot carry one program's values into
    // another's record.  The values have not changed, so neither the
    // editor nor the host is told.
    applyToEngine (programBank[(size_t) currentProgram.load (std::memory_order_relaxed)]);
}

void YimCore::feedEngine (juce::AudioBuffer<float>& buffer, int numInputs, int numSamples) noexcept
{
    // A host that hands over fewer channels than the layout promises gets
    // its block back untouched rather than a write through a missing channel.
    if (buffer.getNumChannels() < numInputs)
        return;

    auto& e = *engine;

    // The engine's block calls run its per-sample process() once per
    // sample, in order, so a parameter written between two samples takes
    // effect from the next one.
    if (numInputs == 1)
    {
        // The engine sees the one sample as both inputs and writes its left
        // result before its right one, so the channel keeps the right result.
        e.processBlock (buffer.getWritePointer (0), numSamples);
    }
    else if (numInputs == 2)
    {
        e.processBlock (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);
    }
}

void YimCore::clearSurplusOutputs (juce::AudioBuffer<float>& buffer, int firstChannel, int endChannel, int numSamples) noexcept
{
    const int lastChannel = juce::jmin (endChannel, buffer.getNumChannels());

    for (int channel = juce::jmax (firstChannel, 0); channel < lastChannel; ++channel)
        buffer.clear (channel, 0, numSamples);
}

//==============================================================================
int YimCore::getNumPrograms()
{
    return numPrograms;
}

int YimCore::getCurrentProgram()
{
    return currentProgram.load (std::memory_order_relaxed);
}

void YimCore::setCurrentProgram (int index)
{
    if (! isProgramIndex (index))
        return;

    currentProgram.store (index, std::memory_order_relaxed);
    applyToEngine (programBank[(size_t) index]);
    noteChangeForEditor();
    sendChangeMessage();

    reportProgramValuesToHost (programBank[(size_t) index]);
}

// The new program's values reach the host the way any change made by the
// plug-in does, through the processor's listeners.  An LV2 host cannot ask
// for them again: JUCE's LV2 client passes a value on only when the
// processor reports it.  JUCE's VST3 controller keeps its own copy of every
// value, which it refreshes only from these reports (and from a component
// state the host hands it): without them the host would go on reading the
// previous program's values.  On the message thread the controller stores
// each value and tells the host (performEdit, framed by a gesture); on the
// audio thread it queues the values for the output parameter changes of the
// current process call.  While the VST3 component loads a state it ignores
// the reports, and refreshes every value once the host passes the state to
// the controller.  VST2 hosts re-read the values after a program change and
// are told nothing more than before.
void YimCore::reportProgramValuesToHost (const ProgramRecord& record)
{
    const bool isVst3 = wrapperType == wrapperType_VST3;

    if (! isVst3 && wrapperType != wrapperType_LV2)
        return;

    // The index-based gesture calls are the ones JUCE offers a processor
    // without parameter objects; JUCE marks them deprecated.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

    for (int p = 0; p < numParameters; ++p)
    {
        if (isVst3)
            beginParameterChangeGesture (p);

        sendParamChangeMessageToListeners (p, record.getValue (p));

        if (isVst3)
            endParameterChangeGesture (p);
    }

    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

const juce::String YimCore::getProgramName (int index)
{
    if (! isProgramIndex (index))
        return "Invalid";

    const juce::ScopedLock nameLock (programNameLock);
    return programBank[(size_t) index].name;
}

void YimCore::changeProgramName (int index, const juce::String& newName)
{
    if (! isProgramIndex (index))
        return;

    // The VST2 client passes the host's bytes as Latin-1 characters.
    const auto name = wrapperType == wrapperType_VST ? decodedAsUtf8WhereValid (newName) : newName;

    const juce::ScopedLock nameLock (programNameLock);
    programBank[(size_t) index].name = name;
}

//==============================================================================
void YimCore::getStateInformation (juce::MemoryBlock& destData)
{
    copyXmlToBinary (*createStateDocument(), destData);
}

std::unique_ptr<juce::XmlElement> YimCore::createStateDocument()
{
    auto root = std::make_unique<juce::XmlElement> ("yim");
    root->setAttribute ("curprogram", currentProgram.load (std::memory_order_relaxed));
    root->setAttribute ("version", 1);

    auto* programs = root->createNewChildElement ("programs");

    for (const auto& record : programBank)
        writeProgram (*programs, record);

    // Every record carries the map, but the document stores one: record 0's.
    auto* midiMap = root->createNewChildElement ("midimap");
    const auto& mapOwner = programBank.front();

    for (int controller = 0; controller < ProgramRecord::numControllers; ++controller)
    {
        const int parameter = mapOwner.getControllerEntry (controller);

        if (parameter != 0)
        {
            auto* entry = midiMap->createNewChildElement ("map");
            entry->setAttribute ("param", parameter);
            entry->setAttribute ("controllernumber", controller);
        }
    }

    return root;
}

std::unique_ptr<juce::XmlElement> YimCore::createProgramDocument (int index)
{
    auto root = std::make_unique<juce::XmlElement> ("yim");
    root->setAttribute ("version", 1);
    writeProgram (*root, programBank[(size_t) index]);
    return root;
}

void YimCore::writeProgram (juce::XmlElement& parent, const ProgramRecord& record)
{
    auto* program = parent.createNewChildElement ("program");

    {
        const juce::ScopedLock nameLock (programNameLock);
        program->setAttribute ("programname", record.name);
    }

    for (const auto& stored : storedParameters)
        setValueAttribute (*program, stored.attribute, record.getValue (stored.index));
}

void YimCore::getCurrentProgramStateInformation (juce::MemoryBlock& destData)
{
    copyXmlToBinary (*createProgramDocument (currentProgram.load (std::memory_order_relaxed)), destData);
}

void YimCore::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    const auto root = StateDocument::unwrap (data, sizeInBytes);

    if (root == nullptr || ! isProgramDocument (*root))
    {
        // A whole bank, as hosts have handed this call before.
        setStateInformation (data, sizeInBytes);
        return;
    }

    // One program: it replaces the current one, whose place in the bank,
    // the other programs and the controller map stay as they are.
    const int index = currentProgram.load (std::memory_order_relaxed);
    readProgram (*root->getFirstChildElement(), programBank[(size_t) index]);
    setCurrentProgram (index);
}

void YimCore::setStateInformation (const void* data, int sizeInBytes)
{
    // A refused block changes nothing, not even the current program: the
    // host and the editor must go on showing what sounds.
    const auto root = StateDocument::unwrap (data, sizeInBytes);

    if (root == nullptr || ! hasTag (*root, "yim"))
        return;

    // A document without "curprogram" selects program 1, as stored states
    // have always been read.  A stored index outside the bank selects and
    // applies program 0, so that the reported program and the sound agree.
    const int storedProgram = StateDocument::readInt (*root, "curprogram", 1);

    readPrograms (*root);
    readControllerMap (*root);

    setCurrentProgram (isProgramIndex (storedProgram) ? storedProgram : 0);
    noteChangeForEditor();
    sendChangeMessage();
}

void YimCore::readPrograms (const juce::XmlElement& root)
{
    // Only a first child named "programs" holds programs; other children
    // inside it are passed over without using up a record.
    const auto* programs = root.getFirstChildElement();

    if (programs == nullptr || ! hasTag (*programs, "programs"))
        return;

    size_t next = 0;

    for (const auto* child : programs->getChildIterator())
    {
        if (next == programBank.size())
            break;

        if (hasTag (*child, "program"))
            readProgram (*child, programBank[next++]);
    }
}

void YimCore::readProgram (const juce::XmlElement& element, ProgramRecord& record)
{
    {
        const juce::ScopedLock nameLock (programNameLock);
        record.name = element.getStringAttribute ("programname", "Not Saved");
    }

    // Parameter 0 and the controller map are not part of a stored program.
    for (const auto& stored : storedParameters)
        record.setValue (stored.index, (float) StateDocument::readDouble (element, stored.attribute, stored.valueWhenMissing));
}

void YimCore::readControllerMap (const juce::XmlElement& root)
{
    const juce::XmlElement* midiMap = nullptr;

    for (const auto* child : root.getChildIterator())
    {
        if (hasTag (*child, "midimap"))
        {
            midiMap = child;
            break;
        }
    }

    if (midiMap == nullptr)
        return;

    // The map is what the element holds, no more: an empty element clears it.
    for (auto& record : programBank)
        for (int controller = 0; controller < ProgramRecord::numControllers; ++controller)
            record.setControllerEntry (controller, 0);

    for (const auto* entry : midiMap->getChildIterator())
    {
        const int controller = StateDocument::readInt (*entry, "controllernumber", 0);

        if (controller < 1 || controller >= ProgramRecord::numControllers)
            continue;

        const int parameter = StateDocument::readInt (*entry, "param", 0);

        for (auto& record : programBank)
            record.setControllerEntry (controller, parameter);
    }
}

//==============================================================================
void YimCore::loadFactoryBank()
{
    // Through the same path as a state handed back by a host.
    const auto document = juce::parseXML (juce::String::fromUTF8 (FactoryBank::data(), (int) FactoryBank::size));

    if (document == nullptr)
        return;

    juce::MemoryBlock state;
    copyXmlToBinary (*document, state);
    setStateInformation (state.getData(), (int) state.getSize());
}

} // namespace lumbra
