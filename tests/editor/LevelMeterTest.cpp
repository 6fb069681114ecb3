#include "EditorTestSupport.h"

#include <cmath>
#include <set>

namespace lumbra::test
{
namespace
{

enum class Led { dark, green, yellow, red, other };

const char* nameOf (Led led)
{
    switch (led)
    {
        case Led::dark:    return "dark";
        case Led::green:   return "green";
        case Led::yellow:  return "yellow";
        case Led::red:     return "red";
        case Led::other:   break;
    }

    return "other";
}

/** How one LED looks: a 26 x 3 bar, a 22 x 1 line one pixel below its top
    edge and two pixels in from its left, and for a lit LED a 3 x 1
    highlight three pixels in. */
struct LedLook
{
    Led led;
    juce::uint32 bar, line, highlight;
};

const LedLook looks[] {
    { Led::dark,   0xff0f0f0f, 0xff1e1e1e, 0xff1e1e1e },
    { Led::green,  0xff006400, 0xff00c800, 0xff3ad43a },
    { Led::yellow, 0xff646400, 0xffc8c800, 0xffd4d43a },
    { Led::red,    0xff640000, 0xffc80000, 0xffd43a3a },
};

constexpr int ledsPerColumn = 49;
constexpr int leftColumnX = 8;
constexpr int rightColumnX = 42;

/** The y of the k-th LED from the bottom. */
constexpr int ledY (int k)    { return 209 - 4 * k; }

juce::Rectangle<int> ledArea (int columnX, int k)    { return { columnX, ledY (k), 26, 3 }; }

juce::uint32 expectedPixel (const LedLook& look, int dx, int dy)
{
    if (dy == 1 && dx >= 3 && dx < 6)
        return look.highlight;

    if (dy == 1 && dx >= 2 && dx < 24)
        return look.line;

    return look.bar;
}

Led ledAt (const juce::Image& meter, int columnX, int k)
{
    for (const auto& look : looks)
    {
        bool matches = true;

        for (int dy = 0; dy < 3 && matches; ++dy)
            for (int dx = 0; dx < 26 && matches; ++dx)
                matches = meter.getPixelAt (columnX + dx, ledY (k) + dy).getARGB() == expectedPixel (look, dx, dy);

        if (matches)
            return look.led;
    }

    return Led::other;
}

std::string columnOf (const juce::Image& meter, int columnX)
{
    std::string leds;

    for (int k = 0; k < ledsPerColumn; ++k)
        leds += std::string (k == 0 ? "" : " ") + nameOf (ledAt (meter, columnX, k));

    return leds;
}

/** The lowest `lit` LEDs lit: green up to slot 132, yellow up to 184, red
    above; the rest dark. */
std::string expectedColumn (int lit)
{
    std::string leds;

    for (int k = 0; k < ledsPerColumn; ++k)
    {
        const int slot = 4 * k;
        const auto led = k >= lit ? Led::dark : slot <= 132 ? Led::green : slot <= 184 ? Led::yellow : Led::red;
        leds += std::string (k == 0 ? "" : " ") + nameOf (led);
    }

    return leds;
}

struct MeterSession
{
    MeterSession()
    {
        meter.setBounds (0, 0, 77, 254);
    }

    /** One tick with the peaks the audio thread has raised since the last. */
    void tick (float left, float right)
    {
        processor.engine->outputPeaks[0].store (left);
        processor.engine->outputPeaks[1].store (right);
        meter.timerCallback();
    }

    YimCore processor;
    YimMeter meter { &processor };
};

//==============================================================================
TEST (LevelMeter, SilenceShowsEveryLedDarkAndPaintsNothingElse)
{
    MeterSession session;
    session.tick (0.0f, 0.0f);
    const auto picture = snapshotOf (session.meter);

    EXPECT_EQ (columnOf (picture, leftColumnX), expectedColumn (0));
    EXPECT_EQ (columnOf (picture, rightColumnX), expectedColumn (0));

    juce::RectangleList<int> leds;

    for (int k = 0; k < ledsPerColumn; ++k)
    {
        leds.add (ledArea (leftColumnX, k));
        leds.add (ledArea (rightColumnX, k));
    }

    for (int y = 0; y < picture.getHeight(); ++y)
    {
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            if (! leds.containsPoint ({ x, y }))
            {
                ASSERT_EQ (picture.getPixelAt (x, y).getAlpha(), 0) << "at " << x << ", " << y;
            }
        }
    }
}

struct SteadyCase
{
    float peak;
    int channel;
    int lit;
};

TEST (LevelMeter, SteadySignalLightsTheLowestLedsOfItsOwnColumn)
{
    // Display value d = 1 - logScaled (1 - peak), painted after the 0.004
    // fall, lit slots = (d - 0.004) * 193 truncated, LEDs = slots 0, 4, ...
    // below that.
    const SteadyCase cases[] {
        { 0.01f, 0, 2 },      // d 0.031, 5 slots
        { 0.1f, 1, 13 },      // d 0.2725, 51 slots
        { 0.25f, 0, 27 },     // d 0.5549, 106 slots
        { 0.5f, 1, 39 },      // d 0.81726, painted 0.81326, 156 slots
        { 0.75f, 0, 45 },     // d 0.9413, 180 slots
        { 1.0f, 1, 48 },      // d 1, painted 0.996, 192 slots
        { 1.02f, 0, 48 },     // d 1.00306, 192 slots
        { 1.03f, 1, 49 },     // d 1.00452, 193 slots
        { 1000.0f, 0, 49 },   // d 1 + 1/19; never more than the column
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("peak " + juce::String (c.peak) + (c.channel == 0 ? " left" : " right"));

        MeterSession session;

        for (int i = 0; i < 10; ++i)
            session.tick (c.channel == 0 ? c.peak : 0.0f, c.channel == 1 ? c.peak : 0.0f);

        const auto picture = snapshotOf (session.meter);
        EXPECT_EQ (columnOf (picture, leftColumnX), expectedColumn (c.channel == 0 ? c.lit : 0));
        EXPECT_EQ (columnOf (picture, rightColumnX), expectedColumn (c.channel == 1 ? c.lit : 0));
    }
}

struct TickCase
{
    float peak;
    float storedAfter;    // lowered by 0.01, held to 0..1
    float displayValue;   // 1 - logScaled (1 - peak) of the value taken
};

TEST (LevelMeter, TickLowersAndClampsTheStoredPeaksAndShowsTheValueTaken)
{
    const TickCase cases[] {
        { 0.5f, 0.49f, 0.817256f },
        { 1.5f, 1.0f, 1.0408628f },   // (1 - 20^-0.5) / 19 above 1
        { 0.004f, 0.0f, 0.0125381f },
        { 0.0f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("peak " + juce::String (c.peak));

        MeterSession session;
        session.tick (c.peak, c.peak);
        const auto& engine = *session.processor.engine;

        for (int channel = 0; channel < 2; ++channel)
        {
            EXPECT_FLOAT_EQ (engine.outputPeaks[channel].load(), c.storedAfter);
            EXPECT_NEAR (engine.meterLevels[channel].load(), c.displayValue, 2.0e-6f);
        }

        EXPECT_NEAR (session.meter.levelLeft, std::max (0.0f, c.displayValue - 0.004f), 2.0e-6f);
        EXPECT_NEAR (session.meter.levelRight, std::max (0.0f, c.displayValue - 0.004f), 2.0e-6f);
    }
}

TEST (LevelMeter, BurstFadesOutWithinTheDecayAndFallTimes)
{
    MeterSession session;
    auto& peaks = session.processor.engine->outputPeaks;
    peaks[0].store (1.0f);

    const auto ticks = [&] (int count)
    {
        for (int i = 0; i < count; ++i)
            session.meter.timerCallback();
    };

    // The stored peak loses 0.01 per tick: 100 ticks, give or take the
    // rounding of the steps.
    ticks (99);
    EXPECT_GT (peaks[0].load(), 0.0f);
    ticks (2);
    EXPECT_EQ (peaks[0].load(), 0.0f);

    // The held level falls 0.004 per tick from where the fading peak left
    // it (about 0.64 at tick 101): dark after about 260 ticks.
    ticks (250 - 101);
    EXPECT_NE (columnOf (snapshotOf (session.meter), leftColumnX), expectedColumn (0));
    ticks (15);
    EXPECT_EQ (columnOf (snapshotOf (session.meter), leftColumnX), expectedColumn (0));
    EXPECT_EQ (columnOf (snapshotOf (session.meter), rightColumnX), expectedColumn (0));
}

//==============================================================================
/** Records the areas the meter asks to repaint: the framework hands every
    repaint request of a component with a cached image to that image. */
class RepaintRecorder  : public juce::CachedComponentImage
{
public:
    explicit RepaintRecorder (std::vector<juce::Rectangle<int>>& areasToFill) : areas (areasToFill) {}

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override                               { areas.push_back ({ 0, 0, 77, 254 }); return true; }
    bool invalidate (const juce::Rectangle<int>& area) override { areas.push_back (area); return true; }
    void releaseResources() override {}

private:
    std::vector<juce::Rectangle<int>>& areas;
};

/** The area of the LEDs `from` to `to` (inclusive) of one column. */
juce::Rectangle<int> ledsArea (int columnX, int from, int to)
{
    return ledArea (columnX, from).getUnion (ledArea (columnX, to));
}

struct RepaintCase
{
    const char* what;
    float left, right;   // the peaks of every tick
    int ticks;
    std::vector<juce::Rectangle<int>> areasOfTheLastTick;
};

TEST (LevelMeter, ATickRepaintsOnlyTheLedsWhoseStateChanged)
{
    const RepaintCase cases[] {
        { "silence", 0.0f, 0.0f, 50, {} },
        { "a steady signal after its first tick", 0.5f, 0.0f, 20, {} },
        { "a steady signal in both columns", 0.25f, 0.1f, 20, {} },
        { "a first tick of 0.5 on the left", 0.5f, 0.0f, 1, { ledsArea (leftColumnX, 0, 38) } },
        { "a first tick of 0.1 on the right", 0.0f, 0.1f, 1, { ledsArea (rightColumnX, 0, 12) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        MeterSession session;
        std::vector<juce::Rectangle<int>> areas;
        session.meter.setVisible (true);   // a hidden component asks for no repaint
        session.meter.setCachedComponentImage (new RepaintRecorder (areas));

        for (int i = 0; i < c.ticks; ++i)
        {
            areas.clear();
            session.tick (c.left, c.right);
        }

        EXPECT_EQ (areas, c.areasOfTheLastTick);
        session.meter.setCachedComponentImage (nullptr);
    }
}

TEST (LevelMeter, AFallingLevelRepaintsJustTheLedThatGoesDark)
{
    MeterSession session;
    session.tick (0.5f, 0.0f);   // 39 LEDs lit on the left

    std::vector<juce::Rectangle<int>> areas;
    session.meter.setVisible (true);
    session.meter.setCachedComponentImage (new RepaintRecorder (areas));
    int ticksWithRepaint = 0;

    // Silence from here: the held level falls 0.004 a tick, a little less
    // than one slot (1/193), so at most one LED goes dark per tick.
    for (int i = 0; i < 400; ++i)
    {
        areas.clear();
        session.meter.timerCallback();

        for (const auto& area : areas)
        {
            EXPECT_EQ (area.getX(), leftColumnX);
            EXPECT_EQ (area.getHeight(), 3) << "tick " << i;
        }

        ticksWithRepaint += areas.empty() ? 0 : 1;
    }

    EXPECT_EQ (ticksWithRepaint, 39);
    EXPECT_EQ (columnOf (snapshotOf (session.meter), leftColumnX), expectedColumn (0));
    session.meter.setCachedComponentImage (nullptr);
}

TEST (LevelMeter, LedsAtTwoAndThreeTimesAreDrawnAtTheFullResolution)
{
    // The LEDs copied from the cached images are, pixel for pixel, what the
    // drawing routines draw at that scale directly.
    for (const float scale : { 2.0f, 3.0f })
    {
        SCOPED_TRACE ("scale " + juce::String (scale));

        MeterSession session;
        session.tick (1.0f, 0.25f);   // 48 and 27 LEDs lit

        // Painted as a window at that scale paints it.  (A component
        // snapshot rounds the image's size and scales each direction a
        // little differently.)
        juce::Image picture (juce::Image::ARGB, (int) std::ceil (77.0f * scale), (int) std::ceil (254.0f * scale), true);
        {
            juce::Graphics g (picture);
            g.addTransform (juce::AffineTransform::scale (scale));
            session.meter.paintEntireComponent (g, false);
        }
        ASSERT_EQ (picture.getWidth(), (int) (77 * scale));

        juce::Image expected (juce::Image::ARGB, picture.getWidth(), picture.getHeight(), true);
        {
            juce::Graphics g (expected);
            g.addTransform (juce::AffineTransform::scale (scale));

            for (int k = 0; k < ledsPerColumn; ++k)
            {
                const int slot = 4 * k;
                const auto colour = slot <= 132 ? session.meter.greenColour
                                  : slot <= 184 ? session.meter.yellowColour
                                                : session.meter.redColour;

                for (const auto& [columnX, lit] : { std::pair { leftColumnX, 48 }, std::pair { rightColumnX, 27 } })
                {
                    if (k < lit)
                        session.meter.drawGlowLed (g, columnX, ledY (k), colour);
                    else
                        session.meter.drawDarkLed (g, columnX, ledY (k));
                }
            }
        }

        EXPECT_TRUE (regionMatches (picture, picture.getBounds(), expected, { 0, 0 }));
    }
}

TEST (LevelMeter, LedsAtFractionalScalesKeepWholePixelsOfTheirColours)
{
    // At 125 % and 150 % an LED's bars fall between physical pixels.  They
    // are laid on whole pixels instead, and each LED is copied whole, so the
    // meter shows only the LEDs' own colours (no edge blended with the
    // background) and every LED keeps a row of its full colour.
    for (const float scale : { 1.25f, 1.5f })
    {
        SCOPED_TRACE ("scale " + juce::String (scale));

        MeterSession session;
        session.tick (1.0f, 0.25f);   // 48 and 27 LEDs lit

        // Painted as a window at that scale paints it.  (A component
        // snapshot rounds the image's size and scales each direction a
        // little differently.)
        juce::Image picture (juce::Image::ARGB, (int) std::ceil (77.0f * scale), (int) std::ceil (254.0f * scale), true);
        {
            juce::Graphics g (picture);
            g.addTransform (juce::AffineTransform::scale (scale));
            session.meter.paintEntireComponent (g, false);
        }

        std::set<juce::uint32> ledColours { 0 };

        for (const auto& look : looks)
            ledColours.insert ({ look.bar, look.line, look.highlight });

        int foreign = 0;

        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                foreign += ledColours.count (picture.getPixelAt (x, y).getARGB()) == 0 ? 1 : 0;

        EXPECT_EQ (foreign, 0);

        // Down the middle of each column: one run of the full colour per LED.
        const auto linesIn = [&] (int columnX)
        {
            int lines = 0;
            bool inLine = false;

            for (int y = 0; y < picture.getHeight(); ++y)
            {
                const auto pixel = picture.getPixelAt ((int) ((float) (columnX + 13) * scale), y).getARGB();
                const bool line = pixel == 0xff00c800 || pixel == 0xffc8c800 || pixel == 0xffc80000 || pixel == 0xff1e1e1e;
                lines += line && ! inLine ? 1 : 0;
                inLine = line;
            }

            return lines;
        };

        EXPECT_EQ (linesIn (leftColumnX), ledsPerColumn);
        EXPECT_EQ (linesIn (rightColumnX), ledsPerColumn);
    }
}

} // namespace
} // namespace lumbra::test
