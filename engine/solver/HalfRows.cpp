/*
 * Converts rows of half-precision bit patterns to floats and back. One path is a scalar loop over
 * the compiler's _Float16 type; on x86 a second path uses the F16C instructions eight values at a
 * time, with the scalar loop finishing the tail. Callers take a table of the two function
 * pointers; FastestHalfRows picks the table by a run-time processor check.
 */
#include "engine/solver/HalfRows.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TRELVIK_HAVE_F16C_PATH 1
#endif

namespace {

// memcpy reinterprets the 16 bits without breaking aliasing rules; a pointer cast would not.
_Float16 ToHalf(quint16 bits)
{
    _Float16 half;
    std::memcpy(&half, &bits, sizeof bits);
    return half;
}

quint16 ToBits(_Float16 half)
{
    quint16 bits;
    std::memcpy(&bits, &half, sizeof bits);
    return bits;
}

void PortableWiden(const quint16* in, float* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        out[i] = float(ToHalf(in[i]));
}

void PortableNarrow(const float* in, quint16* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        out[i] = ToBits(_Float16(in[i]));
}

#ifdef TRELVIK_HAVE_F16C_PATH
// Round to nearest, ties to even, the same rounding as the _Float16 conversion, so both paths
// narrow to the same bits.
constexpr int kRoundToNearest = _MM_FROUND_TO_NEAREST_INT;

// The target attribute lets this one function use AVX and F16C without building the whole file for
// them; it is reached only through FastestHalfRows after the processor check.
__attribute__((target("avx,f16c"))) void F16cWiden(const quint16* in, float* out, size_t count)
{
    size_t i = 0;
    // With count 19, two vector steps cover 16 values and the portable loop converts the last 3.
    for (; i + 8 <= count; i += 8) {
        const __m128i halves = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm256_storeu_ps(out + i, _mm256_cvtph_ps(halves));
    }
    PortableWiden(in + i, out + i, count - i);
}

__attribute__((target("avx,f16c"))) void F16cNarrow(const float* in, quint16* out, size_t count)
{
    size_t i = 0;
    for (; i + 8 <= count; i += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_cvtps_ph(_mm256_loadu_ps(in + i), kRoundToNearest));
    PortableNarrow(in + i, out + i, count - i);
}
#endif

} // namespace

const HalfRows& PortableHalfRows()
{
    static const HalfRows rows{PortableWiden, PortableNarrow};
    return rows;
}

const HalfRows& FastestHalfRows()
{
#ifdef TRELVIK_HAVE_F16C_PATH
    static const HalfRows f16c{F16cWiden, F16cNarrow};
    // The table is built whatever the processor, but it is returned only when both features are
    // reported.
    if (__builtin_cpu_supports("avx") && __builtin_cpu_supports("f16c"))
        return f16c;
#endif
    return PortableHalfRows();
}
