#pragma once

#include <cstdint>
#include <cstring>

#include <immintrin.h>

namespace lumbra::lanes
{

/** Eight single-precision lanes, one per comb line (left 0..3, right 0..3).

    GCC's vector extensions compile these to whatever the target offers
    (two SSE2 registers on the x86-64 baseline, one AVX register where the
    code is built for it).  Every lane operation is the same IEEE single
    operation the scalar code performs, so results are bit-identical.
*/
constexpr int count = 8;

// Every function that takes or returns these vectors by value is inlined
// wherever it is used, at every optimisation level: the AVX2 copy of the
// block loop passes vectors in AVX registers, a function built for the
// baseline expects them in memory, and an out-of-line call between the two
// would read garbage.
#define LUMBRA_LANE_INLINE [[gnu::always_inline]] inline

typedef float Float __attribute__ ((vector_size (count * sizeof (float))));
typedef std::int32_t Int __attribute__ ((vector_size (count * sizeof (std::int32_t))));
typedef std::uint32_t Unsigned __attribute__ ((vector_size (count * sizeof (std::uint32_t))));

LUMBRA_LANE_INLINE Float splat (float value) noexcept { return Float {} + value; }
LUMBRA_LANE_INLINE Int splat (std::int32_t value) noexcept { return Int {} + value; }

/** Lane-wise `mask ? a : b` for masks produced by lane comparisons (all
    bits set or clear), written with bit operations: the baseline build has
    no blend instruction, and bit operations split cleanly into its 4-lane
    registers where a vector `?:` would be taken apart lane by lane. */
LUMBRA_LANE_INLINE Int select (Int mask, Int a, Int b) noexcept { return (mask & a) | (~mask & b); }

LUMBRA_LANE_INLINE Float select (Int mask, Float a, Float b) noexcept
{
    return (Float) select (mask, (Int) a, (Int) b);
}

/** All bits set in the lanes where value is negative: its sign spread by
    an arithmetic shift, one instruction per register on either
    instruction set (the baseline has no compare for less-than-zero). */
LUMBRA_LANE_INLINE Int negativeMask (Int value) noexcept { return value >> 31; }

/** The lanes where a >= b and where a <= b, from CMPPS on each SSE half
    (the same IEEE comparisons; the baseline's own lowering of the generic
    form takes the lanes apart). */
LUMBRA_LANE_INLINE Int atLeast (Float a, float b) noexcept
{
    __m128 a0, a1;
    std::memcpy (&a0, &a, sizeof (a0));
    std::memcpy (&a1, reinterpret_cast<const char*> (&a) + sizeof (a0), sizeof (a1));
    const __m128 r0 = _mm_cmpge_ps (a0, _mm_set1_ps (b)), r1 = _mm_cmpge_ps (a1, _mm_set1_ps (b));
    Int result;
    std::memcpy (&result, &r0, sizeof (r0));
    std::memcpy (reinterpret_cast<char*> (&result) + sizeof (r0), &r1, sizeof (r1));
    return result;
}

LUMBRA_LANE_INLINE Int atMost (Float a, float b) noexcept
{
    __m128 a0, a1;
    std::memcpy (&a0, &a, sizeof (a0));
    std::memcpy (&a1, reinterpret_cast<const char*> (&a) + sizeof (a0), sizeof (a1));
    const __m128 r0 = _mm_cmple_ps (a0, _mm_set1_ps (b)), r1 = _mm_cmple_ps (a1, _mm_set1_ps (b));
    Int result;
    std::memcpy (&result, &r0, sizeof (r0));
    std::memcpy (reinterpret_cast<char*> (&result) + sizeof (r0), &r1, sizeof (r1));
    return result;
}

/** index + length in the lanes where the mask is set. */
LUMBRA_LANE_INLINE Int addWhere (Int mask, Int index, Int length) noexcept { return index + (mask & length); }

/** Whether any lane of a comparison mask is set: the two halves ORed and
    their sign bits gathered by MOVMSKPS (SSE), on either instruction set. */
LUMBRA_LANE_INLINE bool any (Int mask) noexcept
{
    typedef std::int32_t Half __attribute__ ((vector_size (16)));
    Half low, high;
    std::memcpy (&low, &mask, sizeof (low));
    std::memcpy (&high, reinterpret_cast<const char*> (&mask) + sizeof (low), sizeof (high));
    return _mm_movemask_ps ((__m128) (low | high)) != 0;
}

/** Lane-wise a > b ? a : b and a < b ? a : b, which give b where a is
    NaN: what MAXPS and MINPS compute. */
LUMBRA_LANE_INLINE Float maximum (Float a, Float b) noexcept { return a > b ? a : b; }
LUMBRA_LANE_INLINE Float minimum (Float a, Float b) noexcept { return a < b ? a : b; }

/** The smallest lane. */
LUMBRA_LANE_INLINE std::int32_t smallest (Int value) noexcept
{
    std::int32_t result = value[0];

    for (int lane = 1; lane < count; ++lane)
        result = value[lane] < result ? value[lane] : result;

    return result;
}

/** The lane operations whose best form depends on the instruction set,
    for the generic code to be built with: lane by lane and in SSE halves
    on the baseline, ... */
struct BaselineLanes
{
    /** base[index] in every lane. */
    LUMBRA_LANE_INLINE static Float load (const float* base, Int index) noexcept
    {
        // The indexes go out through one store and the loaded values come
        // back in registers.
        const Int at = index;
        return Float { base[at[0]], base[at[1]], base[at[2]], base[at[3]],
                       base[at[4]], base[at[5]], base[at[6]], base[at[7]] };
    }

    LUMBRA_LANE_INLINE static Float maximum (Float a, Float b) noexcept { return inHalves<true> (a, b); }
    LUMBRA_LANE_INLINE static Float minimum (Float a, Float b) noexcept { return inHalves<false> (a, b); }
    LUMBRA_LANE_INLINE static Int atLeast (Float a, float b) noexcept { return lanes::atLeast (a, b); }
    LUMBRA_LANE_INLINE static Int atMost (Float a, float b) noexcept { return lanes::atMost (a, b); }

private:
    /** MAXPS or MINPS on each SSE half: the compiler lowers the generic
        form to a compare and three bit operations per half here. */
    template <bool larger>
    LUMBRA_LANE_INLINE static Float inHalves (Float a, Float b) noexcept
    {
        __m128 a0, a1, b0, b1;
        std::memcpy (&a0, &a, sizeof (a0));
        std::memcpy (&a1, reinterpret_cast<const char*> (&a) + sizeof (a0), sizeof (a1));
        std::memcpy (&b0, &b, sizeof (b0));
        std::memcpy (&b1, reinterpret_cast<const char*> (&b) + sizeof (b0), sizeof (b1));
        const __m128 r0 = larger ? _mm_max_ps (a0, b0) : _mm_min_ps (a0, b0);
        const __m128 r1 = larger ? _mm_max_ps (a1, b1) : _mm_min_ps (a1, b1);
        Float result;
        std::memcpy (&result, &r0, sizeof (r0));
        std::memcpy (reinterpret_cast<char*> (&result) + sizeof (r0), &r1, sizeof (r1));
        return result;
    }
};

/** ... and with AVX2's gather instruction and whole-register MAXPS/MINPS.
    The gather is built for AVX2 and called only from code built for AVX2,
    where the compiler inlines it (it may not be forced: the generic code
    it is written into is not AVX2 code until it has been inlined into the
    AVX2 loop). */
struct Avx2Lanes
{
   #if defined (__clang__)
    // clang checks the vector calling convention before it inlines, and
    // refuses a 256-bit argument passed from the generic code into an AVX2
    // function.  Clang builds (the fuzz targets) read the lanes one by one:
    // the same values, without the gather instruction.
    LUMBRA_LANE_INLINE static Float load (const float* base, Int index) noexcept
    {
        return BaselineLanes::load (base, index);
    }
   #else
    __attribute__ ((target ("avx2"))) static inline Float load (const float* base, Int index) noexcept
    {
        return (Float) _mm256_i32gather_ps (base, (__m256i) index, sizeof (float));
    }
   #endif

    LUMBRA_LANE_INLINE static Float maximum (Float a, Float b) noexcept { return lanes::maximum (a, b); }
    LUMBRA_LANE_INLINE static Float minimum (Float a, Float b) noexcept { return lanes::minimum (a, b); }
    LUMBRA_LANE_INLINE static Int atLeast (Float a, float b) noexcept { return a >= b; }
    LUMBRA_LANE_INLINE static Int atMost (Float a, float b) noexcept { return a <= b; }
};

/** Truncation toward zero, like a scalar float-to-int cast. */
LUMBRA_LANE_INLINE Int toInt (Float value) noexcept { return __builtin_convertvector (value, Int); }
LUMBRA_LANE_INLINE Float toFloat (Int value) noexcept { return __builtin_convertvector (value, Float); }

} // namespace lumbra::lanes

namespace lumbra::pairs
{

/** Four single-precision lanes, one SSE register on every x86-64
    processor: the left and the right channel side by side in lanes 0 and
    1 (2 and 3 idle), for stages that run the same filter on both sides. */
typedef float Float __attribute__ ((vector_size (4 * sizeof (float))));
typedef std::int32_t Int __attribute__ ((vector_size (4 * sizeof (std::int32_t))));

/** The idle lanes repeat the pair: cheaper to form than zeros, and they
    only ever hold values the busy lanes hold too. */
LUMBRA_LANE_INLINE Float of (float left, float right) noexcept { return Float { left, right, left, right }; }

LUMBRA_LANE_INLINE Float select (Int mask, Float a, Float b) noexcept
{
    return (Float) ((mask & (Int) a) | (~mask & (Int) b));
}

} // namespace lumbra::pairs
