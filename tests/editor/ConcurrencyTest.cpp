#include "EditorTestSupport.h"

#include <atomic>
#include <thread>

namespace lumbra::test
{
namespace
{

juce::AudioBuffer<float> makeNoise (int numSamples)
{
    juce::Random random (7);
    juce::AudioBuffer<float> noise (2, numSamples);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < numSamples; ++i)
            noise.setSample (channel, i, (random.nextFloat() * 2.0f - 1.0f) * 0.5f);

    return noise;
}

// The editor's side of the threads: the meter reads and lowers the engine's
// peaks without a lock and the editor reads the parameters under the
// callback lock, while the audio thread processes.  Meant for the
// ThreadSanitizer build, which reports any unsynchronised access.
TEST (EditorThreads, MeterAndParameterTrafficRunBesideTheAudioThread)
{
    EditorSession session;
    auto& processor = *session.processor;
    auto& editor = *session.editor;
    processor.setRateAndBufferSizeDetails (44100.0, 64);

    const auto noise = makeNoise (64);
    std::atomic<bool> audioFinished { false };

    const auto processNoise = [&] (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        buffer.makeCopyOf (noise, true);
        processor.processBlock (buffer, midi);
    };

    std::thread audioThread ([&]
    {
        juce::AudioBuffer<float> buffer (2, 64);

        for (int block = 0; block < 2000; ++block)
            processNoise (buffer);

        audioFinished = true;
    });

    for (int round = 0; ! audioFinished || round < 300; ++round)
    {
        editor.levelMeter->timerCallback();
        editor.updateParametersFromFilter();

        if (round % 10 == 0)
            dragFader (*editor.roomSizeSlider, round % 20 == 0 ? 3 : -3);

        if (round % 25 == 0)
            clickAt (editor, editor.stereoInputButton->getBounds().getCentre());

        deliverChanges (session);
    }

    audioThread.join();

    // Whatever the interleaving, the controls' writes landed whole ...
    EXPECT_EQ (parameterOf (processor, 3), (float) editor.roomSizeSlider->getValue());
    EXPECT_EQ (parameterOf (processor, 8), editor.stereoInputButton->getToggleState() ? 1.0f : 0.0f);

    // ... and the meter still follows the sound.
    juce::AudioBuffer<float> buffer (2, 64);
    processNoise (buffer);
    editor.levelMeter->timerCallback();
    EXPECT_GT (processor.engine->meterLevels[0].load(), 0.0f);
    EXPECT_GT (processor.engine->meterLevels[1].load(), 0.0f);
}

} // namespace
} // namespace lumbra::test
