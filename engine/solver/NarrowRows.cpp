#include "engine/solver/NarrowRows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#define TRELVIK_HAVE_AVX2_PATH 1
#endif

namespace {

template <typename Stored, int kLeast, int kMost>
struct Code {
    using Type = Stored;
    static constexpr int least = kLeast;
    static constexpr int most = kMost;
};
using Int16Code = Code<qint16, -32767, 32767>;
using Int8Code = Code<qint8, -127, 127>;
using UInt8Code = Code<quint8, 0, 255>;
// Int4 codes stand for their square: seven steps a side would leave every figure below a
// seventh of the row's largest at 0 or one coarse step, and those are the regrets of the
// hands that mix their actions.
constexpr int kInt4Most = 7;
constexpr float kInt4Top = float(kInt4Most * kInt4Most);

// Int4 rows are narrowed a piece at a time through a buffer of whole codes.
constexpr size_t kInt4Piece = 256;

// A uniform draw in [0, 1) for one place of a row: a hash of seed and place, which the
// vector units compute for eight places at once.
inline float Uniform(quint32 seed, quint32 place)
{
    quint32 x = seed + place * 0x9E3779B9u;
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return float(x >> 8) * (1.0f / 16777216.0f);
}

inline float FromBits(quint32 bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Below this a side of a row is taken as zeros: the inverse of its step would overflow.
// Regrets halved every iteration get there; as figures they are long meaningless.
constexpr quint32 kSmallestLargestBits = (127u - 100u) << 23;   // 2^-100

// The largest magnitudes of the positive and of the negative figures, on the bits: an
// integer maximum vectorises where a float one would have to mind NaNs.
inline RowScale Largest(const float* in, size_t count)
{
    constexpr quint32 kSign = 0x80000000u;
    quint32 positive = 0;
    quint32 negative = 0;
    for (size_t i = 0; i < count; ++i) {
        quint32 bits;
        std::memcpy(&bits, in + i, sizeof bits);
        const quint32 asPositive = bits & kSign ? 0 : bits;
        const quint32 asNegative = bits & kSign ? bits & ~kSign : 0;
        positive = asPositive > positive ? asPositive : positive;
        negative = asNegative > negative ? asNegative : negative;
    }
    const auto usable = [](quint32 bits) { return bits >= kSmallestLargestBits ? FromBits(bits) : 0.0f; };
    return {usable(positive), usable(negative)};
}

// Positive figures map their largest onto the largest code, negative ones theirs onto the
// least: each sign gets every step of its side.
template <class C>
inline RowScale ScaleOf(RowScale largest)
{
    return {largest.positive / float(C::most), C::least < 0 ? largest.negative / float(-C::least) : 0.0f};
}

template <class C>
inline void StochasticCodes(const float* in, size_t count, RowScale largest, quint32 seed, quint32 firstPlace,
                            typename C::Type* out)
{
    const float positive = largest.positive > 0.0f ? float(C::most) / largest.positive : 0.0f;
    const float negative = largest.negative > 0.0f ? float(-C::least) / largest.negative : 0.0f;
    for (size_t i = 0; i < count; ++i) {
        const float inverse = in[i] > 0.0f ? positive : negative;   // 0 for a side taken as zeros
        const float scaled = in[i] * inverse + Uniform(seed, firstPlace + quint32(i));
        int code = int(scaled);              // toward zero
        code -= float(code) > scaled ? 1 : 0;  // down to the floor
        out[i] = typename C::Type(std::clamp(code, C::least, C::most));
    }
}

template <class C>
inline RowScale Narrow(const float* in, size_t count, quint32 seed, void* row)
{
    auto* out = static_cast<typename C::Type*>(row);
    const RowScale largest = Largest(in, count);
    StochasticCodes<C>(in, count, largest, seed, 0, out);
    return ScaleOf<C>(largest);
}

inline float Widened(int code, RowScale scale) { return float(code) * (code > 0 ? scale.positive : scale.negative); }

template <class C>
inline void Widen(const void* row, RowScale scale, float* out, size_t count)
{
    const auto* in = static_cast<const typename C::Type*>(row);
    for (size_t i = 0; i < count; ++i)
        out[i] = Widened(in[i], scale);
}

// Code c stands for c x |c| steps; a figure between two squares rounds to either with the
// chance that keeps its mean.
inline void SquareLawCodes(const float* in, size_t count, RowScale largest, quint32 seed, quint32 firstPlace,
                           qint8* out)
{
    const float positive = largest.positive > 0.0f ? kInt4Top / largest.positive : 0.0f;
    const float negative = largest.negative > 0.0f ? kInt4Top / largest.negative : 0.0f;
    for (size_t i = 0; i < count; ++i) {
        const float steps = std::fabs(in[i]) * (in[i] > 0.0f ? positive : negative);
        int below = 0;   // the largest code under 7 whose square is at most `steps`
        for (int code = 1; code < kInt4Most; ++code)
            below += steps >= float(code * code) ? 1 : 0;
        const float share = (steps - float(below * below)) / float(2 * below + 1);
        const int code = std::min(below + (Uniform(seed, firstPlace + quint32(i)) < share ? 1 : 0), kInt4Most);
        out[i] = qint8(in[i] < 0.0f ? -code : code);
    }
}

inline RowScale NarrowInt4(const float* in, size_t count, quint32 seed, void* row)
{
    auto* out = static_cast<quint8*>(row);
    const RowScale largest = Largest(in, count);
    qint8 codes[kInt4Piece + 1];
    for (size_t first = 0; first < count; first += kInt4Piece) {
        const size_t taken = std::min(kInt4Piece, count - first);
        SquareLawCodes(in + first, taken, largest, seed, quint32(first), codes);
        codes[taken] = 0;   // the spare half of an odd row's last byte
        quint8* bytes = out + first / 2;
        for (size_t j = 0; j < (taken + 1) / 2; ++j)
            bytes[j] = quint8((quint8(codes[2 * j]) & 0x0F) | (quint8(codes[2 * j + 1]) << 4));
    }
    return {largest.positive / kInt4Top, largest.negative / kInt4Top};
}

inline int Squared(int code) { return code * (code < 0 ? -code : code); }

inline void WidenInt4(const void* row, RowScale scale, float* out, size_t count)
{
    const auto* in = static_cast<const quint8*>(row);
    // Each half moved to the top of a signed byte and shifted back down keeps its sign.
    const auto low = [](quint8 byte) { return Squared(qint8(quint8(byte << 4)) >> 4); };
    const auto high = [](quint8 byte) { return Squared(qint8(byte) >> 4); };
    for (size_t j = 0; j < count / 2; ++j) {
        out[2 * j] = Widened(low(in[j]), scale);
        out[2 * j + 1] = Widened(high(in[j]), scale);
    }
    if (count % 2)
        out[count - 1] = Widened(low(in[count / 2]), scale);
}

#ifdef TRELVIK_HAVE_AVX2_PATH
// The same code compiled for AVX2 (without FMA, so products round as in the portable path).
template <class C>
__attribute__((target("avx2"), flatten)) void Avx2Widen(const void* row, RowScale scale, float* out, size_t count)
{
    Widen<C>(row, scale, out, count);
}

template <class C>
__attribute__((target("avx2"), flatten)) RowScale Avx2Narrow(const float* in, size_t count, quint32 seed, void* row)
{
    return Narrow<C>(in, count, seed, row);
}

__attribute__((target("avx2"), flatten)) void Avx2WidenInt4(const void* row, RowScale scale, float* out, size_t count)
{
    WidenInt4(row, scale, out, count);
}

__attribute__((target("avx2"), flatten)) RowScale Avx2NarrowInt4(const float* in, size_t count, quint32 seed,
                                                               void* row)
{
    return NarrowInt4(in, count, seed, row);
}
#endif

} // namespace

size_t NarrowRowBytes(NarrowCode code, size_t count)
{
    switch (code) {
    case NarrowCode::Int16:
        return count * sizeof(qint16);
    case NarrowCode::Int4:
        return (count + 1) / 2;
    default:
        return count;
    }
}

// Tables in the order of NarrowCode.
using NarrowTables = std::array<NarrowRows, 4>;

const NarrowRows& PortableNarrowRows(NarrowCode code)
{
    static const NarrowTables tables{{{Widen<Int16Code>, Narrow<Int16Code>},
                                      {Widen<Int8Code>, Narrow<Int8Code>},
                                      {Widen<UInt8Code>, Narrow<UInt8Code>},
                                      {WidenInt4, NarrowInt4}}};
    return tables[size_t(code)];
}

const NarrowRows& FastestNarrowRows(NarrowCode code)
{
#ifdef TRELVIK_HAVE_AVX2_PATH
    static const NarrowTables tables{{{Avx2Widen<Int16Code>, Avx2Narrow<Int16Code>},
                                      {Avx2Widen<Int8Code>, Avx2Narrow<Int8Code>},
                                      {Avx2Widen<UInt8Code>, Avx2Narrow<UInt8Code>},
                                      {Avx2WidenInt4, Avx2NarrowInt4}}};
    if (__builtin_cpu_supports("avx2"))
        return tables[size_t(code)];
#endif
    return PortableNarrowRows(code);
}
