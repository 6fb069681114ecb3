#pragma once

#include "ProgramRecord.h"

#include <ReverbEngine.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

namespace lumbra
{

/** The plug-in's audio processor: one per inserted effect.

    It owns the reverb engine and a bank of ten programs, presents ten
    parameters through JUCE's index-based parameter calls (0 without effect,
    unnamed in VST2 and "unused" in VST3 and LV2, 1 "dry", 2 "wet", 3 "room size", 4 "pre delay", 5 "low
    shelf gain", 6 "high shelf gain", 7 "stereo", 8 "stereo input", 9
    "power") and maps their raw values onto the engine's inputs
    (ParameterMapping).  Every change of a value, the program or the state
    raises a flag that the editor polls at each tick (takeChangeForEditor);
    program and state changes also post a change message.

    The current program's record is the live parameter set: getParameter()
    reads it and setParameter() writes it.  The whole bank, the current
    program and a MIDI controller map are the state the host stores.

    Threads.  processBlock() runs on the audio thread.  setParameter(),
    setCurrentProgram() and setStateInformation() may run on any thread
    while blocks are processed; the engine inputs and the program values
    they write are relaxed atomics, and the audio thread reads nothing else
    that they write.  The program names and the controller map are only
    touched by the program-name and state calls, never by the audio thread.
    Hosts automate on the audio thread, so setParameter() never allocates,
    locks or makes a system call: it posts no message, it only raises the
    editor's flag.  The engine is rebuilt for a new rate in prepareToPlay();
    the block loop rebuilds only for a host that changes the rate without
    preparing, and then feeds the engine the current program's values
    without writing any record.
*/
class YimCore  : public juce::AudioProcessor,
                 public juce::ChangeBroadcaster
{
public:
    static constexpr int numParameters = ProgramRecord::numValues;
    static constexpr int numPrograms = 10;

    /** Parameter 0: kept in every program, without effect on the sound. */
    static constexpr int unusedParameterIndex = 0;
    static constexpr const char* unusedParameterName = "unused";

    YimCore();
    ~YimCore() override;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    //==============================================================================
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** The current program alone: a "yim" document holding one "program"
        element, written like the bank's program elements. */
    void getCurrentProgramStateInformation (juce::MemoryBlock& destData) override;

    /** Loads a document from getCurrentProgramStateInformation() into the
        current program (name and values) and applies it.  Anything else,
        a whole bank included, is read as setStateInformation() reads it. */
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override;

    juce::int32 getAAXPluginIDForMainBusConfig (const juce::AudioChannelSet& mainInputLayout,
                                                const juce::AudioChannelSet& mainOutputLayout,
                                                bool idForAudioSuite) const override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // The processor offers its parameters through JUCE's index-based calls,
    // which JUCE marks deprecated in favour of parameter objects.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

    int getNumParameters() override;
    /** The names in the list above; parameter 0 is "unused" in the formats
        whose hosts list every parameter by name (VST3, LV2). */
    const juce::String getParameterName (int index) override;
    /** True, except for parameter 0 in VST3 and LV2. */
    bool isParameterAutomatable (int index) const override;
    juce::String getParameterID (int index) override;
    float getParameter (int index) override;
    const juce::String getParameterText (int index) override;
    float getParameterDefaultValue (int index) override;
    void setParameter (int index, float value) override;

    const juce::String getInputChannelName (int channelIndex) const override;
    const juce::String getOutputChannelName (int channelIndex) const override;
    bool isInputChannelStereoPair (int index) const override;
    bool isOutputChannelStereoPair (int index) const override;
    bool silenceInProducesSilenceOut() const override;

    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    //==============================================================================
    /** True once after any change of a parameter value, the current program
        or the state since the last call, which clears it.  The editor asks
        at every tick; free of locks and allocation on both sides. */
    bool takeChangeForEditor() noexcept;

    //==============================================================================
    /** The reverb engine; public so that the level meter can read its peaks. */
    std::unique_ptr<ReverbEngine> engine;

    /** The rate, in Hz, the engine was last initialised with. */
    float engineSampleRate = 0.0f;

    std::array<ProgramRecord, numPrograms> programBank;

    /** Always a valid index into programBank. */
    std::atomic<int> currentProgram { 0 };

private:
    static bool isParameterIndex (int index) noexcept;
    static bool isProgramIndex (int index) noexcept;

    ProgramRecord& currentRecord() noexcept;
    void applyToEngine (int index, float value) noexcept;
    /** Sets every engine input from the record's values; writes nothing
        into any record. */
    void applyToEngine (const ProgramRecord& record) noexcept;
    void noteChangeForEditor() noexcept;
    bool namesUnusedParameter() const noexcept;
    /** Tells VST3 and LV2 hosts the values of a program just selected. */
    void reportProgramValuesToHost (const ProgramRecord& record);

    void followHostSampleRate() noexcept;
    /** Builds the engine for a host rate and feeds it the current program.
        An allocation failure keeps the running engine (and its rate) and is
        remembered, so that the next prepareToPlay() tries again. */
    void rebuildEngineFor (double hostRate) noexcept;
    void feedEngine (juce::AudioBuffer<float>& buffer, int numInputs, int numSamples) noexcept;
    static void clearSurplusOutputs (juce::AudioBuffer<float>& buffer, int firstChannel, int endChannel, int numSamples) noexcept;

    void loadFactoryBank();
    std::unique_ptr<juce::XmlElement> createStateDocument();
    std::unique_ptr<juce::XmlElement> createProgramDocument (int index);
    void writeProgram (juce::XmlElement& parent, const ProgramRecord& record);
    void readPrograms (const juce::XmlElement& root);
    void readProgram (const juce::XmlElement& element, ProgramRecord& record);
    void readControllerMap (const juce::XmlElement& root);

    /** The host rate the last rebuild followed (audio thread only).  Kept
        as the double the host gave, so that a rate a float cannot hold
        exactly, or a NaN, rebuilds the engine once and not on every block. */
    double hostRateFollowed = 0.0;

    /** Set when the last rebuild ran out of memory (audio thread, or
        prepareToPlay under the callback lock). */
    bool engineRebuildFailed = false;

    std::atomic<bool> changedForEditor { false };

    /** Guards the program names between the name and state calls, which
        hosts may make on different threads.  The audio thread never takes
        it: the block loop re-applies programs from their atomic values only. */
    juce::CriticalSection programNameLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (YimCore)
};

} // namespace lumbra

/** Makes a new processor, owned by the caller (the plug-in format layer). */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();
