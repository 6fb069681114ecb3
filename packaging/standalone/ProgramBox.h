#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace lumbra::standalone
{

/** The program menu of the stand-alone window: a box showing the current
    program's name that drops down the processor's programs, the current one
    ticked.  Choosing one selects it as a host does, through the processor's
    setCurrentProgram on the message thread; the editor follows on its own.

    The box follows the processor rather than the other way round: a few
    times a second it takes the processor's program names and current
    program, so that it also shows changes made elsewhere (a loaded state,
    a reset, a renamed program, which the processor announces to no one).
    Asking is what makes that safe: the window may replace its processor
    (its "Reset to default state" makes a new one), so the box keeps no
    link to one but asks for the current one each time.

    Threads: message thread only. */
class ProgramBox  : public juce::ComboBox,
                    private juce::Timer
{
public:
    /** Gives the processor the window runs now, or none. */
    using ProcessorSource = std::function<juce::AudioProcessor*()>;

    explicit ProgramBox (ProcessorSource processorSource);
    ~ProgramBox() override;

    /** Takes the processor's program names and current program into the
        box, without selecting anything in the processor. */
    void followProcessor();

    static constexpr int followIntervalMilliseconds = 100;

private:
    void timerCallback() override    { followProcessor(); }

    /** The user picked an entry: the processor selects that program. */
    void selectChosenProgram();

    /** Marks the processor's program, or nothing for an index that is not
        listed. */
    void showProgram (int programIndex);

    static constexpr int noProgram = -1;

    ProcessorSource currentProcessor;
    juce::StringArray shownNames;
    int followedProgram = noProgram;   // the processor's program when last followed

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramBox)
};

} // namespace lumbra::standalone
