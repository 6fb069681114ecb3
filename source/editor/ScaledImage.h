#pragma once

#include <juce_graphics/juce_graphics.h>

namespace lumbra
{

/** One picture of the editor at up to three resolutions: its design size
    (1x) and, where drawn, two and three times the pixels (2x, 3x).

    Sizes and areas are given in the design's units; a paint picks the
    resolution that best matches the physical pixels it draws to (1x up to
    100 %, 2x up to 200 %, 3x above) and draws it into the same logical
    area, so at 200 % and 300 % the picture meets the display pixel for
    pixel and at 125 % or 150 % it is a reduction, never an enlargement.
    A resolution that is missing or does not match the design size is
    replaced by the next lower one.

    Pictures embedded in memory are decoded when first drawn: an editor
    shown at 100 % never holds the larger ones (at 3x the panel alone is
    nearly 8 MB of pixels).  Message thread only. */
class ScaledImage
{
public:
    ScaledImage() = default;

    /** The picture at its design size only (implicit, so that a plain
        image can stand wherever a scaled one is taken). */
    ScaledImage (const juce::Image& oneX);   // NOLINT (google-explicit-constructor)

    ScaledImage (const juce::Image& oneX, const juce::Image& twoX, const juce::Image& threeX);

    /** From PNG files embedded in memory; 2x and 3x may be null.  The 1x
        picture is decoded at once, the larger ones only when drawn; their
        sizes are read from their PNG headers. */
    static ScaledImage fromMemory (const void* oneX, int oneXSize,
                                   const void* twoX, int twoXSize,
                                   const void* threeX, int threeXSize);

    /** The resolution (1, 2 or 3) drawn at a physical scale. */
    int resolutionFor (float physicalScale) const noexcept;

    /** The picture at a resolution, as resolutionFor falls back. */
    const juce::Image& atResolution (int resolution) const;

    const juce::Image& designImage() const noexcept    { return images[0]; }
    bool isDecoded (int resolution) const noexcept;
    int getWidth() const noexcept                      { return images[0].getWidth(); }
    int getHeight() const noexcept                     { return images[0].getHeight(); }
    bool isValid() const noexcept                      { return images[0].isValid(); }

    /** Draws `source` (in design units) of the picture into `destination`,
        at the resolution that suits `g`. */
    void draw (juce::Graphics& g, juce::Rectangle<int> destination, juce::Rectangle<int> source) const;

    /** Draws the whole picture at its design size with its top left at `origin`. */
    void drawAt (juce::Graphics& g, juce::Point<int> origin) const;

    /** The picture for a physical scale, at whole physical pixels: the
        resolution that suits the scale, reduced to the design size times
        the scale, each side rounded to the nearest pixel, each new pixel
        the area-weighted mean of the pixels it covers.  Meant for scales
        between whole ones, to be drawn pixel for pixel; null for an invalid
        picture or a scale that leaves no pixel. */
    juce::Image resampledFor (float physicalScale) const;

private:
    struct Embedded
    {
        const void* data = nullptr;
        int size = 0;
    };

    /** The picture at an available resolution, decoded now if need be; a
        picture that fails to decode is taken as missing from then on. */
    const juce::Image& imageAt (int resolution) const;

    mutable juce::Image images[3];
    mutable bool available[3] {};
    Embedded embedded[3];
};

} // namespace lumbra
