/*
 * Tests the about screen, a toggle child of the editor. While closed it covers only a small zone
 * at the panel's bottom left; while open it grows over the picture area. Each test builds an
 * EditorSession and presses with clickAt, which returns the component that took the press. It then
 * compares the toggle state, the bounds or a snapshot of the painted editor. The open area stops
 * two columns and one row short of the 588 by 363 editor, so presses there still reach the panel
 * beneath.
 */
#include "EditorTestSupport.h"

#include <EmbeddedResources.h>

namespace lumbra::test
{
namespace
{

// Spans x 0 to 328 and y 311 to 361. The second test relies on its last column being 328: a press
// at 330 falls just outside.
const juce::Rectangle<int> closedZone { 0, 311, 329, 51 };
// Ends at x 585 and y 361. The editor's columns 586 and 587 and its row 362 stay outside it.
const juce::Rectangle<int> openArea { 0, 0, 586, 362 };

TEST (AboutScreen, PressOnTheTitleOpensItAndAnyPressOnThePictureClosesIt)
{
    EditorSession session;
    auto& about = *session.editor->aboutScreen;
    ASSERT_FALSE (about.getToggleState());
    ASSERT_EQ (about.getBounds(), closedZone);

    // 10,340 lies inside closedZone, so the screen itself takes the press, toggles on and grows to
    // openArea.
    EXPECT_EQ (clickAt (*session.editor, { 10, 340 }), &about);
    EXPECT_TRUE (about.getToggleState());
    EXPECT_EQ (about.getBounds(), openArea);

    // 300,100 is far outside the closed zone but inside the open area, so any point of the picture
    // closes it.
    EXPECT_EQ (clickAt (*session.editor, { 300, 100 }), &about);
    EXPECT_FALSE (about.getToggleState());
    EXPECT_EQ (about.getBounds(), closedZone);

    // The state lives in the editor only: a reopened editor starts closed.
    clickAt (*session.editor, { 10, 340 });
    // Toggled open before closing the editor; the reopened editor has a new screen that starts
    // closed.
    session.closeEditor();
    session.openEditor();
    EXPECT_FALSE (session.editor->aboutScreen->getToggleState());
}

TEST (AboutScreen, PressJustRightOfTheZoneLeavesItClosedAndTheLinkReachable)
{
    EditorSession session;
    auto& editor = *session.editor;

    // x 330 is two columns past the zone's last one, so the bare editor takes the press.
    EXPECT_EQ (clickAt (editor, { 330, 340 }), &editor);
    EXPECT_FALSE (editor.aboutScreen->getToggleState());

    // The link starts at x 334, right of the zone, so it stays reachable while the screen is
    // closed.
    EXPECT_EQ (editor.getComponentAt (juce::Point<int> (334, 322)), editor.supportLink.get());
}

struct PressCase
{
    const char* what;
    juce::Point<int> point;
    bool reachesAboutScreen;
};

TEST (AboutScreen, WhileOpenItTakesEveryPressOnThePicture)
{
    // Points inside openArea must land on the open screen even above faders, lamps, link and
    // meter, and close it. Points one past its right or bottom edge miss it and leave it open.
    const PressCase cases[] {
        { "room size fader", { 180, 150 }, true },
        { "stereo input lamp", { 470, 10 }, true },
        { "power lamp", { 555, 10 }, true },
        { "support link", { 340, 330 }, true },
        { "meter", { 520, 100 }, true },
        { "picture's last pixel", { 585, 361 }, true },
        { "strip at the right edge", { 586, 100 }, false },
        { "row at the bottom edge", { 300, 362 }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        EditorSession session;
        auto& editor = *session.editor;
        clickAt (editor, { 10, 340 });
        ASSERT_TRUE (editor.aboutScreen->getToggleState());

        // Recording starts after the screen opens. An empty record then means no covered control
        // began a gesture, even where a press landed beside the picture.
        HostRecorder host (*session.processor);
        // The power lamp case checks the lamp under the open picture did not toggle.
        const bool lampWasOn = editor.powerButton->getToggleState();
        const auto* target = clickAt (editor, c.point);

        EXPECT_EQ (target == editor.aboutScreen.get(), c.reachesAboutScreen);
        EXPECT_EQ (editor.aboutScreen->getToggleState(), ! c.reachesAboutScreen);
        EXPECT_TRUE (host.events.empty());
        EXPECT_EQ (editor.powerButton->getToggleState(), lampWasOn);
    }
}

TEST (AboutScreen, ShowsThePanelWhileClosedAndThePictureWhileOpen)
{
    EditorSession session;
    auto& editor = *session.editor;
    const auto background = juce::ImageCache::getFromMemory (resource_YimComponent_bmp00128_png,
                                                              resource_YimComponent_bmp00128_pngSize);
    const auto picture = juce::ImageCache::getFromMemory (temp2, temp2Size);

    // Closed, the zone shows the background's own pixels at the same place.
    EXPECT_TRUE (regionMatches (snapshotOf (editor), closedZone, background, closedZone.getPosition()));

    clickAt (editor, { 10, 340 });
    const auto open = snapshotOf (editor);

    // Open, the picture is drawn unscaled from the editor's origin.
    EXPECT_TRUE (regionMatches (open, openArea, picture, { 0, 0 }));
    // The panel shows in the two columns at the right and the row at the bottom.
    EXPECT_TRUE (regionMatches (open, { 586, 0, 2, 363 }, background, { 586, 0 }));
    EXPECT_TRUE (regionMatches (open, { 0, 362, 588, 1 }, background, { 0, 362 }));
}

} // namespace
} // namespace lumbra::test
