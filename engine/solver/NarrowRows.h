#pragma once

#include <QtGlobal>

#include <cstddef>

// The small integer codes a row of figures can be kept in, with the row's scales (figure =
// code x step). Int4 codes -7..7 stand for their square (c x |c| steps, 49 at the top),
// two to a byte, the first in the low half.
enum class NarrowCode { Int16, Int8, UInt8, Int4 };

// What a code of a row stands for: positive codes steps of `positive`, negative codes
// steps of `negative`.
struct RowScale {
    float positive = 0.0f;
    float negative = 0.0f;
};

// Rows of figures in a NarrowCode: the compressed storage of regrets and strategy sums.
//
// Narrowing maps the row's largest figure onto the largest code, its most negative onto the
// least (each sign keeps the steps of its own side), and rounds each figure
// stochastically to one of the two codes around it, with the chance that makes the code's
// mean the figure itself: a solve adds many updates far smaller than a step, and rounding
// to nearest would drop every one of them. A figure that is 0 stays 0, no figure changes
// sign, and an unsigned code takes negative figures as 0. The draws come from the seed and
// the figure's place only, so every implementation gives the same codes.
struct NarrowRows {
    // out[i] = code i of `row` x its step.
    void (*widen)(const void* row, RowScale scale, float* out, size_t count);
    // Writes the codes of `in` to `row` and returns the row's scale.
    RowScale (*narrow)(const float* in, size_t count, quint32 seed, void* row);
};

// The bytes a row of `count` codes takes.
size_t NarrowRowBytes(NarrowCode code, size_t count);

// Plain C++, for any processor.
const NarrowRows& PortableNarrowRows(NarrowCode code);
// The fastest implementation this processor runs (AVX2 where present).
const NarrowRows& FastestNarrowRows(NarrowCode code);
