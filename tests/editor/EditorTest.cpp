/*
 * Tests the editor YimComponent placed over a processor in an EditorSession. They cover its
 * layout, painting, the setup of faders, lamps and labels, and the flow of values both ways. A
 * host's writes go in through setParameterAsHost and reach the controls when deliverChanges runs
 * or the editor's timer ticks. Writes from the controls are recorded by HostRecorder as begin,
 * change and end events for one parameter. One rule recurs: when only the host or a program change
 * moved something, the editor follows without writing, so host.events stays empty. The read-out
 * tests check infoLabel, which shows the last used fader's parameter as the engine gets it.
 */
#include "EditorTestSupport.h"

#include <EmbeddedResources.h>

#include <limits>
#include <thread>

namespace lumbra::test
{
namespace
{

using ChildOf = juce::Component* (*) (YimComponent&);
using FaderOf = ImageSlider* (*) (YimComponent&);
using LampOf = ImageToggleButton* (*) (YimComponent&);

// juce::Image equality compares the shared pixel data, so the == checks below pass only if the
// editor took its images from the same cache entries.
juce::Image imageFromCache (const unsigned char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

//==============================================================================
struct ChildCase
{
    ChildOf child;
    const char* name;
    juce::Rectangle<int> bounds;
    int parameterIndex;   // 0: the child carries none
};

// The case order is the order the editor adds its children. The about screen comes last and is
// therefore topmost, which is why it can take presses over the faders in the about screen tests.
TEST (Editor, AddsItsChildrenInOrderWithTheirPlacesNamesAndParameters)
{
    // Each fader is named by its parameter number. Both lamps share one name, and the text labels,
    // link, meter and about screen carry no "index" property.
    const ChildCase cases[] {
        { [] (YimComponent& e) -> juce::Component* { return e.lowShelfSlider.get(); },    "5", { 21, 39, 70, 237 }, 5 },
        { [] (YimComponent& e) -> juce::Component* { return e.highShelfSlider.get(); },   "6", { 84, 39, 70, 237 }, 6 },
        { [] (YimComponent& e) -> juce::Component* { return e.roomSizeSlider.get(); },    "3", { 145, 39, 70, 237 }, 3 },
        { [] (YimComponent& e) -> juce::Component* { return e.stereoWidthSlider.get(); }, "7", { 208, 39, 70, 237 }, 7 },
        { [] (YimComponent& e) -> juce::Component* { return e.preDelaySlider.get(); },    "4", { 271, 39, 70, 237 }, 4 },
        { [] (YimComponent& e) -> juce::Component* { return e.drySlider.get(); },         "1", { 358, 39, 70, 237 }, 1 },
        { [] (YimComponent& e) -> juce::Component* { return e.wetSlider.get(); },         "2", { 421, 39, 70, 237 }, 2 },
        { [] (YimComponent& e) -> juce::Component* { return e.stereoInputButton.get(); }, "Toggle Button", { 455, 2, 34, 19 }, 8 },
        { [] (YimComponent& e) -> juce::Component* { return e.powerButton.get(); },       "Toggle Button", { 540, 2, 34, 19 }, 9 },
        { [] (YimComponent& e) -> juce::Component* { return e.versionLabel.get(); },      "Version Info", { 20, 3, 100, 20 }, 0 },
        { [] (YimComponent& e) -> juce::Component* { return e.infoLabel.get(); },         "Info text", { 100, 3, 100, 20 }, 0 },
        { [] (YimComponent& e) -> juce::Component* { return e.supportLink.get(); },       "Support YIM", { 334, 322, 100, 20 }, 0 },
        { [] (YimComponent& e) -> juce::Component* { return e.levelMeter.get(); },        "YimMeter", { 500, 30, 77, 254 }, 0 },
        { [] (YimComponent& e) -> juce::Component* { return e.aboutScreen.get(); },       "asdf", { 0, 311, 329, 51 }, 0 },
    };

    EditorSession session;
    auto& editor = *session.editor;

    // A fixed, unresizable size; the background test paints exactly this area.
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 588, 363));
    EXPECT_FALSE (editor.isResizable());
    ASSERT_EQ (editor.getNumChildComponents(), (int) std::size (cases));

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        const auto& c = cases[i];
        auto* child = c.child (editor);
        SCOPED_TRACE (c.name);

        EXPECT_EQ (editor.getChildComponent (i), child);
        EXPECT_TRUE (child->isVisible());
        EXPECT_EQ (child->getName(), c.name);
        EXPECT_EQ (child->getBounds(), c.bounds);

        const auto& properties = child->getProperties();

        if (c.parameterIndex == 0)
        {
            EXPECT_FALSE (properties.contains ("index"));
        }
        else
        {
            // The property must hold an int; a double or string holding the same number fails this
            // check.
            EXPECT_TRUE (properties["index"].isInt());
            EXPECT_EQ ((int) properties["index"], c.parameterIndex);
        }
    }
}

// Every pixel of an image the editor's size must equal the background, so paint draws it whole at
// the origin with nothing over it.
TEST (Editor, PaintsTheBackgroundWhole)
{
    EditorSession session;
    juce::Image picture (juce::Image::ARGB, 588, 363, true);
    {
        juce::Graphics g (picture);
        session.editor->paint (g);
    }

    const auto background = imageFromCache (resource_YimComponent_bmp00128_png, resource_YimComponent_bmp00128_pngSize);
    EXPECT_TRUE (regionMatches (picture, picture.getBounds(), background, { 0, 0 }));
}

TEST (Editor, ConfiguresFadersLampsAndMeter)
{
    EditorSession session;
    auto& editor = *session.editor;

    const auto greyCap = imageFromCache (resource_YimComponent_bmp00129_png, resource_YimComponent_bmp00129_pngSize);
    const auto redCap = imageFromCache (resource_YimComponent_bmp00130_png, resource_YimComponent_bmp00130_pngSize);
    const auto lampStrip = imageFromCache (resource_YimComponent_bmp00132_png, resource_YimComponent_bmp00132_pngSize);

    const std::pair<ImageSlider*, juce::Image> faders[] {
        { editor.lowShelfSlider.get(), greyCap }, { editor.highShelfSlider.get(), greyCap },
        { editor.roomSizeSlider.get(), greyCap }, { editor.stereoWidthSlider.get(), greyCap },
        { editor.preDelaySlider.get(), greyCap }, { editor.drySlider.get(), redCap },
        { editor.wetSlider.get(), redCap },
    };

    for (const auto& [fader, cap] : faders)
    {
        SCOPED_TRACE (fader->getName());
        EXPECT_TRUE (fader->capImage == cap);
        // 186 pixels of cap travel along the slot.
        EXPECT_EQ (fader->travel, 186);
        EXPECT_EQ (fader->getMinimum(), 0.0);
        EXPECT_EQ (fader->getMaximum(), 1.0);
        // This is float 0.001 widened to double, so the interval must be set from a float.
        EXPECT_EQ (fader->getInterval(), 0.0010000000474974513);
        EXPECT_FALSE (fader->getSliderSnapsToMousePosition());
        // 250 pixels of drag cover the whole 0 to 1 range; the drag tests' pixel counts rest on
        // it.
        EXPECT_EQ (fader->getMouseDragSensitivity(), 250);
        EXPECT_FALSE (fader->isDoubleClickReturnEnabled());
        EXPECT_FALSE (fader->getVelocityBasedMode());
        EXPECT_TRUE (fader->isScrollWheelEnabled());
    }

    for (auto* lamp : { editor.stereoInputButton.get(), editor.powerButton.get() })
    {
        EXPECT_TRUE (lamp->stripImage == lampStrip);
        EXPECT_FALSE (lamp->momentary);
        EXPECT_TRUE (lamp->getClickingTogglesState());
        EXPECT_FALSE (lamp->getWantsKeyboardFocus());
    }

    // The meter polls every 30 ms on its own timer, beside the editor's timer.
    EXPECT_TRUE (editor.levelMeter->isTimerRunning());
    EXPECT_EQ (editor.levelMeter->getTimerInterval(), 30);
    EXPECT_EQ (editor.levelMeter->ownerFilter, session.processor.get());
    EXPECT_FALSE (editor.aboutScreen->getToggleState());
}

TEST (Editor, LettersTheLabelsAndTheLinkInTheEmbeddedTypeface)
{
    EditorSession session;
    auto& editor = *session.editor;
    ASSERT_NE (editor.customTypeface, nullptr);
    EXPECT_EQ (editor.customTypeface->getName(), "Electronic Highway Sign");

    // Both labels share one font setup and the light grey text colour the link also uses.
    for (auto* label : { editor.versionLabel.get(), editor.infoLabel.get() })
    {
        SCOPED_TRACE (label->getName());
        const auto font = label->getFont();
        EXPECT_EQ (font.getTypefacePtr(), editor.customTypeface);
        EXPECT_EQ (font.getHeight(), 13.0f);
        EXPECT_EQ (font.getHorizontalScale(), 0.7f);
        EXPECT_EQ (font.getExtraKerningFactor(), 0.0f);
        EXPECT_EQ (font.getStyleFlags(), juce::Font::plain);
        EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xffc8c8c8));
    }

    EXPECT_EQ (editor.versionLabel->getText(), "V 2.3.0");

    auto& link = *editor.supportLink;
    EXPECT_EQ (link.getButtonText(), "Support YIM");
    EXPECT_EQ (link.getURL().toString (false), "https://yim-wemora.example/lumbra");
    EXPECT_EQ (link.getTooltip(), "https://yim-wemora.example/lumbra");
    EXPECT_EQ (link.findColour (juce::HyperlinkButton::textColourId), juce::Colour (0xffc8c8c8));
    EXPECT_EQ (link.getJustificationType().getFlags(), juce::Justification::centredLeft);
    EXPECT_EQ (link.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_FALSE (link.getWantsKeyboardFocus());
}

//==============================================================================
TEST (Editor, OpensShowingTheProcessorsValuesWithoutWritingAny)
{
    EditorSession session;
    auto& processor = *session.processor;
    // The editor is closed first, so the values below arrive while none exists and opening must
    // read them.
    session.closeEditor();

    // Indexed by parameter number; values[0] is unused because the loop starts at 1.
    const float values[] { 0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.55f, 0.66f, 0.77f, 0.3f, 0.0f };

    for (int index = 1; index <= 9; ++index)
        setParameterAsHost (processor, index, values[index]);

    // Flushes the changes posted by those writes before recording starts.
    deliverChanges (session);
    HostRecorder host (processor);
    session.openEditor();
    auto& editor = *session.editor;

    const std::pair<ImageSlider*, int> faders[] {
        { editor.drySlider.get(), 1 }, { editor.wetSlider.get(), 2 }, { editor.roomSizeSlider.get(), 3 },
        { editor.preDelaySlider.get(), 4 }, { editor.lowShelfSlider.get(), 5 },
        { editor.highShelfSlider.get(), 6 }, { editor.stereoWidthSlider.get(), 7 },
    };

    for (const auto& [fader, index] : faders)
        EXPECT_NEAR (fader->getValue(), values[index], 1.0e-6) << "parameter " << index;

    EXPECT_TRUE (editor.stereoInputButton->getToggleState());   // 0.3 lights the lamp ...
    EXPECT_FALSE (editor.powerButton->getToggleState());
    EXPECT_EQ (parameterOf (processor, 8), 0.3f);                // ... and stays 0.3
    // Opening sets every control from the processor without a single gesture.
    EXPECT_TRUE (host.events.empty());

    EXPECT_EQ (editor.infoLabel->getText(), "");
    EXPECT_EQ (editor.versionLabel->getText(), "V 2.3.0");
}

struct ReadoutCase
{
    FaderOf fader;
    int index;
    float startValue;
    int pixelsUp;   // 250 pixels are the whole range
    double endValue;
    const char* text;
};

TEST (Editor, FaderDragShowsTheValueTheEngineGets)
{
    const auto preDelay = [] (YimComponent& e) { return e.preDelaySlider.get(); };
    const auto dry = [] (YimComponent& e) { return e.drySlider.get(); };
    const auto wet = [] (YimComponent& e) { return e.wetSlider.get(); };

    // Start value plus pixelsUp / 250, clamped to 0..1. For example, pre delay 0.2 + 300 / 250 =
    // 1.4 clamps to 1 ("1000 ms"), and 0.2 - 1.2 clamps to 0. Wet 0.3 + 50 / 250 = 0.5, and stereo
    // 0.5 - 1 / 250 = 0.496.
    const ReadoutCase cases[] {
        // logScaled (v) * 1000, truncated
        { preDelay, 4, 0.2f, 300, 1.0, "1000 ms" },
        { preDelay, 4, 0.2f, -300, 0.0, "0 ms" },
        { preDelay, 4, 0.0f, 125, 0.5, "182 ms" },     // (sqrt 20 - 1) / 19 = 0.18274
        // 5 log10 (logScaled (2v)), -18 for no gain
        { dry, 1, 0.3f, -300, 0.0, "-18.0000 dB" },
        { dry, 1, 0.0f, 125, 0.5, "0.0000 dB" },       // gain 1
        { wet, 2, 0.3f, 300, 1.0, "6.6111 dB" },       // gain 21
        { wet, 2, 0.3f, 50, 0.5, "0.0000 dB" },
        // the value, four decimals
        { [] (YimComponent& e) { return e.roomSizeSlider.get(); }, 3, 0.0f, 125, 0.5, "0.5000" },
        { [] (YimComponent& e) { return e.lowShelfSlider.get(); }, 5, 0.0f, 50, 0.2, "0.2000" },
        { [] (YimComponent& e) { return e.highShelfSlider.get(); }, 6, 1.0f, -50, 0.8, "0.8000" },
        { [] (YimComponent& e) { return e.stereoWidthSlider.get(); }, 7, 0.5f, -1, 0.496, "0.4960" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("parameter ") + juce::String (c.index) + " to " + c.text);

        EditorSession session;
        auto& processor = *session.processor;
        setParameterAsHost (processor, c.index, c.startValue);
        deliverChanges (session);
        auto& fader = *c.fader (*session.editor);

        // The drag ends with the fader's value written to the processor as a float, and the
        // read-out updated for that parameter.
        dragFader (fader, c.pixelsUp);

        EXPECT_NEAR (fader.getValue(), c.endValue, 1.0e-6);
        EXPECT_EQ (parameterOf (processor, c.index), (float) fader.getValue());
        EXPECT_EQ (session.editor->infoLabel->getText(), c.text);
    }
}

TEST (Editor, FaderMovesReachTheHostInsideOneGesture)
{
    const std::pair<FaderOf, int> faders[] {
        { [] (YimComponent& e) { return e.lowShelfSlider.get(); }, 5 },
        { [] (YimComponent& e) { return e.highShelfSlider.get(); }, 6 },
        { [] (YimComponent& e) { return e.roomSizeSlider.get(); }, 3 },
        { [] (YimComponent& e) { return e.stereoWidthSlider.get(); }, 7 },
        { [] (YimComponent& e) { return e.preDelaySlider.get(); }, 4 },
        { [] (YimComponent& e) { return e.drySlider.get(); }, 1 },
        { [] (YimComponent& e) { return e.wetSlider.get(); }, 2 },
    };

    for (const auto& [faderOf, index] : faders)
    {
        SCOPED_TRACE ("parameter " + juce::String (index));

        EditorSession session;
        auto& processor = *session.processor;
        setParameterAsHost (processor, index, 0.2f);
        deliverChanges (session);
        auto& fader = *faderOf (*session.editor);
        HostRecorder host (processor);

        // A press and release without movement frames no write.
        dragFader (fader, 0);
        // Press and release frame an empty gesture: begin and end with no change between.
        EXPECT_EQ (host.events, (std::vector<HostEvent> { beginOf (index), endOf (index) }));

        host.events.clear();
        dragFader (fader, 50);
        // 0.2 + 50 / 250 = 0.4; the single change event carries the final value.
        EXPECT_NEAR (fader.getValue(), 0.4, 1.0e-6);
        EXPECT_EQ (host.events, (std::vector<HostEvent> { beginOf (index), changeOf (index, (float) fader.getValue()), endOf (index) }));

        // A wheel step is framed the same way.
        host.events.clear();
        turnWheel (fader, 0.1f);
        // Wheel 0.1 times 0.15 adds 0.015: 0.4 becomes 0.415.
        EXPECT_NEAR (fader.getValue(), 0.415, 1.0e-6);   // 0.15 of the range per unit of wheel
        EXPECT_EQ (host.events, (std::vector<HostEvent> { beginOf (index), changeOf (index, (float) fader.getValue()), endOf (index) }));

        EXPECT_EQ (parameterOf (processor, index), (float) fader.getValue());
    }
}

struct LampCase
{
    LampOf lamp;
    int index;
    float startValue;
    float written;
};

TEST (Editor, LampClickWritesExactlyOneOrZeroInsideOneGesture)
{
    const auto stereoInput = [] (YimComponent& e) { return e.stereoInputButton.get(); };
    const auto power = [] (YimComponent& e) { return e.powerButton.get(); };

    // A start of 0.3 shows as lit, so the click turns the lamp off and writes exactly 0; from 0 or
    // 1 it flips to the other end.
    const LampCase cases[] {
        { stereoInput, 8, 0.0f, 1.0f },
        { stereoInput, 8, 0.3f, 0.0f },
        { power, 9, 1.0f, 0.0f },
        { power, 9, 0.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("parameter " + juce::String (c.index) + " from " + juce::String (c.startValue));

        EditorSession session;
        auto& processor = *session.processor;
        setParameterAsHost (processor, c.index, c.startValue);
        deliverChanges (session);
        auto& lamp = *c.lamp (*session.editor);
        HostRecorder host (processor);

        EXPECT_EQ (clickAt (*session.editor, lamp.getBounds().getCentre()), &lamp);

        EXPECT_EQ (lamp.getToggleState(), c.written == 1.0f);
        EXPECT_EQ (host.events, (std::vector<HostEvent> { beginOf (c.index), changeOf (c.index, c.written), endOf (c.index) }));
        EXPECT_EQ (parameterOf (processor, c.index), c.written);
    }
}

//==============================================================================
struct HostLampCase
{
    int index;
    float lampBefore;
    float hostValue;
    bool lit;
};

// In these cases values above zero light the lamp, while zero and negative values leave it dark.
// The processor keeps the host's value unrounded either way.
TEST (Editor, HostChangeMovesTheLampAndLeavesTheValueAlone)
{
    // Only a click writes: a lamp that follows a host's value sends nothing
    // back, so the host's value stays exactly as it was set.
    const HostLampCase cases[] {
        { 8, 0.0f, 0.3f, true },
        { 8, 0.0f, 0.4f, true },
        { 8, 1.0f, 0.3f, true },
        { 8, 1.0f, 0.0f, false },
        { 8, 1.0f, -0.5f, false },
        { 8, 0.0f, 0.0f, false },
        { 9, 1.0f, 0.0f, false },
        { 9, 0.0f, 0.7f, true },
        { 9, 1.0f, -0.25f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("parameter " + juce::String (c.index) + " from " + juce::String (c.lampBefore)
                      + " to " + juce::String (c.hostValue));

        EditorSession session;
        auto& processor = *session.processor;
        auto& lamp = c.index == 8 ? *session.editor->stereoInputButton : *session.editor->powerButton;
        setParameterAsHost (processor, c.index, c.lampBefore);
        deliverChanges (session);
        HostRecorder host (processor);

        setParameterAsHost (processor, c.index, c.hostValue);
        // A second delivery lets anything posted during the first one arrive too, so the empty
        // record covers follow-on messages as well.
        deliverChanges (session);
        deliverChanges (session);

        EXPECT_EQ (lamp.getToggleState(), c.lit);
        EXPECT_EQ (parameterOf (processor, c.index), c.hostValue);
        EXPECT_TRUE (host.events.empty());
    }
}

TEST (Editor, FollowsChangesFromAnyThreadWithinOneTick)
{
    // Hosts automate on the audio thread, where the processor posts no
    // message: the editor's next tick shows the values all the same.
    EditorSession session;
    auto& processor = *session.processor;
    auto& editor = *session.editor;
    deliverChanges (session);
    HostRecorder host (processor);

    const std::pair<int, float> writes[] { { 3, 0.125f }, { 1, 0.75f }, { 7, 0.25f }, { 8, 0.4f }, { 9, 0.0f } };

    // Writes made on another thread post no message; only the change flag the editor polls is
    // raised.
    std::thread audioThread ([&]
    {
        for (const auto& [index, value] : writes)
            setParameterAsHost (processor, index, value);
    });

    audioThread.join();
    // One tick reads that flag and moves all five controls at once.
    editor.timerCallback();

    EXPECT_NEAR (editor.roomSizeSlider->getValue(), 0.125, 1.0e-6);
    EXPECT_NEAR (editor.drySlider->getValue(), 0.75, 1.0e-6);
    EXPECT_NEAR (editor.stereoWidthSlider->getValue(), 0.25, 1.0e-6);
    EXPECT_TRUE (editor.stereoInputButton->getToggleState());
    EXPECT_FALSE (editor.powerButton->getToggleState());

    // A program switched on another thread shows at the next tick too.
    std::thread hostThread ([&] { processor.setCurrentProgram (5); });
    hostThread.join();
    editor.timerCallback();

    // Program 5's values replace the host's writes in every control.
    EXPECT_NEAR (editor.roomSizeSlider->getValue(), 0.668, 1.0e-6);
    EXPECT_NEAR (editor.wetSlider->getValue(), 0.157, 1.0e-6);
    EXPECT_FALSE (editor.stereoInputButton->getToggleState());
    EXPECT_TRUE (editor.powerButton->getToggleState());

    // Following wrote nothing: the processor holds what the host sent.
    EXPECT_TRUE (host.events.empty());
    EXPECT_EQ (parameterOf (processor, 8), 0.0f);   // program 5's value
    // The tick that follows changes runs every 30 ms.
    EXPECT_EQ (editor.getTimerInterval(), 30);
}

TEST (Editor, ProgramChangeMovesTheControls)
{
    EditorSession session;
    auto& processor = *session.processor;
    auto& editor = *session.editor;
    // A new processor starts on program 9, whose stereo input lamp is lit.
    ASSERT_EQ (processor.getCurrentProgram(), 9);
    ASSERT_TRUE (editor.stereoInputButton->getToggleState());

    HostRecorder host (processor);
    processor.setCurrentProgram (5);   // "Air Plate": mono input, low shelf 0, room size 0.668
    deliverChanges (session);

    EXPECT_NEAR (editor.roomSizeSlider->getValue(), 0.668, 1.0e-6);
    EXPECT_NEAR (editor.lowShelfSlider->getValue(), 0.0, 1.0e-6);
    EXPECT_NEAR (editor.wetSlider->getValue(), 0.157, 1.0e-6);
    EXPECT_FALSE (editor.stereoInputButton->getToggleState());
    EXPECT_TRUE (editor.powerButton->getToggleState());

    // Following the program writes nothing back, and the read-out that no
    // fader has used stays empty.
    EXPECT_TRUE (host.events.empty());
    // No fader was used, so a program change leaves the read-out blank.
    EXPECT_EQ (editor.infoLabel->getText(), "");
}

struct FollowingReadoutCase
{
    FaderOf fader;
    int pixelsUp;
    const char* afterDrag;
    int program;
    const char* afterProgramChange;
};

TEST (Editor, ReadoutShowsTheNewValueOfItsParameterAfterAProgramChange)
{
    const auto preDelay = [] (YimComponent& e) { return e.preDelaySlider.get(); };

    // After a program change the read-out shows the dragged fader's parameter at the new program's
    // value. Room size reads 0.38 after 10 pixels (0.04) up, so program 9 holds 0.34, and program
    // 5 gives 0.668.
    const FollowingReadoutCase cases[] {
        { preDelay, 300, "1000 ms", 5, "0 ms" },
        { preDelay, 300, "1000 ms", 8, "12 ms" },                                          // pre delay 0.072
        { [] (YimComponent& e) { return e.roomSizeSlider.get(); }, 10, "0.3800", 5, "0.6680" },
        { [] (YimComponent& e) { return e.wetSlider.get(); }, 300, "6.6111 dB", 5, "-5.4258 dB" },   // wet 0.157
        { [] (YimComponent& e) { return e.drySlider.get(); }, -300, "-18.0000 dB", 4, "0.0000 dB" }, // dry 0.5
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.afterDrag) + " then program " + juce::String (c.program));

        EditorSession session;
        auto& processor = *session.processor;
        auto& editor = *session.editor;

        dragFader (*c.fader (editor), c.pixelsUp);
        ASSERT_EQ (editor.infoLabel->getText(), c.afterDrag);

        HostRecorder host (processor);
        processor.setCurrentProgram (c.program);
        deliverChanges (session);

        EXPECT_EQ (editor.infoLabel->getText(), c.afterProgramChange);
        EXPECT_TRUE (host.events.empty());
    }
}

TEST (Editor, ReadoutFollowsAHostsValueOfItsParameterAndNoOther)
{
    EditorSession session;
    auto& processor = *session.processor;
    auto& editor = *session.editor;

    dragFader (*editor.preDelaySlider, 300);
    ASSERT_EQ (editor.infoLabel->getText(), "1000 ms");

    // Changes of other parameters leave the read-out as it was.
    setParameterAsHost (processor, 3, 0.25f);   // room size: not what the read-out shows
    deliverChanges (session);
    EXPECT_EQ (editor.infoLabel->getText(), "1000 ms");

    setParameterAsHost (processor, 4, 0.5f);
    deliverChanges (session);
    // Pre delay 0.5 reads 182 ms, the same value a drag to 0.5 showed.
    EXPECT_EQ (editor.infoLabel->getText(), "182 ms");
}

TEST (Editor, FadersShowOutOfRangeValuesClampedAndLeaveThemAlone)
{
    EditorSession session;
    auto& processor = *session.processor;
    auto& editor = *session.editor;
    HostRecorder host (processor);

    // Values outside 0..1, and NaN, go to the processor unchanged.
    setParameterAsHost (processor, 3, 1.7f);
    setParameterAsHost (processor, 1, -0.2f);
    setParameterAsHost (processor, 4, std::numeric_limits<float>::quiet_NaN());
    deliverChanges (session);

    // The faders clamp what they show: 1.7 shows at the top, -0.2 at the bottom.
    EXPECT_EQ (editor.roomSizeSlider->getValue(), 1.0);
    EXPECT_EQ (editor.drySlider->getValue(), 0.0);
    EXPECT_EQ (parameterOf (processor, 3), 1.7f);
    EXPECT_EQ (parameterOf (processor, 1), -0.2f);
    EXPECT_TRUE (host.events.empty());

    // A value that is not a number has no place on the slot: no cap.
    EXPECT_TRUE (regionIsTransparent (snapshotOf (*editor.preDelaySlider), editor.preDelaySlider->getLocalBounds()));
}

TEST (Editor, ClosingTheEditorDuringADragStillEndsTheGesture)
{
    EditorSession session;
    auto& processor = *session.processor;
    HostRecorder host (processor);

    auto& fader = *session.editor->wetSlider;
    const auto middle = fader.getLocalBounds().getCentre().toFloat();
    // Only a press, with no drag or release; the fader opens its gesture here.
    fader.mouseDown (makeMouseEvent (fader, middle, middle, false));
    session.closeEditor();

    // Closing destroys the pressed fader, which still closes its open gesture; no value was
    // written between.
    EXPECT_EQ (host.events, (std::vector<HostEvent> { beginOf (2), endOf (2) }));
}

TEST (Editor, ClosedEditorHearsNoMoreChanges)
{
    // A change that is pending when the editor closes, or comes after,
    // reaches no editor: delivering it is safe and writes nothing.
    for (const bool changeBeforeClosing : { false, true })
    {
        SCOPED_TRACE (changeBeforeClosing ? "change posted while open" : "change after closing");

        EditorSession session;
        auto& processor = *session.processor;
        setParameterAsHost (processor, 8, 0.0f);
        deliverChanges (session);
        HostRecorder host (processor);

        // In this case a change is posted while the editor is open and is still pending when it
        // closes.
        if (changeBeforeClosing)
            setParameterAsHost (processor, 8, 0.3f);

        session.closeEditor();
        setParameterAsHost (processor, 8, 0.3f);
        // Delivery after closing reaches no editor, so the host's 0.3 stays and nothing is
        // recorded.
        deliverChanges (session);

        EXPECT_EQ (parameterOf (processor, 8), 0.3f);
        EXPECT_TRUE (host.events.empty());
    }
}

} // namespace
} // namespace lumbra::test
