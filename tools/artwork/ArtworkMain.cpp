/*  Draws the editor's images (at 1x, 2x and 3x) and builds its typeface, and writes them as the
    files that the resources library embeds; draws the stand-alone
    application's icon into icons/ beside them, in every size it is
    installed in:

        lumbra_artwork <output directory>

    Runs without a display: images are drawn by JUCE's software renderer and
    typefaces are read with FreeType from the font files named at build time,
    so every run on the same system writes the same bytes.  */

#include "AboutArt.h"
#include "BackgroundArt.h"
#include "ControlArt.h"
#include "EditorTypeface.h"
#include "IconArt.h"

#include <iostream>

namespace
{
    using namespace lumbra::artwork;

    bool writeFile (const juce::File& file, const juce::MemoryBlock& data)
    {
        if (data.isEmpty() || ! file.replaceWithData (data.getData(), data.getSize()))
        {
            std::cerr << "lumbra_artwork: cannot write " << file.getFullPathName() << '\n';
            return false;
        }

        return true;
    }

    bool writePng (const juce::File& file, const juce::Image& image)
    {
        juce::MemoryOutputStream encoded;

        if (! juce::PNGImageFormat().writeImageToStream (image, encoded))
        {
            std::cerr << "lumbra_artwork: cannot encode " << file.getFileName() << '\n';
            return false;
        }

        return writeFile (file, encoded.getMemoryBlock());
    }

    bool writeTypeface (const juce::File& file, const juce::File& fontFile)
    {
        juce::String problem;
        const auto typeface = buildEditorTypeface (fontFile, problem);

        if (typeface.isEmpty())
        {
            std::cerr << "lumbra_artwork: " << problem << '\n';
            return false;
        }

        return writeFile (file, typeface);
    }

    /** icons/yim-lumbra-<size>.png for each size of the application icon. */
    bool writeApplicationIcons (const juce::File& outputDirectory)
    {
        const auto iconDirectory = outputDirectory.getChildFile ("icons");

        if (! iconDirectory.createDirectory())
        {
            std::cerr << "lumbra_artwork: cannot create " << iconDirectory.getFullPathName() << '\n';
            return false;
        }

        for (const int size : applicationIconSizes)
            if (! writePng (iconDirectory.getChildFile ("yim-lumbra-" + juce::String (size) + ".png"), drawApplicationIcon (size)))
                return false;

        return true;
    }

    bool writeAllResources (const juce::File& outputDirectory, const juce::File& fontDirectory)
    {
        const ArtworkFonts fonts (fontDirectory);

        if (! fonts.isValid())
        {
            std::cerr << "lumbra_artwork: cannot read the fonts in " << fontDirectory.getFullPathName() << '\n';
            return false;
        }

        if (! outputDirectory.createDirectory())
        {
            std::cerr << "lumbra_artwork: cannot create " << outputDirectory.getFullPathName() << '\n';
            return false;
        }

        const auto out = [&] (const char* name) { return outputDirectory.getChildFile (name); };

        if (! (writePng (out ("editor-background.png"), drawBackground (fonts))
               && writePng (out ("fader-cap-grey.png"), drawFaderCap (CapFinish::grey))
               && writePng (out ("fader-cap-red.png"), drawFaderCap (CapFinish::red))
               && writePng (out ("lamp-strip.png"), drawLampStrip())
               && writePng (out ("about.png"), drawAboutImage (fonts))))
            return false;

        // The same images at two and three times the pixels, for displays
        // that show the editor at 125 % and more: <name>-2x.png, <name>-3x.png.
        for (const int scale : { 2, 3 })
        {
            const auto scaled = [&] (const char* name) { return out ((juce::String (name) + "-" + juce::String (scale) + "x.png").toRawUTF8()); };

            if (! (writePng (scaled ("editor-background"), drawBackground (fonts, scale))
                   && writePng (scaled ("fader-cap-grey"), drawFaderCap (CapFinish::grey, scale))
                   && writePng (scaled ("fader-cap-red"), drawFaderCap (CapFinish::red, scale))
                   && writePng (scaled ("lamp-strip"), drawLampStrip (scale))
                   && writePng (scaled ("about"), drawAboutImage (fonts, scale))))
                return false;
        }

        return writeTypeface (out ("editor-typeface.zlib"),
                              fontDirectory.getChildFile (ArtworkFonts::regularFileName))
            && writeApplicationIcons (outputDirectory);
    }
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: lumbra_artwork <output directory>\n";
        return 2;
    }

    const auto outputDirectory = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const auto succeeded = writeAllResources (outputDirectory, juce::File (LUMBRA_ARTWORK_FONT_DIRECTORY));

    // The font machinery keeps singletons that would otherwise be reported
    // as leaks when the program ends.
    juce::DeletedAtShutdown::deleteAll();

    return succeeded ? 0 : 1;
}
