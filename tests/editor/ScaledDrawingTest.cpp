/*
 * Tests for the editor's scaling. Drawn pictures use the lowest stored resolution that needs no
 * enlargement, and the larger ones are decoded only when first drawn. Snapshots at 2x and 3x stay
 * as sharp as at 1x and show the larger panel picture pixel for pixel. The scale preference file
 * is read, written and located under strict rules. Choosing a size changes only the editor's
 * transform, which the host window hears, and the choice is kept in the preference file rather
 * than in the processor's state.
 */
#include "EditorTestSupport.h"
#include "../support/TemporaryFolder.h"

#include <EmbeddedResources.h>
#include <EditorPreferences.h>
#include <ScaledImage.h>

#include <cstdlib>
#include <cstring>
#include <limits>

namespace lumbra::test
{
namespace
{

//==============================================================================
struct ResolutionCase
{
    float physicalScale;
    int resolution;
};

TEST (ScaledImage, DrawsTheSmallestResolutionThatNeedsNoEnlargement)
{
    // Each expected resolution is the smallest whole factor at or above the physical scale, capped
    // at 3: 1.25 needs 2, 2.5 needs 3, and 4.0 still gets 3.
    const ResolutionCase cases[] {
        { 0.5f, 1 }, { 1.0f, 1 }, { 1.25f, 2 }, { 1.5f, 2 }, { 2.0f, 2 }, { 2.5f, 3 }, { 3.0f, 3 }, { 4.0f, 3 },
    };

    // The 2x and 3x pictures are exact multiples of the 10x6 design size, so all three are usable.
    const ScaledImage picture (juce::Image (juce::Image::ARGB, 10, 6, true),
                               juce::Image (juce::Image::ARGB, 20, 12, true),
                               juce::Image (juce::Image::ARGB, 30, 18, true));

    for (const auto& c : cases)
        EXPECT_EQ (picture.resolutionFor (c.physicalScale), c.resolution) << "at " << c.physicalScale;
}

TEST (ScaledImage, AMissingOrMisshapenResolutionGivesWayToTheNextLowerOne)
{
    const juce::Image oneX (juce::Image::ARGB, 10, 6, true);

    const ScaledImage designOnly (oneX);
    EXPECT_EQ (designOnly.resolutionFor (3.0f), 1);

    // A null juce::Image stands for a resolution that is not there.
    const ScaledImage noThree (oneX, juce::Image (juce::Image::ARGB, 20, 12, true), juce::Image());
    EXPECT_EQ (noThree.resolutionFor (3.0f), 2);

    // 21x12 is not 2 x 10x6 and 30x17 is not 3 x 10x6, so both are refused and everything falls
    // back to the 1x picture, even when 3 is asked for directly.
    const ScaledImage wrongSizes (oneX, juce::Image (juce::Image::ARGB, 21, 12, true),
                                  juce::Image (juce::Image::ARGB, 30, 17, true));
    EXPECT_EQ (wrongSizes.resolutionFor (2.0f), 1);
    EXPECT_EQ (wrongSizes.resolutionFor (3.0f), 1);
    EXPECT_TRUE (wrongSizes.atResolution (3) == oneX);
}

TEST (ScaledImage, EmbeddedLargerPicturesAreDecodedOnlyWhenDrawn)
{
    const auto picture = ScaledImage::fromMemory (resource_YimComponent_bmp00128_png, resource_YimComponent_bmp00128_pngSize,
                                                  resource_editor_background_2x_png, resource_editor_background_2x_pngSize,
                                                  resource_editor_background_3x_png, resource_editor_background_3x_pngSize);
    EXPECT_TRUE (picture.isDecoded (1));
    EXPECT_FALSE (picture.isDecoded (2));
    EXPECT_FALSE (picture.isDecoded (3));
    EXPECT_EQ (picture.resolutionFor (3.0f), 3);   // known from the PNG header alone

    // The canvas is the 588x363 panel at 2x; with the scale-2 transform only the 2x picture is
    // needed, so the 3x one must stay undecoded.
    juce::Image canvas (juce::Image::ARGB, 588 * 2, 363 * 2, true);
    {
        juce::Graphics g (canvas);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        picture.drawAt (g, { 0, 0 });
    }

    EXPECT_TRUE (picture.isDecoded (2));
    EXPECT_FALSE (picture.isDecoded (3));
}

//==============================================================================
/** Edge contrast: the mean squared difference between neighbouring pixels,
    times the scale.  A sharp edge keeps one pixel of full contrast at any
    scale, so the measure stays where it is at 1x; an enlargement spreads
    the step over `scale` pixels and the measure falls to 1 / scale of it. */
double edgeContrast (const juce::Image& picture, float scale)
{
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
    double sum = 0.0;
    long count = 0;

    const auto difference = [] (juce::Colour a, juce::Colour b)
    {
        // Alpha is left out, so only the visible colour step counts.
        const double dr = a.getRed() - b.getRed(), dg = a.getGreen() - b.getGreen(), db = a.getBlue() - b.getBlue();
        return dr * dr + dg * dg + db * db;
    };

    // Both loops stop one short of the last row and column, so every pixel visited has a right and
    // a lower neighbour; that gives two differences per pixel, hence count += 2.
    for (int y = 0; y + 1 < picture.getHeight(); ++y)
    {
        for (int x = 0; x + 1 < picture.getWidth(); ++x)
        {
            const auto here = pixels.getPixelColour (x, y);
            sum += difference (here, pixels.getPixelColour (x + 1, y)) + difference (here, pixels.getPixelColour (x, y + 1));
            count += 2;
        }
    }

    // Example: a black-to-red step gives 255^2 = 65025 once per row at 1x; at 3x the same edge
    // sits among nine times as many pairs in total, and multiplying by 3 brings a sharp edge back
    // to the 1x level. A smooth enlargement splits the step into three steps of about 85, each
    // worth 7225, so it ends near a third.
    return scale * sum / (double) count;
}

juce::Image enlarged (const juce::Image& picture, int scale)
{
    // Filling the larger bounds with drawImage resamples the 1x snapshot; this is the blurred
    // picture that the sharp snapshot must beat.
    juce::Image result (juce::Image::ARGB, picture.getWidth() * scale, picture.getHeight() * scale, true);
    juce::Graphics g (result);
    g.drawImage (picture, result.getBounds().toFloat());
    return result;
}

struct SharpnessCase
{
    const char* what;
    bool aboutOpen;
};

TEST (ScaledEditor, SnapshotsAtTwoAndThreeTimesAreAsSharpAsAtOnce)
{
    // Runs the check once with the about screen closed and once with it open.
    for (const SharpnessCase c : { SharpnessCase { "the panel", false }, SharpnessCase { "the about screen", true } })
    {
        EditorSession session;
        auto& editor = *session.editor;
        // With notifications off, the toggle does not lay anything out by itself, so
        // setCurrentBounds applies the bounds for the new state.
        editor.aboutScreen->setToggleState (c.aboutOpen, juce::dontSendNotification);
        editor.aboutScreen->setCurrentBounds();

        const auto atOnce = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        const double reference = edgeContrast (atOnce, 1.0f);

        for (const int scale : { 2, 3 })
        {
            SCOPED_TRACE (juce::String (c.what) + " at " + juce::String (scale) + "x");

            const auto snapshot = editor.createComponentSnapshot (editor.getLocalBounds(), true, (float) scale);
            // 588 is the editor's width at 1x, as shown by its 588x363 bounds further down.
            ASSERT_EQ (snapshot.getWidth(), 588 * scale);

            const double sharp = edgeContrast (snapshot, (float) scale);
            const double blurred = edgeContrast (enlarged (atOnce, scale), (float) scale);

            // The sharp snapshot must keep at least 85 % of the 1x contrast, while the plain
            // enlargement must fall below 75 %.
            EXPECT_GT (sharp, 0.85 * reference);
            EXPECT_LT (blurred, 0.75 * reference);   // the measure tells an enlargement apart
        }
    }
}

TEST (ScaledEditor, AtTwoAndThreeTimesThePanelIsTheLargerPicturePixelForPixel)
{
    struct PanelCase { int scale; const unsigned char* data; int size; };

    for (const auto& c : { PanelCase { 2, resource_editor_background_2x_png, resource_editor_background_2x_pngSize },
                           PanelCase { 3, resource_editor_background_3x_png, resource_editor_background_3x_pngSize } })
    {
        SCOPED_TRACE (juce::String (c.scale) + "x");

        EditorSession session;
        const auto snapshot = session.editor->createComponentSnapshot (session.editor->getLocalBounds(), true, (float) c.scale);
        const auto panel = juce::ImageCache::getFromMemory (c.data, c.size);

        // The screw in the top left corner and the empty read-out window
        // lie under no control.
        EXPECT_TRUE (regionMatches (snapshot, juce::Rectangle<int> (0, 0, 18, 18) * c.scale, panel, { 0, 0 }));
        // The region and its offset in the panel picture are both multiplied by the scale; an
        // exact match shows the 2x or 3x picture was copied without any resampling.
        EXPECT_TRUE (regionMatches (snapshot, juce::Rectangle<int> (250, 2, 80, 20) * c.scale, panel, juce::Point<int> (250, 2) * c.scale));
    }
}

//==============================================================================
struct PreferencesCase
{
    const char* what;
    const char* contents;   // nullptr: no file
    int percent;
};

TEST (EditorPreferences, ReadsOnlyAnOfferedSizeAndOtherwise100)
{
    // The offered sizes are 100, 125, 150, 200 and 300. Surrounding spaces are trimmed, but 175,
    // negatives, words and "2000", which only begins like 200, all fall back to 100.
    const PreferencesCase cases[] {
        { "no file", nullptr, 100 },
        { "150", "scale=150\n", 150 },
        { "300 among other lines", "# mine\nwidth=9\nscale=300\n", 300 },
        { "spaces around the line", "  scale=125  \n", 125 },
        { "a size not offered", "scale=175\n", 100 },
        { "a negative size", "scale=-200\n", 100 },
        { "not a number", "scale=big\n", 100 },
        { "digits beyond an offered size", "scale=2000\n", 100 },
        { "an empty file", "", 100 },
        { "binary junk", "\x01\x02\xff\xfe", 100 },
    };

    const auto folder = test::makeTemporaryFolder ("lumbra-preferences");
    ASSERT_TRUE (folder.isDirectory());
    const auto file = folder.getChildFile ("editor.settings");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Deleting the file first keeps one case's contents from reaching the next, and makes the
        // nullptr case a truly missing file.
        file.deleteFile();

        if (c.contents != nullptr)
        {
            // strlen is enough because no case's contents hold a zero byte.
            ASSERT_TRUE (file.replaceWithData (c.contents, std::strlen (c.contents)));
        }

        EXPECT_EQ (editorPreferences::readScalePercent (file), c.percent);
    }

    folder.deleteRecursively();
}

TEST (EditorPreferences, WritesAnOfferedSizeAndRefusesAnyOther)
{
    const auto folder = test::makeTemporaryFolder ("lumbra-preferences");
    ASSERT_TRUE (folder.isDirectory());
    // The "deeper" folder does not exist yet, so writing must create the parent folder itself.
    const auto file = folder.getChildFile ("deeper/editor.settings");

    for (const int percent : editorPreferences::scaleChoices)
    {
        EXPECT_TRUE (editorPreferences::writeScalePercent (file, percent));
        EXPECT_EQ (editorPreferences::readScalePercent (file), percent);
    }

    // The last offered size is 300, and the file holds just that one line, so each write replaces
    // the whole file.
    EXPECT_EQ (file.loadFileAsString(), "scale=300\n");

    for (const int notOffered : { 0, 99, 175, 400, -100 })
        EXPECT_FALSE (editorPreferences::writeScalePercent (file, notOffered)) << notOffered;

    // Refused writes leave the earlier file exactly as it was.
    EXPECT_EQ (file.loadFileAsString(), "scale=300\n");
    folder.deleteRecursively();
}

TEST (EditorPreferences, LiveInTheUsersConfigurationFolder)
{
    // Kept so the variable can be put back at the end.
    const auto previous = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    ::setenv ("XDG_CONFIG_HOME", "/somewhere/config", 1);
    // An absolute XDG_CONFIG_HOME is used as it is, with the file directly inside it.
    EXPECT_EQ (editorPreferences::defaultFile().getFullPathName(), "/somewhere/config/YIM-Lumbra-Editor.settings");

    // A relative folder would depend on the host's working folder.
    ::setenv ("XDG_CONFIG_HOME", "relative/config", 1);
    EXPECT_EQ (editorPreferences::defaultFile(), home.getChildFile (".config/YIM-Lumbra-Editor.settings"));

    ::unsetenv ("XDG_CONFIG_HOME");
    // With the variable unset, the file is placed in .config under the home folder, the same as
    // for a relative value.
    EXPECT_EQ (editorPreferences::defaultFile(), home.getChildFile (".config/YIM-Lumbra-Editor.settings"));

    ::setenv ("XDG_CONFIG_HOME", previous.toRawUTF8(), 1);
}

//==============================================================================
/** A parent standing in for a plug-in client's window: it hears what the
    editor tells about its bounds. */
struct HostWindow  : public juce::Component,
                     private juce::ComponentListener
{
    // Holding the editor as a child lets the test see its bounds after the editor's own transform
    // is applied.
    explicit HostWindow (juce::Component& editorToHold) : editor (editorToHold)
    {
        addAndMakeVisible (editor);
        editor.addComponentListener (this);
    }

    // The SafePointer becomes null once the editor is deleted, so the window does not touch a dead
    // component.
    ~HostWindow() override
    {
        // The test may have closed the editor before the window goes.
        if (editorStillOpen == nullptr)
            return;

        editor.removeComponentListener (this);
        removeChildComponent (&editor);
    }

    void childBoundsChanged (juce::Component*) override            { ++boundsChanges; }
    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override  { resizes += wasResized ? 1 : 0; }

    // getBoundsInParent applies the editor's transform, so a 588x363 editor at scale 2 shows as
    // 1176x726 here.
    juce::Rectangle<int> editorArea() const   { return editor.getBoundsInParent(); }

    juce::Component& editor;
    juce::Component::SafePointer<juce::Component> editorStillOpen { &editor };
    int boundsChanges = 0;
    int resizes = 0;
};

// A snapshot of the processor's saved state, so the test can check that choosing a size leaves the
// project untouched.
juce::MemoryBlock stateOf (YimCore& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

TEST (ScaledEditor, TheUsersSizeIsKeptAsAPreferenceAndToldToTheHost)
{
    EditorSession session;
    auto& editor = *session.editor;
    auto& processor = *session.processor;
    HostWindow window (editor);
    // Taken before the size changes, so any later change to the state would show up.
    const auto stateBefore = stateOf (processor);
    HostRecorder host (processor);

    EXPECT_EQ (editor.getUserScalePercent(), 100);
    EXPECT_EQ (window.editorArea(), juce::Rectangle<int> (0, 0, 588, 363));

    editor.chooseScale (200);

    EXPECT_EQ (editor.getUserScalePercent(), 200);
    EXPECT_EQ (editor.getLocalBounds(), juce::Rectangle<int> (0, 0, 588, 363));   // layout and hit areas unchanged
    EXPECT_EQ (window.editorArea(), juce::Rectangle<int> (0, 0, 1176, 726));
    EXPECT_GT (window.boundsChanges, 0);
    EXPECT_GT (window.resizes, 0);

    // A preference, not part of the project: the state and the parameters
    // stay as they were, and the next editor opens at the same size.
    EXPECT_EQ (editorPreferences::readScalePercent (editorPreferences::defaultFile()), 200);
    EXPECT_TRUE (stateOf (processor) == stateBefore);
    EXPECT_TRUE (host.events.empty());

    session.closeEditor();
    // A fresh editor reads the preference file, so it opens at 200 % with a transform of 2.
    session.openEditor();
    EXPECT_EQ (session.editor->getUserScalePercent(), 200);
    EXPECT_EQ (session.editor->getTransform(), juce::AffineTransform::scale (2.0f));

    session.editor->chooseScale (100);
    EXPECT_TRUE (session.editor->getTransform().isIdentity());
    EXPECT_EQ (editorPreferences::readScalePercent (editorPreferences::defaultFile()), 100);
}

TEST (ScaledEditor, TheHostsFactorTimesTheUsersChoiceGivesTheSize)
{
    EditorSession session;
    auto& editor = *session.editor;
    HostWindow window (editor);

    editor.setScaleFactor (1.5f);   // as the VST3 and LV2 clients pass a host's factor
    // 588 x 1.5 = 882 and 363 x 1.5 = 544.5, which rounds to 545.
    EXPECT_EQ (window.editorArea(), juce::Rectangle<int> (0, 0, 882, 545));

    editor.chooseScale (200);
    EXPECT_EQ (editor.getHostScale(), 1.5f);
    // The transform is the host's factor times the user's choice: 1.5 x 2.0 = 3.0, giving
    // 1764x1089.
    EXPECT_EQ (editor.getTransform(), juce::AffineTransform::scale (3.0f));
    EXPECT_EQ (window.editorArea(), juce::Rectangle<int> (0, 0, 1764, 1089));

    // A factor no host should send leaves the user's choice alone.
    editor.setScaleFactor (std::numeric_limits<float>::quiet_NaN());
    // NaN is ignored as a host factor, so only the user's 200 % is left.
    EXPECT_EQ (editor.getTransform(), juce::AffineTransform::scale (2.0f));

    // Sizes that are not offered are ignored, so the choice stays at 200.
    for (const int notOffered : { 0, 175, 1000 })
        editor.chooseScale (notOffered);

    EXPECT_EQ (editor.getUserScalePercent(), 200);
    // Puts the shared preference file back at 100 so later tests and editors start at 1x.
    editor.chooseScale (100);
}

TEST (ScaledEditor, ThePanelsMenuOffersTheSizesWithTheCurrentOneTicked)
{
    EditorSession session;
    auto& editor = *session.editor;
    editor.chooseScale (150);

    std::vector<std::pair<int, juce::String>> items;
    std::vector<int> ticked;

    const auto menu = editor.createScaleMenu();

    for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
    {
        const auto& entry = item.getItem();

        // Items with ID 0 are skipped, since the heading has no ID.
        if (entry.itemID == 0)
            continue;   // the heading

        items.emplace_back (entry.itemID, entry.text);

        if (entry.isTicked)
            ticked.push_back (entry.itemID);
    }

    // Each menu item's ID is the percentage itself, and its text shows that number with a percent
    // sign.
    const std::vector<std::pair<int, juce::String>> expected {
        { 100, "100 %" }, { 125, "125 %" }, { 150, "150 %" }, { 200, "200 %" }, { 300, "300 %" },
    };
    EXPECT_EQ (items, expected);
    EXPECT_EQ (ticked, std::vector<int> { 150 });
    // Restores 100 % in the preference file that the next editor reads.
    editor.chooseScale (100);
}

} // namespace
} // namespace lumbra::test
