#pragma once

/*  The editor's images and typeface, built into the plug-in so that it reads
    no files at run time.  Each array holds the file's bytes followed by two
    zero bytes; the matching Size constant is the file's own length, which is
    what the loaders are given.

    The files live beside this header and are drawn by tools/artwork.  */

namespace lumbra
{

/** editor-background.png: the editor's panel, 588 x 363; its size is the editor's size. */
extern const unsigned char resource_YimComponent_bmp00128_png[];
extern const int resource_YimComponent_bmp00128_pngSize;

/** fader-cap-grey.png: the cap of the tone and time faders, 70 x 51. */
extern const unsigned char resource_YimComponent_bmp00129_png[];
extern const int resource_YimComponent_bmp00129_pngSize;

/** fader-cap-red.png: the cap of the dry and wet faders, 70 x 51. */
extern const unsigned char resource_YimComponent_bmp00130_png[];
extern const int resource_YimComponent_bmp00130_pngSize;

/** lamp-strip.png: the lamp buttons, 34 x 38; the dark frame (34 x 19) above the lit one. */
extern const unsigned char resource_YimComponent_bmp00132_png[];
extern const int resource_YimComponent_bmp00132_pngSize;

/** editor-typeface.zlib: the editor's typeface, as juce::CustomTypeface's
    stream constructor reads it (a zlib stream of the serialised glyphs). */
extern const unsigned char temp1[];
extern const int temp1Size;

/** about.png: the about screen's picture, 586 x 362. */
extern const unsigned char temp2[];
extern const int temp2Size;

/** The images above at two and three times the pixels in each direction:
    the same drawing for displays that show the editor larger.  Each is
    resource_<file name with underscores>_<scale>x_png, for example
    resource_editor_background_2x_png for editor-background-2x.png. */
extern const unsigned char resource_editor_background_2x_png[];
extern const int resource_editor_background_2x_pngSize;
extern const unsigned char resource_fader_cap_grey_2x_png[];
extern const int resource_fader_cap_grey_2x_pngSize;
extern const unsigned char resource_fader_cap_red_2x_png[];
extern const int resource_fader_cap_red_2x_pngSize;
extern const unsigned char resource_lamp_strip_2x_png[];
extern const int resource_lamp_strip_2x_pngSize;
extern const unsigned char resource_about_2x_png[];
extern const int resource_about_2x_pngSize;

extern const unsigned char resource_editor_background_3x_png[];
extern const int resource_editor_background_3x_pngSize;
extern const unsigned char resource_fader_cap_grey_3x_png[];
extern const int resource_fader_cap_grey_3x_pngSize;
extern const unsigned char resource_fader_cap_red_3x_png[];
extern const int resource_fader_cap_red_3x_pngSize;
extern const unsigned char resource_lamp_strip_3x_png[];
extern const int resource_lamp_strip_3x_pngSize;
extern const unsigned char resource_about_3x_png[];
extern const int resource_about_3x_pngSize;

} // namespace lumbra
