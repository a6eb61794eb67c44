#pragma once

#include <QByteArray>

// One-shot zlib streams as the formats carry them. Both report failure instead of
// handing back a partial or unchecked result.

constexpr qsizetype kInflateCap = qsizetype(1) << 30;

// Compresses `data` at zlib's default level; false when zlib fails.
bool CompressBlock(const QByteArray& data, QByteArray& compressed);

enum class InflateOutcome {
    Inflated,
    Damaged,    // not a complete zlib stream
    TooLarge,   // would exceed the cap, or memory ran out on the way
};

// Inflates a complete zlib stream, doubling the output buffer while zlib reports it full,
// up to `cap` bytes. `inflated` changes only when the outcome is Inflated.
InflateOutcome InflateStream(const char* data, qsizetype size, QByteArray& inflated, qsizetype cap = kInflateCap);

// The same, for callers to whom any failure is one: false on damage, on a stream that would
// exceed the cap, or when memory runs out.
inline bool InflateBlock(const char* data, qsizetype size, QByteArray& inflated, qsizetype cap = kInflateCap)
{
    return InflateStream(data, size, inflated, cap) == InflateOutcome::Inflated;
}
inline bool InflateBlock(const QByteArray& data, QByteArray& inflated, qsizetype cap = kInflateCap)
{
    return InflateBlock(data.constData(), data.size(), inflated, cap);
}
