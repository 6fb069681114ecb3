#include "EditorTestSupport.h"

#include <EmbeddedResources.h>
#include <ImageSlider.h>

#include <cmath>
#include <limits>

namespace lumbra::test
{
namespace
{

ScaledImage greyCaps()
{
    return ScaledImage::fromMemory (resource_YimComponent_bmp00129_png, resource_YimComponent_bmp00129_pngSize,
                                    resource_fader_cap_grey_2x_png, resource_fader_cap_grey_2x_pngSize,
                                    resource_fader_cap_grey_3x_png, resource_fader_cap_grey_3x_pngSize);
}

constexpr int faderTop = 39;
constexpr int travel = 186;
constexpr int capWidth = 70;
constexpr int capHeight = 51;

/** A stand-in for the panel: one fader where the editor puts one, with
    nothing else drawn, so that every pixel that is not transparent is the
    cap's. */
struct Panel  : public juce::Component
{
    explicit Panel (int faderX)
    {
        setSize (faderX + capWidth, faderTop + travel + capHeight);
        fader.setRange (0.0, 1.0, 0.0);
        fader.setBounds (faderX, faderTop, capWidth, travel + capHeight);
        addAndMakeVisible (fader);
    }

    /** Puts the cap's top edge `y` logical pixels below the fader's top. */
    void placeCapAt (int y)
    {
        // The middle of the value range that draws the cap there, clear of
        // the rounding at its ends.
        fader.setValue (1.0 - (y + 0.5) / travel, juce::dontSendNotification);
    }

    ImageSlider fader { "fader", greyCaps(), travel };
};

/** Painted as a window at that scale paints it.  (A component snapshot
    rounds the image's size and scales each direction a little
    differently.) */
juce::Image paintedAt (juce::Component& component, float scale)
{
    juce::Image picture (juce::Image::ARGB, (int) std::ceil ((float) component.getWidth() * scale),
                         (int) std::ceil ((float) component.getHeight() * scale), true);
    juce::Graphics g (picture);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, false);
    return picture;
}

/** The physical pixel nearest to a physical coordinate; halves round up. */
int nearestPixel (double physical)
{
    return (int) std::floor (physical + 0.5);
}

int capTopFor (double value)
{
    return (int) (travel * (1.0 - value));
}

//==============================================================================
juce::Image filled (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);
    return image;
}

struct ResampleCase
{
    float scale;
    juce::Point<int> size;   // {} for no picture
    juce::uint32 colour;     // of the resolution taken
};

TEST (ScaledImage, ResampledForAScaleTakesTheFittingResolutionAtTheRoundedSize)
{
    const ScaledImage picture (filled (10, 6, juce::Colours::red), filled (20, 12, juce::Colours::lime),
                               filled (30, 18, juce::Colours::blue));
    const ResampleCase cases[] {
        { 1.25f, { 13, 8 }, 0xff00ff00 },     // 12.5 x 7.5, halves rounded up
        { 1.5f, { 15, 9 }, 0xff00ff00 },
        { 2.5f, { 25, 15 }, 0xff0000ff },
        { 0.5f, { 5, 3 }, 0xffff0000 },
        { 0.0f, {}, 0 },
        { -1.25f, {}, 0 },
        { std::numeric_limits<float>::quiet_NaN(), {}, 0 },
        { std::numeric_limits<float>::infinity(), {}, 0 },
        { 1.0e9f, {}, 0 },
        { 0.01f, {}, 0 },                     // not one pixel left
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("scale " + juce::String (c.scale));
        const auto resampled = picture.resampledFor (c.scale);

        if (c.size == juce::Point<int>())
        {
            EXPECT_FALSE (resampled.isValid());
            continue;
        }

        ASSERT_EQ (juce::Point<int> (resampled.getWidth(), resampled.getHeight()), c.size);
        EXPECT_TRUE (regionMatches (resampled, resampled.getBounds(), filled (c.size.x, c.size.y, juce::Colour (c.colour)), { 0, 0 }));
    }

    EXPECT_FALSE (ScaledImage().resampledFor (1.5f).isValid());
}

TEST (ScaledImage, ResampledPixelsAreTheMeansOfTheAreasTheyCover)
{
    // Opaque white on the left half of the 2x picture, nothing on the
    // right.  At 150 % the 20 columns become 15 and column 7 covers two
    // thirds of a column of each: half covered, and still white, since the
    // means are of premultiplied colours.
    juce::Image twoX (juce::Image::ARGB, 20, 12, true);
    twoX.clear ({ 0, 0, 10, 12 }, juce::Colours::white);
    const ScaledImage picture (juce::Image (juce::Image::ARGB, 10, 6, true), twoX, juce::Image());

    const auto resampled = picture.resampledFor (1.5f);
    ASSERT_EQ (resampled.getWidth(), 15);

    for (int y = 0; y < resampled.getHeight(); ++y)
    {
        EXPECT_TRUE (regionMatches (resampled, { 0, y, 7, 1 }, filled (7, 1, juce::Colours::white), { 0, 0 }));
        EXPECT_TRUE (regionIsTransparent (resampled, { 8, y, 7, 1 }));

        const auto edge = resampled.getPixelAt (7, y);
        EXPECT_NEAR (edge.getAlpha(), 128, 1);
        EXPECT_EQ (edge.getRed(), 255);
        EXPECT_EQ (edge.getBlue(), 255);
    }
}

//==============================================================================
struct WholeScaleCase
{
    float scale;
    double value;
};

TEST (FaderCap, AtWholeScalesIsDrawnAsTheScaledPictureDrawsIt)
{
    // At 100, 200 and 300 % the cap is the 1x, 2x or 3x picture put into
    // its logical place, pixel for pixel as before.
    const WholeScaleCase cases[] {
        { 1.0f, 1.0 }, { 1.0f, 0.123 }, { 1.0f, 0.0 },
        { 2.0f, 1.0 }, { 2.0f, 0.5 }, { 2.0f, 0.123 }, { 2.0f, 0.0 },
        { 3.0f, 0.5 }, { 3.0f, 0.877 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("scale " + juce::String (c.scale) + ", value " + juce::String (c.value));

        Panel panel (84);
        panel.fader.setValue (c.value, juce::dontSendNotification);
        const auto picture = paintedAt (panel, c.scale);

        juce::Image expected (juce::Image::ARGB, picture.getWidth(), picture.getHeight(), true);
        {
            juce::Graphics g (expected);
            g.addTransform (juce::AffineTransform::scale (c.scale));
            g.reduceClipRegion (panel.fader.getBounds());
            g.setOrigin (panel.fader.getPosition());
            panel.fader.capImages.draw (g, { 0, capTopFor (c.value), capWidth, capHeight }, { 0, 0, capWidth, capHeight });
        }

        EXPECT_TRUE (regionMatches (picture, picture.getBounds(), expected, { 0, 0 }));
    }
}

//==============================================================================
struct FractionalScaleCase
{
    float scale;
    juce::Point<int> physicalCapSize;   // the cap's logical size times the scale, rounded
};

struct CapPlace
{
    int faderX;
    double value;
};

TEST (FaderCap, AtFractionalScalesSitsOnWholePhysicalPixelsAndLooksTheSameEverywhere)
{
    // At 125 and 150 % most logical places fall between physical pixels.
    // Laid on whole pixels, the cap covers a whole-pixel rectangle of the
    // rounded size and is the same picture wherever it is: no row or column
    // blends it with what lies beneath differently from place to place.
    const FractionalScaleCase scales[] { { 1.25f, { 88, 64 } }, { 1.5f, { 105, 77 } } };
    const CapPlace places[] {
        { 21, 1.0 }, { 84, 0.5 }, { 145, 0.377 }, { 208, 0.0 }, { 271, 0.999 }, { 358, 0.6123 }, { 421, 0.25 },
    };

    for (const auto& s : scales)
    {
        juce::Image reference;
        juce::Point<int> referenceOrigin;

        for (const auto& place : places)
        {
            SCOPED_TRACE ("scale " + juce::String (s.scale) + ", fader at " + juce::String (place.faderX)
                          + ", value " + juce::String (place.value));

            Panel panel (place.faderX);
            panel.fader.setValue (place.value, juce::dontSendNotification);
            const auto picture = paintedAt (panel, s.scale);

            // A rounded-up cap at the bottom of its travel may reach a row
            // past the fader, which the fader's bounds cut off.
            const juce::Rectangle<int> wholeCap (nearestPixel (place.faderX * (double) s.scale),
                                                 nearestPixel ((faderTop + capTopFor (place.value)) * (double) s.scale),
                                                 s.physicalCapSize.x, s.physicalCapSize.y);
            const auto cap = wholeCap.getIntersection (panel.fader.getBounds().transformedBy (juce::AffineTransform::scale (s.scale)));
            ASSERT_EQ (cap.getPosition(), wholeCap.getPosition());
            ASSERT_GE (cap.getHeight(), s.physicalCapSize.y - 1);

            const auto all = picture.getBounds();
            EXPECT_TRUE (regionIsTransparent (picture, all.withBottom (cap.getY())));
            EXPECT_TRUE (regionIsTransparent (picture, all.withTop (cap.getBottom())));
            EXPECT_TRUE (regionIsTransparent (picture, all.withRight (cap.getX())));
            EXPECT_TRUE (regionIsTransparent (picture, all.withLeft (cap.getRight())));
            EXPECT_EQ (picture.getPixelAt (cap.getCentreX(), cap.getCentreY()).getAlpha(), 255);

            if (! reference.isValid())
            {
                reference = picture;
                referenceOrigin = cap.getPosition();
            }

            EXPECT_TRUE (regionMatches (picture, cap, reference, referenceOrigin));
        }
    }
}

TEST (FaderCap, AtFractionalScalesEachLogicalStepMovesItByTheRoundedStepNeverBack)
{
    for (const float scale : { 1.25f, 1.5f })
    {
        SCOPED_TRACE ("scale " + juce::String (scale));

        Panel panel (21);
        const int column = nearestPixel (21 * (double) scale) + nearestPixel (capWidth * (double) scale) / 2;

        // The first row of the cap's opaque body, down the cap's middle.
        const auto bodyTop = [&] (int logicalTop)
        {
            panel.placeCapAt (logicalTop);
            const auto picture = paintedAt (panel, scale);

            for (int y = 0; y < picture.getHeight(); ++y)
                if (picture.getPixelAt (column, y).getAlpha() == 255)
                    return y;

            return -1;
        };

        const auto physicalTop = [scale] (int logicalTop) { return nearestPixel ((faderTop + logicalTop) * (double) scale); };
        const int bodyBelowTop = bodyTop (0) - physicalTop (0);
        ASSERT_GT (bodyBelowTop, 0);
        int previous = bodyTop (0);

        for (int y = 1; y <= travel; ++y)
        {
            const int top = bodyTop (y);
            EXPECT_EQ (top, physicalTop (y) + bodyBelowTop) << "cap top " << y;
            EXPECT_GE (top - previous, 1) << "cap top " << y;
            previous = top;
        }
    }
}

} // namespace
} // namespace lumbra::test
