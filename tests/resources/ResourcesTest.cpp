/*
 * Tests the pictures and typeface compiled into the program as byte arrays. Each EmbeddedFile
 * pairs an array and its size with the file name the artwork program should write. decode turns
 * the bytes into a juce::Image, and small pixel helpers feed checks on size, PNG header, opacity,
 * lamp colours and fader cap width. A CustomTypeface subclass records each character the embedded
 * typeface could not supply. The last test runs the artwork program into a fresh folder and
 * requires every file in allFiles to match the embedded bytes exactly.
 */
#include "EmbeddedResources.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace
{

// fileName serves both as trace text and as the name looked for in the artwork program's output
// folder.
struct EmbeddedFile
{
    const char* fileName;
    const unsigned char* data;
    int size;
};

const EmbeddedFile background { "editor-background.png", lumbra::resource_YimComponent_bmp00128_png,
                                lumbra::resource_YimComponent_bmp00128_pngSize };
const EmbeddedFile greyCap { "fader-cap-grey.png", lumbra::resource_YimComponent_bmp00129_png,
                             lumbra::resource_YimComponent_bmp00129_pngSize };
const EmbeddedFile redCap { "fader-cap-red.png", lumbra::resource_YimComponent_bmp00130_png,
                            lumbra::resource_YimComponent_bmp00130_pngSize };
const EmbeddedFile lampStrip { "lamp-strip.png", lumbra::resource_YimComponent_bmp00132_png,
                               lumbra::resource_YimComponent_bmp00132_pngSize };
const EmbeddedFile typeface { "editor-typeface.zlib", lumbra::temp1, lumbra::temp1Size };
const EmbeddedFile aboutPicture { "about.png", lumbra::temp2, lumbra::temp2Size };

// The same pictures at two and three times the pixels.
const EmbeddedFile editorBackground2x { "editor-background-2x.png", lumbra::resource_editor_background_2x_png, lumbra::resource_editor_background_2x_pngSize };
const EmbeddedFile faderCapGrey2x { "fader-cap-grey-2x.png", lumbra::resource_fader_cap_grey_2x_png, lumbra::resource_fader_cap_grey_2x_pngSize };
const EmbeddedFile faderCapRed2x { "fader-cap-red-2x.png", lumbra::resource_fader_cap_red_2x_png, lumbra::resource_fader_cap_red_2x_pngSize };
const EmbeddedFile lampStrip2x { "lamp-strip-2x.png", lumbra::resource_lamp_strip_2x_png, lumbra::resource_lamp_strip_2x_pngSize };
const EmbeddedFile about2x { "about-2x.png", lumbra::resource_about_2x_png, lumbra::resource_about_2x_pngSize };
const EmbeddedFile editorBackground3x { "editor-background-3x.png", lumbra::resource_editor_background_3x_png, lumbra::resource_editor_background_3x_pngSize };
const EmbeddedFile faderCapGrey3x { "fader-cap-grey-3x.png", lumbra::resource_fader_cap_grey_3x_png, lumbra::resource_fader_cap_grey_3x_pngSize };
const EmbeddedFile faderCapRed3x { "fader-cap-red-3x.png", lumbra::resource_fader_cap_red_3x_png, lumbra::resource_fader_cap_red_3x_pngSize };
const EmbeddedFile lampStrip3x { "lamp-strip-3x.png", lumbra::resource_lamp_strip_3x_png, lumbra::resource_lamp_strip_3x_pngSize };
const EmbeddedFile about3x { "about-3x.png", lumbra::resource_about_3x_png, lumbra::resource_about_3x_pngSize };

// All sixteen embedded files, the typeface among them; only the artwork test walks this list.
const EmbeddedFile* const allFiles[] { &background, &greyCap, &redCap, &lampStrip, &typeface, &aboutPicture,
                                       &editorBackground2x, &faderCapGrey2x, &faderCapRed2x, &lampStrip2x, &about2x,
                                       &editorBackground3x, &faderCapGrey3x, &faderCapRed3x, &lampStrip3x, &about3x };

// loadFrom picks the decoder from the bytes themselves; a failure gives an invalid Image, which
// callers test with isValid.
juce::Image decode (const EmbeddedFile& file)
{
    return juce::ImageFileFormat::loadFrom (file.data, (size_t) file.size);
}

/** PNG keeps bit depth and colour type in the header chunk at bytes 24 and 25. */
bool isEightBitRgbaPng (const EmbeddedFile& file)
{
    const unsigned char signature[] { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    // The size check makes bytes 24 and 25 readable; in PNG terms 8 is the bit depth and 6 the
    // colour type for truecolour with alpha.
    return file.size > 26 && std::equal (std::begin (signature), std::end (signature), file.data)
        && file.data[24] == 8 && file.data[25] == 6;
}

// Stops at the first pixel whose alpha is below 255; an image with no pixels counts as opaque.
bool isOpaqueEverywhere (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 255)
                return false;

    return true;
}

/** The columns from the first to the last one that holds a fully opaque pixel. */
juce::Range<int> opaqueColumns (const juce::Image& image)
{
    // Starts empty. The first column holding an opaque pixel sets [x, x + 1), and each later one
    // widens it by union, so opaque pixels in columns 10 and 59 give [10, 60) of length 50, with
    // any clear columns between included. With no opaque pixel the range stays empty.
    juce::Range<int> columns;

    for (int x = 0; x < image.getWidth(); ++x)
    {
        for (int y = 0; y < image.getHeight(); ++y)
        {
            if (image.getPixelAt (x, y).getAlpha() == 255)
            {
                const juce::Range<int> column (x, x + 1);
                columns = columns.isEmpty() ? column : columns.getUnionWith (column);
                // One opaque pixel settles the column, so the rest of it is skipped.
                break;
            }
        }
    }

    return columns;
}

juce::Colour averageColour (const juce::Image& image, juce::Rectangle<int> area)
{
    float red = 0.0f, green = 0.0f, blue = 0.0f;

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            red += pixel.getFloatRed();
            green += pixel.getFloatGreen();
            blue += pixel.getFloatBlue();
        }
    }

    // Channels are summed as floats and divided by the pixel count; alpha is ignored and the
    // result is opaque.
    const auto count = (float) (area.getWidth() * area.getHeight());
    return juce::Colour::fromFloatRGBA (red / count, green / count, blue / count, 1.0f);
}

//==============================================================================
struct ImageShape
{
    const EmbeddedFile& file;
    int width;
    int height;
};

TEST (EmbeddedImages, AreEightBitRgbaPngsOfTheirLayoutSize)
{
    // The 2x and 3x entries are exactly twice and three times the base sizes, e.g. 588 x 363, then
    // 1176 x 726, then 1764 x 1089.
    const ImageShape shapes[] {
        { background, 588, 363 },
        { greyCap, 70, 51 },
        { redCap, 70, 51 },
        { lampStrip, 34, 38 },
        { aboutPicture, 586, 362 },
        { editorBackground2x, 1176, 726 },
        { faderCapGrey2x, 140, 102 },
        { faderCapRed2x, 140, 102 },
        { lampStrip2x, 68, 76 },
        { about2x, 1172, 724 },
        { editorBackground3x, 1764, 1089 },
        { faderCapGrey3x, 210, 153 },
        { faderCapRed3x, 210, 153 },
        { lampStrip3x, 102, 114 },
        { about3x, 1758, 1086 },
    };

    for (auto& shape : shapes)
    {
        SCOPED_TRACE (shape.file.fileName);
        EXPECT_TRUE (isEightBitRgbaPng (shape.file));

        const auto image = decode (shape.file);
        // ASSERT ends the whole test at the first file that does not decode, so the size checks
        // never run on an invalid image.
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), shape.width);
        EXPECT_EQ (image.getHeight(), shape.height);
    }
}

TEST (EmbeddedImages, PanelAndAboutPictureCoverTheWindowWithoutHoles)
{
    EXPECT_TRUE (isOpaqueEverywhere (decode (background)));
    EXPECT_TRUE (isOpaqueEverywhere (decode (aboutPicture)));

    for (const auto* file : { &editorBackground2x, &editorBackground3x, &about2x, &about3x })
        EXPECT_TRUE (isOpaqueEverywhere (decode (*file))) << file->fileName;
}

TEST (EmbeddedImages, LampStripShowsTheDarkLampAboveTheLitRedLamp)
{
    const auto strip = decode (lampStrip);
    const auto frameHeight = strip.getHeight() / 2;
    // The strip holds two frames stacked vertically: 38 rows split into 19 each.
    ASSERT_EQ (frameHeight, 19);

    // The lamp's lens is the middle of each frame.
    const auto lensOf = [&] (int frame)
    {
        // The area leaves 8 columns at each side and 6 rows at the top and bottom of the frame;
        // for frame 1 of the 34-pixel-wide strip it covers x 8 to 25 and y 25 to 31.
        return averageColour (strip, { 8, frame * frameHeight + 6, strip.getWidth() - 16, frameHeight - 12 });
    };
    const auto dark = lensOf (0);
    const auto lit = lensOf (1);

    EXPECT_LT (dark.getBrightness(), 0.3f);
    EXPECT_GT (lit.getBrightness(), 0.7f);
    // The lit lens must be mostly red, with red more than twice both green and blue.
    EXPECT_GT (lit.getRed(), 2 * lit.getGreen());
    EXPECT_GT (lit.getRed(), 2 * lit.getBlue());
}

TEST (EmbeddedImages, FaderCapsAreCentredHandlesNarrowerThanTheFaderSpacing)
{
    // The high cut and room size faders stand only 61 pixels apart; a wider
    // handle would touch its neighbour when both sit at the same height.
    constexpr int narrowestFaderSpacing = 61;

    for (auto* cap : { &greyCap, &redCap })
    {
        SCOPED_TRACE (cap->fileName);
        const auto image = decode (*cap);
        const auto handle = opaqueColumns (image);

        EXPECT_LT (handle.getLength(), narrowestFaderSpacing);
        // start + end is twice the span's midpoint, so matching the width within 2 puts the
        // handle's centre within one pixel of the image centre; width 70 with columns [10, 60)
        // gives exactly 70.
        EXPECT_NEAR (handle.getStart() + handle.getEnd(), image.getWidth(), 2);
        // Transparent corners show that the handle does not fill the picture's box.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (image.getWidth() - 1, image.getHeight() - 1).getAlpha(), 0);
    }

    // (35, 15) lies inside both caps: the grey cap needs red and blue close together, the red cap
    // needs red over twice blue.
    const auto grey = decode (greyCap).getPixelAt (35, 15);
    const auto red = decode (redCap).getPixelAt (35, 15);
    EXPECT_LT (std::abs (grey.getRed() - grey.getBlue()), 24);
    EXPECT_GT (red.getRed(), 2 * red.getBlue());
}

//==============================================================================
/** Reads the typeface like the editor does, and notes every character it
    had to look for elsewhere because the stream did not hold its glyph. */
class TypefaceProbe : public juce::CustomTypeface
{
public:
    using CustomTypeface::CustomTypeface;

    // Filled only by loadGlyphIfPossible, which CustomTypeface calls for a character whose glyph
    // its stream did not hold.
    juce::Array<juce::juce_wchar> missingCharacters;

protected:
    bool loadGlyphIfPossible (juce::juce_wchar character) override
    {
        missingCharacters.addIfNotAlreadyThere (character);
        // Returning false adds no glyph; addIfNotAlreadyThere keeps each character listed once
        // however often it is asked for.
        return false;
    }
};

TEST (EmbeddedTypeface, HoldsEveryGlyphFromU0001ToU00FF)
{
    juce::MemoryInputStream stream (typeface.data, (size_t) typeface.size, false);
    // Typefaces are reference counted, so the probe is held by a ReferenceCountedObjectPtr and
    // deleted when that goes out of scope.
    const juce::ReferenceCountedObjectPtr<TypefaceProbe> probe (new TypefaceProbe (stream));

    EXPECT_EQ (probe->getName(), "Electronic Highway Sign");
    EXPECT_FLOAT_EQ (probe->getAscent(), 0.8421053f);

    // Measuring each one-character string forces a glyph lookup for every character from U+0001 to
    // U+00FF; U+0000 is left out.
    for (juce::juce_wchar c = 0x01; c <= 0xff; ++c)
        probe->getStringWidth (juce::String::charToString (c));

    // Spot checks at three points of the range: 'A', 'é' and 'ÿ', the last code point tested.
    // Widths are in units of the font height, so each glyph must be wider than 0.3 of it.
    for (juce::juce_wchar c : { 0x41, 0xe9, 0xff })
    {
        SCOPED_TRACE ("U+" + juce::String::toHexString ((int) c).paddedLeft ('0', 4).toStdString());
        juce::Path outline;
        EXPECT_TRUE (probe->getOutlineForGlyph ((int) c, outline));
        EXPECT_FALSE (outline.isEmpty());
        EXPECT_GT (probe->getStringWidth (juce::String::charToString (c)), 0.3f);
    }

    // Checked last, after every lookup above has had its chance to record a gap.
    EXPECT_TRUE (probe->missingCharacters.isEmpty());
}

//==============================================================================
struct ProgramRun
{
    bool succeeded;
    juce::String output;
};

ProgramRun runArtworkProgramInto (const juce::File& directory)
{
    juce::ChildProcess program;

    // The program gets the target folder as its only argument; if it cannot start, the result is
    // false with a message in place of output.
    if (! program.start (juce::StringArray { LUMBRA_ARTWORK_PROGRAM, directory.getFullPathName() }))
        return { false, "cannot start " LUMBRA_ARTWORK_PROGRAM };

    // readAllProcessOutput reads until the child closes its output, then waitForProcessToFinish
    // (-1) waits with no time limit before the exit code is read; only code 0 counts as success.
    const auto output = program.readAllProcessOutput();
    program.waitForProcessToFinish (-1);
    return { program.getExitCode() == 0, output };
}

struct TemporaryDirectory
{
    // getNonexistentChildFile only picks an unused name and does not create the folder; whatever
    // the program writes into it is removed with it.
    ~TemporaryDirectory()    { path.deleteRecursively(); }

    const juce::File path = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("lumbra-artwork", {}, false);
};

TEST (ArtworkProgram, DrawsExactlyTheEmbeddedFiles)
{
    const TemporaryDirectory directory;
    const auto run = runArtworkProgramInto (directory.path);
    ASSERT_TRUE (run.succeeded) << run.output;

    for (auto* file : allFiles)
    {
        SCOPED_TRACE (file->fileName);
        juce::MemoryBlock drawn;
        EXPECT_TRUE (directory.path.getChildFile (file->fileName).loadFileAsData (drawn));
        // Compared byte for byte, so a file with the same pixels but a different encoding also
        // fails.
        EXPECT_TRUE (drawn.matches (file->data, (size_t) file->size))
            << "resources/ no longer matches the artwork program: build the target "
               "lumbra_regenerate_artwork and commit the files it writes";
    }
}

} // namespace
