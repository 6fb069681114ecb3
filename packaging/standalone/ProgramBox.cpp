#include "ProgramBox.h"

namespace lumbra::standalone
{

namespace
{
    // Entries are numbered from 1: a ComboBox keeps 0 for "nothing chosen".
    int entryFor (int programIndex)    { return programIndex + 1; }
    int programFor (int entry)         { return entry - 1; }

    juce::StringArray programNamesOf (juce::AudioProcessor& processor)
    {
        juce::StringArray names;

        for (int index = 0; index < processor.getNumPrograms(); ++index)
        {
            // A loaded state may hold an empty name; an entry needs a text.
            const auto name = processor.getProgramName (index);
            names.add (name.isNotEmpty() ? name : "Program " + juce::String (index + 1));
        }

        return names;
    }
} // namespace

ProgramBox::ProgramBox (ProcessorSource processorSource)
    : juce::ComboBox ("program"),
      currentProcessor (std::move (processorSource))
{
    setTitle ("Program");
    setTooltip ("Program");
    onChange = [this] { selectChosenProgram(); };
    followProcessor();
    startTimer (followIntervalMilliseconds);
}

ProgramBox::~ProgramBox()
{
    stopTimer();
}

void ProgramBox::followProcessor()
{
    auto* processor = currentProcessor();

    if (processor == nullptr)
    {
        clear (juce::dontSendNotification);
        shownNames.clear();
        followedProgram = noProgram;
        return;
    }

    const auto names = programNamesOf (*processor);
    const int current = processor->getCurrentProgram();

    if (names != shownNames)
    {
        clear (juce::dontSendNotification);

        for (int index = 0; index < names.size(); ++index)
            addItem (names[index], entryFor (index));

        shownNames = names;
        followedProgram = noProgram;
    }

    // Only a change of the processor's program moves the mark: a choice
    // the user just made is delivered asynchronously and must not be put
    // back before it reaches the processor.
    if (current != followedProgram)
        showProgram (current);
}

void ProgramBox::selectChosenProgram()
{
    auto* processor = currentProcessor();
    const int chosen = programFor (getSelectedId());

    if (processor == nullptr || chosen < 0 || chosen >= processor->getNumPrograms())
        return;

    processor->setCurrentProgram (chosen);
    showProgram (processor->getCurrentProgram());
}

void ProgramBox::showProgram (int programIndex)
{
    const bool isListed = programIndex >= 0 && programIndex < shownNames.size();
    setSelectedId (isListed ? entryFor (programIndex) : 0, juce::dontSendNotification);
    followedProgram = programIndex;
}

} // namespace lumbra::standalone
