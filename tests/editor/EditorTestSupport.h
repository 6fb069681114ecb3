#pragma once

#include <YimComponent.h>
#include <YimCore.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace lumbra::test
{

//==============================================================================
/** A processor with an open editor, as a host holds them. */
struct EditorSession
{
    EditorSession();

    /** Opens a new editor for the processor, as a host does. */
    void openEditor();

    /** Closes the editor (the processor stays). */
    void closeEditor();

    std::unique_ptr<YimCore> processor;
    std::unique_ptr<YimComponent> editor;
};

/** A parameter value as the host sets it: through setParameter, without
    telling the host back. */
void setParameterAsHost (YimCore& processor, int index, float value);

/** A parameter value as the processor holds it. */
float parameterOf (YimCore& processor, int index);

/** Delivers the processor's pending change message and runs one tick of
    the open editor now, so that no test waits on the clock. */
void deliverChanges (EditorSession& session);

//==============================================================================
/** What a host hears from the processor, in order. */
struct HostEvent
{
    enum Kind { gestureBegin, valueChange, gestureEnd };

    Kind kind;
    int index;
    float value;   // valueChange only

    bool operator== (const HostEvent& other) const;
};

std::ostream& operator<< (std::ostream& out, const HostEvent& event);

HostEvent beginOf (int index);
HostEvent changeOf (int index, float value);
HostEvent endOf (int index);

/** Records the gestures and notified parameter writes the processor passes
    to its listeners (the way a plug-in client passes them to the host). */
class HostRecorder  : public juce::AudioProcessorListener
{
public:
    explicit HostRecorder (YimCore& processorToWatch);
    ~HostRecorder() override;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;

    std::vector<HostEvent> events;

private:
    YimCore& processor;
};

//==============================================================================
// Mouse input, delivered straight to the component that the framework's
// hit test finds, so that no window or display is needed.

juce::MouseEvent makeMouseEvent (juce::Component& target, juce::Point<float> position,
                                 juce::Point<float> downPosition, bool wasDragged,
                                 juce::ModifierKeys modifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));

/** A press and release at a point of the root component, delivered to the
    component that lies there.  Returns that component. */
juce::Component* clickAt (juce::Component& root, juce::Point<int> point);

/** A press at the middle of a fader, an optional vertical move (positive is
    up) and a release there. */
void dragFader (juce::Slider& fader, int pixelsUp);

/** One step of the mouse wheel over a fader. */
void turnWheel (juce::Slider& fader, float deltaY);

//==============================================================================
juce::Image snapshotOf (juce::Component& component);

/** Every pixel of `area` in `actual` equals the pixel of `expected` at the
    same offset from `expectedOrigin`. */
::testing::AssertionResult regionMatches (const juce::Image& actual, juce::Rectangle<int> area,
                                          const juce::Image& expected, juce::Point<int> expectedOrigin);

/** Every pixel of `area` is fully transparent. */
::testing::AssertionResult regionIsTransparent (const juce::Image& image, juce::Rectangle<int> area);

} // namespace lumbra::test
