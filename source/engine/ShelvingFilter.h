#pragma once

namespace lumbra
{

/** A second-order cookbook shelving filter with two traits of its own:

    - the output is formed from the input history *before* the current input
      is stored, so the stage has one sample of latency and its numerator is
      the time reverse of the cookbook one (same magnitude, other phase);
    - each stored input passes through a small asymmetric cubic saturation
      sat(s, o) = s - (s + o) * 0.002 * s * s as it shifts along the history.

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

    static float saturate (float s, float offset) noexcept
    {
        return s - (s + offset) * 0.002f * s * s;
    }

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

    void shiftHistory (float input) noexcept
    {
        if (shape == Shape::highShelf)
        {
            s1 = saturate (s2, -0.05f);
            s2 = saturate (s3, 0.04f);
            s3 = input;
        }
        else
        {
            s1 = saturate (s2, -0.08f);
            s2 = saturate (s3, 0.05f);
            s3 = saturate (input, 0.01f);
        }
    }
};

} // namespace lumbra
