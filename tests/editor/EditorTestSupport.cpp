/*
 * Helpers for the editor tests. A global test environment points XDG_CONFIG_HOME at a temporary
 * folder before any test runs. EditorSession owns a processor and its editor, and deliverChanges
 * flushes the processor's pending messages and then ticks the editor's timer by hand. HostRecorder
 * listens to the processor and keeps each gesture and parameter notification as a HostEvent. The
 * remaining helpers build mouse events and call the component handlers directly, and compare
 * snapshots pixel by pixel, returning gtest AssertionResults that name the first differing pixel.
 */
#include "EditorTestSupport.h"
#include "../support/TemporaryFolder.h"

#include <cstdlib>

namespace lumbra::test
{

namespace
{
    // Formats a colour as lowercase ARGB hex with alpha included, for failure messages.
    juce::String describe (juce::Colour colour)
    {
        return "0x" + colour.toDisplayString (true).toLowerCase();
    }
} // namespace

//==============================================================================
namespace
{
    /** Keeps the editor tests away from the user's own preferences: every
        editor in this process reads and writes them in a folder of its own. */
    class PreferencesFolder  : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            folder = test::makeTemporaryFolder ("lumbra-editor-config");
            // ASSERT_TRUE returns from SetUp on failure, so the environment variable is only set
            // when the folder exists; the overwrite flag 1 replaces any value already set.
            ASSERT_TRUE (folder.isDirectory()) << "no temporary folder could be made";
            ::setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
        }

        void TearDown() override
        {
            // Runs once after all tests; the folder and everything the editors wrote into it are
            // removed.
            folder.deleteRecursively();
        }

    private:
        juce::File folder;
    };

    // Registered during static initialisation, so gtest owns the environment and runs its SetUp
    // before the first test.
    [[maybe_unused]] auto* const preferencesFolder = ::testing::AddGlobalTestEnvironment (new PreferencesFolder());
} // namespace

// The processor is declared before the editor, so the editor is destroyed first and never outlives
// the processor it points to.
EditorSession::EditorSession()
    : processor (std::make_unique<YimCore>())
{
    openEditor();
}

void EditorSession::openEditor()
{
    // Calling this again builds the new editor before the old one is released, so two editors
    // briefly exist.
    editor = std::make_unique<YimComponent> (processor.get());

    // A host shows the editor in its own window; hit tests and button
    // presses need it visible.
    editor->setVisible (true);
}

void EditorSession::closeEditor()
{
    // Leaves editor null; deliverChanges checks for that and skips the tick.
    editor.reset();
}

// The host-style setParameter and getParameter calls are deprecated, so their warnings are
// silenced for these two functions only.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

void setParameterAsHost (YimCore& processor, int index, float value)
{
    processor.setParameter (index, value);
}

float parameterOf (YimCore& processor, int index)
{
    return processor.getParameter (index);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

void deliverChanges (EditorSession& session)
{
    // The processor's messages go first, then one editor timer tick; with the editor closed, only
    // the first step runs.
    session.processor->dispatchPendingMessages();

    if (session.editor != nullptr)
        session.editor->timerCallback();
}

//==============================================================================
bool HostEvent::operator== (const HostEvent& other) const
{
    // The value counts only for valueChange, so beginOf(3) equals a gestureBegin for index 3
    // carrying any value; values compare exactly as floats.
    return kind == other.kind && index == other.index
        && (kind != valueChange || value == other.value);
}

std::ostream& operator<< (std::ostream& out, const HostEvent& event)
{
    switch (event.kind)
    {
        case HostEvent::gestureBegin:  return out << "begin(" << event.index << ")";
        case HostEvent::gestureEnd:    return out << "end(" << event.index << ")";
        case HostEvent::valueChange:   break;
    }

    // Nine decimal places make values that differ in their low digits print differently in gtest
    // failure output.
    return out << "change(" << event.index << ", " << juce::String (event.value, 9) << ")";
}

// Gesture events carry 0.0f, which operator== ignores.
HostEvent beginOf (int index)                 { return { HostEvent::gestureBegin, index, 0.0f }; }
HostEvent changeOf (int index, float value)   { return { HostEvent::valueChange, index, value }; }
HostEvent endOf (int index)                   { return { HostEvent::gestureEnd, index, 0.0f }; }

HostRecorder::HostRecorder (YimCore& processorToWatch)
    : processor (processorToWatch)
{
    // The recorder holds a reference and unregisters in its destructor, so it must be destroyed
    // before the processor.
    processor.addListener (this);
}

HostRecorder::~HostRecorder()
{
    processor.removeListener (this);
}

void HostRecorder::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value)
{
    // Events are appended in the order the processor notifies listeners.
    events.push_back (changeOf (index, value));
}

void HostRecorder::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    events.push_back (beginOf (index));
}

void HostRecorder::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    events.push_back (endOf (index));
}

//==============================================================================
juce::MouseEvent makeMouseEvent (juce::Component& target, juce::Point<float> position,
                                 juce::Point<float> downPosition, bool wasDragged, juce::ModifierKeys modifiers)
{
    const auto now = juce::Time::getCurrentTime();

    // Event and press share the same time and a click count of 1; both originator and event
    // component are the target, so positions are in the target's own coordinates.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                             position,
                             modifiers,
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY,
                             &target, &target, now, downPosition, now, 1, wasDragged);
}

juce::Component* clickAt (juce::Component& root, juce::Point<int> point)
{
    // Returns null when the point hits nothing, and then no event is sent.
    auto* target = root.getComponentAt (point);

    if (target == nullptr)
        return nullptr;

    const auto local = target->getLocalPoint (&root, point).toFloat();
    // The press may delete the target, for example a button that closes the editor; the release is
    // then skipped.
    const juce::Component::SafePointer<juce::Component> watched (target);

    target->mouseDown (makeMouseEvent (*target, local, local, false));

    if (watched != nullptr)
        target->mouseUp (makeMouseEvent (*target, local, local, false));

    return target;
}

void dragFader (juce::Slider& fader, int pixelsUp)
{
    const juce::Point<float> start ((float) fader.getWidth() / 2.0f, (float) fader.getHeight() / 2.0f);
    // Screen y grows downwards, so up is negative: on a 100-pixel-high fader with pixelsUp 20, the
    // press is at y 50 and the release at y 30.
    const auto end = start.translated (0.0f, (float) -pixelsUp);

    fader.mouseDown (makeMouseEvent (fader, start, start, false));

    // With zero pixels there is no drag and the release reports wasDragged false, a plain click.
    if (pixelsUp != 0)
        fader.mouseDrag (makeMouseEvent (fader, end, start, true));

    fader.mouseUp (makeMouseEvent (fader, end, start, pixelsUp != 0));
}

void turnWheel (juce::Slider& fader, float deltaY)
{
    const auto centre = fader.getLocalBounds().getCentre().toFloat();

    // A wheel event carries no pressed button.
    fader.mouseWheelMove (makeMouseEvent (fader, centre, centre, false, juce::ModifierKeys()),
                          juce::MouseWheelDetails { 0.0f, deltaY, false, false, false });
}

//==============================================================================
juce::Image snapshotOf (juce::Component& component)
{
    // Clipped to the component at scale 1, so image pixels map one to one onto component
    // coordinates.
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

::testing::AssertionResult regionMatches (const juce::Image& actual, juce::Rectangle<int> area,
                                          const juce::Image& expected, juce::Point<int> expectedOrigin)
{
    // Both rectangles are checked first so getPixelAt never reads outside an image.
    if (! actual.getBounds().contains (area)
        || ! expected.getBounds().contains (area.withPosition (expectedOrigin)))
        return ::testing::AssertionFailure() << "area outside an image";

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto a = actual.getPixelAt (x, y);
            // For area (10, 10, 4, 4) and origin (0, 0), actual pixel (12, 11) is compared with
            // expected pixel (2, 1).
            const auto e = expected.getPixelAt (x - area.getX() + expectedOrigin.x, y - area.getY() + expectedOrigin.y);

            // Exact ARGB comparison; only the first differing pixel is reported.
            if (a.getARGB() != e.getARGB())
                return ::testing::AssertionFailure() << "pixel " << x << ", " << y << " is " << describe (a)
                                                     << ", expected " << describe (e);
        }
    }

    return ::testing::AssertionSuccess();
}

::testing::AssertionResult regionIsTransparent (const juce::Image& image, juce::Rectangle<int> area)
{
    // Only alpha is checked, so any colour channels are accepted; the area is not checked against
    // the image bounds.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return ::testing::AssertionFailure() << "pixel " << x << ", " << y << " is "
                                                     << describe (image.getPixelAt (x, y));

    return ::testing::AssertionSuccess();
}

} // namespace lumbra::test
