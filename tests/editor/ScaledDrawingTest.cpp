#include "EditorTestSupport.h"

#include <EmbeddedResources.h>
#include <ScaledImage.h>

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
    const ResolutionCase cases[] {
        { 0.5f, 1 }, { 1.0f, 1 }, { 1.25f, 2 }, { 1.5f, 2 }, { 2.0f, 2 }, { 2.5f, 3 }, { 3.0f, 3 }, { 4.0f, 3 },
    };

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

    const ScaledImage noThree (oneX, juce::Image (juce::Image::ARGB, 20, 12, true), juce::Image());
    EXPECT_EQ (noThree.resolutionFor (3.0f), 2);

    const ScaledImage wrongSizes (oneX, juce::Image (juce::Image::ARGB, 21, 12, true),
                                  juce::Image (juce::Image::ARGB, 30, 17, true));
    EXPECT_EQ (wrongSizes.resolutionFor (2.0f), 1);
    EXPECT_EQ (wrongSizes.resolutionFor (3.0f), 1);
    EXPECT_TRUE (wrongSizes.atResolution (3) == oneX);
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
        const double dr = a.getRed() - b.getRed(), dg = a.getGreen() - b.getGreen(), db = a.getBlue() - b.getBlue();
        return dr * dr + dg * dg + db * db;
    };

    for (int y = 0; y + 1 < picture.getHeight(); ++y)
    {
        for (int x = 0; x + 1 < picture.getWidth(); ++x)
        {
            const auto here = pixels.getPixelColour (x, y);
            sum += difference (here, pixels.getPixelColour (x + 1, y)) + difference (here, pixels.getPixelColour (x, y + 1));
            count += 2;
        }
    }

    return scale * sum / (double) count;
}

juce::Image enlarged (const juce::Image& picture, int scale)
{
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
    for (const SharpnessCase c : { SharpnessCase { "the panel", false }, SharpnessCase { "the about screen", true } })
    {
        EditorSession session;
        auto& editor = *session.editor;
        editor.aboutScreen->setToggleState (c.aboutOpen, juce::dontSendNotification);
        editor.aboutScreen->setCurrentBounds();

        const auto atOnce = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        const double reference = edgeContrast (atOnce, 1.0f);

        for (const int scale : { 2, 3 })
        {
            SCOPED_TRACE (juce::String (c.what) + " at " + juce::String (scale) + "x");

            const auto snapshot = editor.createComponentSnapshot (editor.getLocalBounds(), true, (float) scale);
            ASSERT_EQ (snapshot.getWidth(), 588 * scale);

            const double sharp = edgeContrast (snapshot, (float) scale);
            const double blurred = edgeContrast (enlarged (atOnce, scale), (float) scale);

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
        EXPECT_TRUE (regionMatches (snapshot, juce::Rectangle<int> (250, 2, 80, 20) * c.scale, panel, juce::Point<int> (250, 2) * c.scale));
    }
}

} // namespace
} // namespace lumbra::test
