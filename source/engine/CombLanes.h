#pragma once

#include "DelayLine.h"
#include "Lanes.h"
#include "ModulatorLanes.h"

#include <array>
#include <vector>

namespace lumbra
{

/** The eight damped, modulated comb lines of the plate as lanes: lanes 0..3
    are the left lines 0..3, lanes 4..7 the right ones.  Each lane computes
    exactly what DelayLine::processComb computes for its line; the eight
    buffers share one block of memory so that a lane's slot is one offset
    plus its index.
*/
class CombLanes
{
public:
    CombLanes() = default;

    /** Takes over the lengths and damping scale of eight freshly built
        comb lines (left 0..3, then right 0..3). */
    explicit CombLanes (const std::array<const DelayLine*, lanes::count>& lines);

    /** n samples (at most maxBlock) of the eight lines, with the amounts
        and damping values the modulators give: what n calls of
        DelayLine::processComb() per line would compute, bit for bit.  The
        stage hands over each sample's input pair, stage.input (i) (left in
        lane 0, right in lane 1), and takes each sample's eight outputs,
        stage (i, y), so that the caller's own per-sample work runs in the
        same loop.

        A read never reaches back less than one sample, so within a stretch
        no longer than the shortest delay any lane reads in it, every read
        finds what earlier stretches wrote: the new samples of a stretch are
        kept aside and written after it.  The one exception is a delay of the
        whole length, whose interpolation partner is the sample written just
        before; then the stretches are single samples. */
    static constexpr int maxBlock = 64;

    template <typename Isa, typename Stage>
    [[gnu::always_inline]] void processBlock (ModulatorLanes& delayMods, ModulatorLanes& dampMods,
                                              float depthBase, float feedback, float dampingBase,
                                              int n, Stage& stage) noexcept
    {
        lanes::Int wholes[maxBlock];
        lanes::Float etas[maxBlock], gains[maxBlock];
        lanes::Float shortest = longest;
        lanes::Float nearestToLength = lanes::splat (-1.0f);

        for (int i = 0; i < n; ++i)
        {
            const lanes::Float damping = dampMods.tickNoise() * dampingBase;
            const lanes::Float amount = delayMods.template tickTriangle<Isa>() * 0.028f + depthBase;

            // DelayTime's hold to [1, length] (a NaN as 1), as MAXPS and MINPS.
            lanes::Float delay = lengthMinusTwo * amount + 1.0f;
            delay = Isa::maximum (delay, lanes::splat (1.0f));
            delay = Isa::minimum (delay, longest);

            const lanes::Int whole = lanes::toInt (delay);
            wholes[i] = whole;
            etas[i] = 1.0f - (delay - lanes::toFloat (whole));
            gains[i] = damping * dampingScale;

            // The shortest delay floors to the shortest whole delay; a delay
            // of the whole length is one that equals it.
            shortest = Isa::minimum (delay, shortest);
            nearestToLength = Isa::maximum (delay - longest, nearestToLength);
        }

        const int stretch = lanes::any (nearestToLength >= 0.0f) ? 1 : lanes::smallest (lanes::toInt (shortest));

        for (int start = 0; start < n;)
        {
            // A stretch also ends where a lane's write index wraps, so that
            // the write positions inside it are plain offsets.
            const int end = stretchEnd (start, start + stretch < n ? start + stretch : n);
            lanes::Float written[maxBlock];

            for (int i = start; i < end; ++i)
            {
                // The write position of this sample, as processComb() would have it.
                const lanes::Int position = writeIndex + (i - start);

                lanes::Int read = position - wholes[i];
                // read < 0 and read <= 0 (read - 1 < 0) as sign masks; read is
                // at least -length, so read - 1 cannot overflow.
                read = lanes::addWhere (lanes::negativeMask (read), read, length);
                const lanes::Int previous = lanes::addWhere (lanes::negativeMask (read - 1), read - 1, length);
                readIndex = read;

                const lanes::Float atRead = Isa::load (memory.data(), offset + read);
                const lanes::Float atPrevious = Isa::load (memory.data(), offset + previous);

                const lanes::Float eta = etas[i];
                const lanes::Float y = atRead * eta + atPrevious - eta * interpolationState;
                interpolationState = y;

                const lanes::Float g = gains[i];
                dampingState = g * dampingState + (1.0f - g) * y;

                const pairs::Float x = stage.input (i);
                const lanes::Float input = __builtin_shufflevector (x, x, 0, 0, 0, 0, 1, 1, 1, 1);
                written[i - start] = dampingState * feedback + input;
                stage (i, y);
            }

            storeWritten (written, end - start);
            start = end;
        }
    }

    size_t getMemorySamples() const noexcept { return memory.size(); }

    /** The state of one lane as a DelayLine would report it. */
    int getWriteIndex (int lane) const noexcept { return writeIndex[lane]; }
    int getReadIndex (int lane) const noexcept { return readIndex[lane]; }
    float getDampingState (int lane) const noexcept { return dampingState[lane]; }

private:
    /** end, or the first sample before it at which some lane's write index
        would reach its length. */
    [[gnu::always_inline]] int stretchEnd (int start, int end) const noexcept
    {
        return start + lanes::smallest (lanes::select (length - writeIndex < end - start, length - writeIndex, lanes::splat (end - start)));
    }

    /** Writes count samples per lane from the write positions on, and
        advances them.  No lane wraps inside a stretch (stretchEnd), so each
        lane's samples go to consecutive slots: groups of four samples are
        turned into four slots per lane with 4 x 4 transposes. */
    [[gnu::always_inline]] void storeWritten (const lanes::Float* written, int count) noexcept
    {
        float* const base = memory.data();
        int i = 0;

        for (; i + 4 <= count; i += 4)
        {
            const auto* rows = reinterpret_cast<const float*> (written + i);

            for (int half = 0; half < lanes::count; half += 4)
            {
                __m128 r0 = _mm_loadu_ps (rows + half);
                __m128 r1 = _mm_loadu_ps (rows + lanes::count + half);
                __m128 r2 = _mm_loadu_ps (rows + 2 * lanes::count + half);
                __m128 r3 = _mm_loadu_ps (rows + 3 * lanes::count + half);
                _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
                _mm_storeu_ps (base + offset[half] + writeIndex[half] + i, r0);
                _mm_storeu_ps (base + offset[half + 1] + writeIndex[half + 1] + i, r1);
                _mm_storeu_ps (base + offset[half + 2] + writeIndex[half + 2] + i, r2);
                _mm_storeu_ps (base + offset[half + 3] + writeIndex[half + 3] + i, r3);
            }
        }

        for (; i < count; ++i)
            for (int lane = 0; lane < lanes::count; ++lane)
                base[offset[lane] + writeIndex[lane] + i] = written[i][lane];

        writeIndex = writeIndex + count;
        writeIndex = lanes::select (writeIndex >= length, writeIndex - length, writeIndex);
    }

    std::vector<float> memory;
    lanes::Int offset {}, length {}, writeIndex {}, readIndex {};
    lanes::Float lengthMinusTwo {}, longest {};
    lanes::Float interpolationState {}, dampingState {};
    lanes::Float dampingScale {};
};

} // namespace lumbra
