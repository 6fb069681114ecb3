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
    parameters through JUCE's index-based parameter calls (0 unnamed and
    without effect, 1 "dry", 2 "wet", 3 "room size", 4 "pre delay", 5 "low
    shelf gain", 6 "high shelf gain", 7 "stereo", 8 "stereo input", 9
    "power"), maps their raw values onto the engine's inputs and posts a
    change message after every parameter write for the editor.

    The current program's record is the live parameter set: getParameter()
    reads it and setParameter() writes it.  The whole bank, the current
    program and a MIDI controller map are the state the host stores.

    Threads.  processBlock() runs on the audio thread.  setParameter(),
    setCurrentProgram() and setStateInformation() may run on any thread
    while blocks are processed; the engine inputs and the program values
    they write are relaxed atomics, and the audio thread reads nothing else
    that they write.  The program names and the controller map are only
    touched by the program-name and state calls, never by the audio thread.
*/
class YimCore  : public juce::AudioProcessor,
                 public juce::ChangeBroadcaster
{
public:
    static constexpr int numParameters = ProgramRecord::numValues;
    static constexpr int numPrograms = 10;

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

    juce::int32 getAAXPluginIDForMainBusConfig (const juce::AudioChannelSet& mainInputLayout,
                                                const juce::AudioChannelSet& mainOutputLayout,
                                                bool idForAudioSuite) const override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // The processor offers its parameters through JUCE's index-based calls,
    // which JUCE marks deprecated in favour of parameter objects.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

    int getNumParameters() override;
    const juce::String getParameterName (int index) override;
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

    void followHostSampleRate();
    /** Makes the program current and its values the live ones (engine
        inputs and change message), without reporting them to a host. */
    void applyProgram (int index);
    void feedEngine (juce::AudioBuffer<float>& buffer, int numInputs, int numSamples) noexcept;
    static void clearSurplusOutputs (juce::AudioBuffer<float>& buffer, int firstChannel, int endChannel, int numSamples) noexcept;

    void loadFactoryBank();
    std::unique_ptr<juce::XmlElement> createStateDocument();
    void readPrograms (const juce::XmlElement& root);
    void readProgram (const juce::XmlElement& element, ProgramRecord& record);
    void readControllerMap (const juce::XmlElement& root);

    /** The host rate the last rebuild followed (audio thread only).  Kept
        as the double the host gave, so that a rate a float cannot hold
        exactly, or a NaN, rebuilds the engine once and not on every block. */
    double hostRateFollowed = 0.0;

    /** Guards the program names between the name and state calls, which
        hosts may make on different threads.  The audio thread never takes
        it: the block loop re-applies programs from their atomic values only. */
    juce::CriticalSection programNameLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (YimCore)
};

} // namespace lumbra

/** Makes a new processor, owned by the caller (the plug-in format layer). */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();
