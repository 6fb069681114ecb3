// The stand-alone window's program menu, headless: it lists the processor's
// programs with the current one marked, a choice selects the program as a
// host does, and it follows whatever else changes the processor's programs.

#include "ProgramBox.h"

#include <YimCore.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace juce
{
    // JUCE's Linux message queue; delivers one pending message.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace lumbra
{
namespace
{

using standalone::ProgramBox;

// Each test gets a fresh YimCore and a box that reaches it through a lambda. The box reads the
// current pointer, so replacing or resetting `processor` takes effect at the box's next
// followProcessor.
class ProgramBoxTest  : public ::testing::Test
{
protected:
    /** The program the box marks, or -1. */
    int markedProgram() const    { return box.getSelectedId() - 1; }

    static juce::MemoryBlock stateOf (YimCore& p)
    {
        juce::MemoryBlock state;
        p.getStateInformation (state);
        return state;
    }

    /** The processor's answer to an impulse: what it sounds like. */
    static juce::AudioBuffer<float> responseOf (YimCore& p)
    {
        // Sends a one-sample impulse on both channels of a 2048-sample block at 44.1 kHz. The
        // processed buffer is the processor's sound in that program.
        p.setRateAndBufferSizeDetails (44100.0, 2048);
        juce::AudioBuffer<float> buffer (2, 2048);
        buffer.clear();
        buffer.setSample (0, 0, 1.0f);
        buffer.setSample (1, 0, 1.0f);
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        return buffer;
    }

    // Exact, sample-by-sample equality over two channels. Both buffers come from responseOf, so
    // their sizes match.
    static bool sameSound (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (a.getSample (channel, i) != b.getSample (channel, i))
                    return false;

        return true;
    }

    // Declared first, so JUCE is set up before the box is built and torn down only after it is
    // destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<YimCore> processor = std::make_unique<YimCore>();
    ProgramBox box { [this] { return processor.get(); } };
};

TEST_F (ProgramBoxTest, ListsTheProgramsWithTheCurrentOneMarked)
{
    ASSERT_EQ (box.getNumItems(), 10);

    for (int index = 0; index < 10; ++index)
        EXPECT_EQ (box.getItemText (index), processor->getProgramName (index)) << index;

    EXPECT_EQ (box.getText(), "Gentle Plate");
    // Box IDs are the program index plus one, because ID 0 means nothing is selected. A fresh
    // processor starts on program 9, so the box holds ID 10.
    EXPECT_EQ (markedProgram(), 9);
}

TEST_F (ProgramBoxTest, AChoiceSelectsTheProgramAsAHostDoes)
{
    // ID 7 is program 6. A synchronous notification runs the box's handler before setSelectedId
    // returns.
    box.setSelectedId (7, juce::sendNotificationSync);   // "Bass Plate"

    YimCore selectedByAHost, leftAlone;
    // leftAlone stays on the starting program, so the third check shows that the choice really
    // changes the sound.
    selectedByAHost.setCurrentProgram (6);

    EXPECT_EQ (processor->getCurrentProgram(), 6);
    EXPECT_EQ (stateOf (*processor), stateOf (selectedByAHost));

    const auto heard = responseOf (*processor);
    EXPECT_TRUE (sameSound (heard, responseOf (selectedByAHost)));
    EXPECT_FALSE (sameSound (heard, responseOf (leftAlone)));
    EXPECT_EQ (markedProgram(), 6);
}

TEST_F (ProgramBoxTest, FollowsChangesMadeElsewhere)
{
    // marked is the program index both the box and the processor must end on. renamedIndex names
    // the entry whose text must equal entryText.
    struct Case
    {
        const char* what;
        std::function<void (std::unique_ptr<YimCore>&)> change;
        int marked;
        int renamedIndex;
        const char* entryText;
    };

    // Renaming a program leaves program 0 marked. An emptied name at index 1 shows as "Program 2".
    // A new processor starts again on program 9, with entry 5 showing its factory name.
    const Case cases[] = {
        { "a host selects a program", [] (auto& p) { p->setCurrentProgram (2); }, 2, 2, "High Plate" },
        { "a state is loaded",
          [] (auto& p)
          {
              YimCore saved;
              saved.setCurrentProgram (3);
              saved.changeProgramName (3, "Kept");
              const auto state = stateOf (saved);
              p->setStateInformation (state.getData(), (int) state.getSize());
          },
          3, 3, "Kept" },
        { "a program is renamed, which the processor announces to no one",
          [] (auto& p) { p->changeProgramName (4, "Mine"); }, 0, 4, "Mine" },
        { "a program loses its name", [] (auto& p) { p->changeProgramName (1, {}); }, 0, 1, "Program 2" },
        { "the window makes a new processor (its reset)",
          [] (auto& p)
          {
              p->setCurrentProgram (5);
              p = std::make_unique<YimCore>();
          },
          9, 5, "Air Plate" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from a new processor on program 0 with the box already following it, so
        // only the change under test differs.
        processor = std::make_unique<YimCore>();
        processor->setCurrentProgram (0);
        box.followProcessor();
        ASSERT_EQ (markedProgram(), 0);

        c.change (processor);
        box.followProcessor();

        EXPECT_EQ (markedProgram(), c.marked);
        EXPECT_EQ (box.getItemText (c.renamedIndex), c.entryText);
        EXPECT_EQ (box.getNumItems(), 10);
        // The processor must end on the marked program, which shows the box did not push its
        // previous choice back into the processor.
        EXPECT_EQ (processor->getCurrentProgram(), c.marked) << "the box only follows";
    }
}

TEST_F (ProgramBoxTest, KeepsAChoiceThatHasNotReachedTheProcessorYet)
{
    // The box's popup hands the choice on asynchronously, and the box may
    // look at the processor again before it arrives.
    box.setSelectedId (4, juce::sendNotificationAsync);
    box.followProcessor();

    // Delivers every pending message, including the box's queued choice, until the queue is empty.
    // ID 4 must then reach the processor as program 3, even though followProcessor ran first.
    while (juce::dispatchNextMessageOnSystemQueue (true)) {}

    EXPECT_EQ (processor->getCurrentProgram(), 3);
    EXPECT_EQ (markedProgram(), 3);
}

TEST_F (ProgramBoxTest, ShowsNothingWithoutAProcessor)
{
    // The lambda now returns null, and the box must empty its list.
    processor.reset();
    box.followProcessor();

    EXPECT_EQ (box.getNumItems(), 0);
    EXPECT_EQ (markedProgram(), -1);
    // Picking an ID on an empty list must reach no processor and must not crash.
    box.setSelectedId (3, juce::sendNotificationSync);   // nothing to select, nothing to break
}

} // namespace
} // namespace lumbra
