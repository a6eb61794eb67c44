#pragma once

#include <QtGlobal>

#include <cstddef>

// Rows of 16-bit IEEE floats (half precision), the uncompressed storage of the strategy
// sums: they only ever feed ratios between a hand's actions, so 11 bits of mantissa are
// plenty and the largest trees take a quarter less memory. Conversions round to nearest,
// ties to even; every implementation gives the same bits.
struct HalfRows {
    // out[i] = in[i] widened to float.
    void (*widen)(const quint16* in, float* out, size_t count);
    // out[i] = in[i] rounded to half precision.
    void (*narrow)(const float* in, quint16* out, size_t count);
};

// Plain C++, for any processor.
const HalfRows& PortableHalfRows();
// The fastest implementation this processor runs (the F16C instructions where present).
const HalfRows& FastestHalfRows();
