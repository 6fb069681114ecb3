#pragma once

#include "Lanes.h"
#include "ValueGuards.h"

namespace lumbra
{

/** The small asymmetric cubic each stored input of a ShelvingFilter passes
    through: sat(s) = s - (s + offset) * 0.002 * s * s.

    The cubic rises only between its two turning points, where its slope
    1 - 0.002 (3 s^2 + 2 offset s) is 0: s = (-offset -+ sqrt(offset^2 + 1500)) / 3,
    about -12.9 and +12.9.  Beyond them it bends back and falls without
    bound, and through the filter's history a value beyond about 22 comes
    back larger at every step until it overflows: one loud sample would
    silence the plate for good.  The value entering the cubic is therefore
    held to the rising stretch first.  Inside it the curve is the same bit
    for bit; beyond it the result stays at the curve's peak, as a clipper's
    does, so the history can never leave about -8.6..+8.6 (a NaN counts as
    the lower end).
*/
class HistorySaturation
{
public:
    constexpr explicit HistorySaturation (float curveOffset) noexcept
        : offset (curveOffset),
          lowest (turningPoint (curveOffset, -1.0)),
          highest (turningPoint (curveOffset, 1.0))
    {
    }

    /** A curve held to other bounds. */
    constexpr HistorySaturation (float curveOffset, float lowestInput, float highestInput) noexcept
        : offset (curveOffset), lowest (lowestInput), highest (highestInput)
    {
    }

    [[gnu::always_inline]] float operator() (float s) const noexcept
    {
        const float held = heldTo (s, lowest, highest);
        return held - (held + offset) * 0.002f * held * held;
    }

    float offset, lowest, highest;

private:
    static constexpr double squareRoot (double x) noexcept
    {
        double root = x > 1.0 ? x : 1.0;

        for (int i = 0; i < 64; ++i)
            root = 0.5 * (root + x / root);

        return root;
    }

    /** The turning point on one side, taken a millionth further out, so that
        rounding it to float never cuts into the rising stretch. */
    static constexpr float turningPoint (float curveOffset, double side) noexcept
    {
        const double o = curveOffset;
        const double c = static_cast<double> (0.002f);
        const double point = (-o + side * squareRoot (o * o + 3.0 / c)) / 3.0;
        return static_cast<float> (point * (1.0 + 1.0e-6));
    }
};

/** A second-order cookbook shelving filter with two traits of its own:

    - the output is formed from the input history *before* the current input
      is stored, so the stage has one sample of latency and its numerator is
      the time reverse of the cookbook one (same magnitude, other phase);
    - each stored input passes through a small asymmetric cubic saturation
      sat(s, o) = s - (s + o) * 0.002 * s * s as it shifts along the history
      (HistorySaturation, held to the stretch where the cubic rises);
    - the high shelf stores its newest input unsaturated, held to
      +-largestStoredInput only, so that its recursion, which rings up to a
      few hundred times above an input, cannot overflow.

    The costly coefficient inputs (a double-precision power of ten, sin, cos
    and two square roots) are cached and recomputed only when the gain, the
    frequency or Q changes.  The coefficients are a pure function of those
    cached values, so they are formed once per change as well: forming them
    on every call would give the same bits five divisions later.
*/
class ShelvingFilter
{
public:
    enum class Shape { highShelf, lowShelf };

    ShelvingFilter() = default;
    ShelvingFilter (Shape shape, float sampleRate) noexcept;

    [[gnu::always_inline]] float process (float input, float frequency, float gainDb, float q) noexcept
    {
        if (! (cachedQ == q && cachedGainDb == gainDb && cachedFrequency == frequency))
        {
            updateCache (frequency, gainDb, q);
            updateCoefficients();
        }

        const float y = b0 * s1 + b1 * s2 + b2 * s3 - a1 * y1 - a2 * y2;
        shiftHistory (input);

        y2 = y1;
        y1 = y;
        return y;
    }

    /** The filter of one shape stepped one sample at a time, with its
        coefficients and history held in locals: for loops that do other
        work between the samples.  finish() hands the history back. */
    template <Shape form>
    struct Runner
    {
        [[gnu::always_inline]] explicit Runner (const ShelvingFilter& f) noexcept
            : c0 (f.b0), c1 (f.b1), c2 (f.b2), d1 (f.a1), d2 (f.a2),
              h1 (f.s1), h2 (f.s2), h3 (f.s3), o1 (f.y1), o2 (f.y2)
        {
        }

        /** process() of one sample: the output is formed from the history
            before the input is stored. */
        [[gnu::always_inline]] float step (float input) noexcept
        {
            const float y = c0 * h1 + c1 * h2 + c2 * h3 - d1 * o1 - d2 * o2;
            shift<form> (input, h1, h2, h3);
            o2 = o1;
            o1 = y;
            return y;
        }

        [[gnu::always_inline]] void finish (ShelvingFilter& f) const noexcept
        {
            f.s1 = h1; f.s2 = h2; f.s3 = h3; f.y1 = o1; f.y2 = o2;
        }

        const float c0, c1, c2, d1, d2;
        float h1, h2, h3, o1, o2;
    };

    /** A high shelf followed by a low shelf, for a left and a right side,
        in the four lanes of one register: high left, high right, low left,
        low right.  The high shelves run one sample ahead of the low ones,
        so that each step feeds the low shelves what the high ones gave a
        step before and every lane does its own filter's arithmetic: the
        same bits as each filter on its own, in half the instructions of the
        two filters of a side.

        prime (x0) runs the high shelves alone on the first sample; then
        each next (x) runs the low shelves on the sample before x and the
        high shelves on x, and last() the low shelves alone on the final
        sample.  Each returns the low shelves' outputs in lanes 0 and 1. */
    struct ChainPairRunner
    {
        [[gnu::always_inline]] ChainPairRunner (const ShelvingFilter& highL, const ShelvingFilter& highR,
                                                const ShelvingFilter& lowL, const ShelvingFilter& lowR) noexcept
            : c0 { highL.b0, highR.b0, lowL.b0, lowR.b0 }, c1 { highL.b1, highR.b1, lowL.b1, lowR.b1 },
              c2 { highL.b2, highR.b2, lowL.b2, lowR.b2 }, d1 { highL.a1, highR.a1, lowL.a1, lowR.a1 },
              d2 { highL.a2, highR.a2, lowL.a2, lowR.a2 },
              h1 { highL.s1, highR.s1, lowL.s1, lowR.s1 }, h2 { highL.s2, highR.s2, lowL.s2, lowR.s2 },
              h3 { highL.s3, highR.s3, lowL.s3, lowR.s3 }, o1 { highL.y1, highR.y1, lowL.y1, lowR.y1 },
              o2 { highL.y2, highR.y2, lowL.y2, lowR.y2 }
        {
        }

        [[gnu::always_inline]] void prime (pairs::Float first) noexcept
        {
            const State before = state();
            highOutputs = step (first);
            restore (before, lowLanes);
        }

        [[gnu::always_inline]] pairs::Float next (pairs::Float input) noexcept
        {
            const pairs::Float y = step ((pairs::Float) _mm_movelh_ps ((__m128) input, (__m128) highOutputs));
            highOutputs = y;
            return (pairs::Float) _mm_movehl_ps ((__m128) y, (__m128) y);
        }

        [[gnu::always_inline]] pairs::Float last() noexcept
        {
            const State before = state();
            const pairs::Float y = next (highOutputs);
            restore (before, highLanes);
            return y;
        }

        [[gnu::always_inline]] void finish (ShelvingFilter& highL, ShelvingFilter& highR,
                                            ShelvingFilter& lowL, ShelvingFilter& lowR) const noexcept
        {
            ShelvingFilter* const filters[] { &highL, &highR, &lowL, &lowR };

            for (int lane = 0; lane < 4; ++lane)
            {
                ShelvingFilter& f = *filters[lane];
                f.s1 = h1[lane]; f.s2 = h2[lane]; f.s3 = h3[lane]; f.y1 = o1[lane]; f.y2 = o2[lane];
            }
        }

    private:
        struct State
        {
            pairs::Float h1, h2, h3, o1, o2;
        };

        /** One saturation per lane: the high shelves' in lanes 0 and 1, the
            low shelves' in 2 and 3. */
        struct LaneSaturation
        {
            constexpr LaneSaturation (const HistorySaturation& high, const HistorySaturation& low) noexcept
                : offset { high.offset, high.offset, low.offset, low.offset },
                  lowest { high.lowest, high.lowest, low.lowest, low.lowest },
                  highest { high.highest, high.highest, low.highest, low.highest }
            {
            }

            [[gnu::always_inline]] pairs::Float held (pairs::Float s) const noexcept
            {
                const __m128 atLeastLow = _mm_max_ps ((__m128) s, (__m128) lowest);
                return (pairs::Float) _mm_min_ps (atLeastLow, (__m128) highest);
            }

            [[gnu::always_inline]] pairs::Float operator() (pairs::Float s) const noexcept
            {
                const pairs::Float h = held (s);
                return h - (h + offset) * 0.002f * h * h;
            }

            pairs::Float offset, lowest, highest;
        };

        [[gnu::always_inline]] pairs::Float step (pairs::Float input) noexcept
        {
            const pairs::Float y = c0 * h1 + c1 * h2 + c2 * h3 - d1 * o1 - d2 * o2;
            const LaneSaturation first (highFirst, lowFirst), second (highSecond, lowSecond);
            // The high shelves store the newest input unsaturated, held only.
            const LaneSaturation newest (HistorySaturation (0.0f, -largestStoredInput, largestStoredInput), lowNewest);

            h1 = first (h2);
            h2 = second (h3);
            h3 = pairs::select (highLanes, newest.held (input), newest (input));
            o2 = o1;
            o1 = y;
            return y;
        }

        [[gnu::always_inline]] State state() const noexcept { return { h1, h2, h3, o1, o2 }; }

        [[gnu::always_inline]] void restore (const State& before, pairs::Int lanes) noexcept
        {
            h1 = pairs::select (lanes, before.h1, h1);
            h2 = pairs::select (lanes, before.h2, h2);
            h3 = pairs::select (lanes, before.h3, h3);
            o1 = pairs::select (lanes, before.o1, o1);
            o2 = pairs::select (lanes, before.o2, o2);
        }

        static constexpr pairs::Int highLanes { -1, -1, 0, 0 }, lowLanes { 0, 0, -1, -1 };

        const pairs::Float c0, c1, c2, d1, d2;
        pairs::Float h1, h2, h3, o1, o2;
        pairs::Float highOutputs {};
    };

    /** Brings the coefficients up to date for a setting, as process()
        does before its first sample. */
    [[gnu::always_inline]] void refresh (float frequency, float gainDb, float q) noexcept
    {
        if (! (cachedQ == q && cachedGainDb == gainDb && cachedFrequency == frequency))
        {
            updateCache (frequency, gainDb, q);
            updateCoefficients();
        }
    }

    /** The saturation for any offset; the filters use constant ones. */
    static float saturate (float s, float offset) noexcept
    {
        return HistorySaturation (offset) (s);
    }

    /** Far above any signal, and far enough below the largest float that
        the high shelf's output stays finite for any finite input. */
    static constexpr float largestStoredInput = 1.0e30f;

    Shape shape = Shape::highShelf;
    int gainRangeDb = 18;
    float sampleRate = 44100.0f;
    float a1 = 0.0f, a2 = 0.0f, b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
    float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;   // stored inputs, oldest first
    float y1 = 0.0f, y2 = 0.0f;
    float A = 0.0f;
    float w0 = 0.0f;
    float cachedQ = 0.0f;
    float alpha = 0.0f;
    float cosW0 = 0.0f;
    float sqrtA = 0.0f;
    float cachedGainDb = 0.0f;
    float cachedFrequency = 0.0f;

private:
    void updateCache (float frequency, float gainDb, float q) noexcept;

    void updateCoefficients() noexcept
    {
        const float c = cosW0;
        const float beta = 2.0f * sqrtA * alpha;
        const float plus = A + 1.0f;
        const float minus = A - 1.0f;

        float a0;

        if (shape == Shape::highShelf)
        {
            b0 = A * (plus + minus * c + beta);
            b1 = -2.0f * A * (minus + plus * c);
            b2 = A * (plus + minus * c - beta);
            a0 = plus - minus * c + beta;
            a1 = 2.0f * (minus - plus * c);
            a2 = plus - minus * c - beta;
        }
        else
        {
            b0 = A * (plus - minus * c + beta);
            b1 = 2.0f * A * (minus - plus * c);
            b2 = A * (plus - minus * c - beta);
            a0 = plus + minus * c + beta;
            a1 = -2.0f * (minus + plus * c);
            a2 = plus + minus * c - beta;
        }

        b0 = b0 / a0;
        b1 = b1 / a0;
        b2 = b2 / a0;
        a1 = a1 / a0;
        a2 = a2 / a0;
    }

    static constexpr HistorySaturation highFirst { -0.05f }, highSecond { 0.04f };
    static constexpr HistorySaturation lowFirst { -0.08f }, lowSecond { 0.05f }, lowNewest { 0.01f };

    void shiftHistory (float input) noexcept
    {
        if (shape == Shape::highShelf)
            shift<Shape::highShelf> (input, s1, s2, s3);
        else
            shift<Shape::lowShelf> (input, s1, s2, s3);
    }

    template <Shape form>
    [[gnu::always_inline]] static void shift (float input, float& h1, float& h2, float& h3) noexcept
    {
        if constexpr (form == Shape::highShelf)
        {
            h1 = highFirst (h2);
            h2 = highSecond (h3);
            h3 = heldTo (input, -largestStoredInput, largestStoredInput);
        }
        else
        {
            h1 = lowFirst (h2);
            h2 = lowSecond (h3);
            h3 = lowNewest (input);
        }
    }
};

} // namespace lumbra
