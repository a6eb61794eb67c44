/*
 * Wraps zlib's one-shot compress and uncompress calls for whole blocks. Compression sizes its
 * output with compressBound and trims it afterwards. Inflation retries with a doubled buffer up to
 * a cap, because uncompress must be given its output room in advance.
 */
#include "model/formats/Zlib.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>

bool CompressBlock(const QByteArray& data, QByteArray& compressed)
{
    // compressBound gives the worst case, so compress is not short of output room and length then
    // becomes the real packed size.
    uLongf length = compressBound(uLong(data.size()));
    QByteArray out;
    try {
        out.resize(qsizetype(length));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (compress(reinterpret_cast<Bytef*>(out.data()), &length,
                 reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size())) != Z_OK)
        return false;
    out.resize(qsizetype(length));
    compressed = std::move(out);
    return true;
}

InflateOutcome InflateStream(const char* data, qsizetype size, QByteArray& inflated, qsizetype cap)
{
    if (!data || size <= 0)
        return InflateOutcome::Damaged;
    if (cap <= 0)
        return InflateOutcome::TooLarge;
    // QByteArray holds at most INT_MAX bytes in Qt 5.
    cap = std::min<qsizetype>(cap, std::numeric_limits<int>::max() - 1);
    // The first try gets four times the input, at least 64 KiB and never more than the cap: 1,000
    // packed bytes start at 65,536 bytes, then 131,072, and so on.
    qsizetype capacity = std::min<qsizetype>(cap, std::max<qsizetype>(size * 4, 1 << 16));
    QByteArray out;
    for (;;) {
        try {
            out.resize(capacity);
        } catch (const std::bad_alloc&) {
            return InflateOutcome::TooLarge;
        }
        uLongf length = uLongf(capacity);
        const int result = uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                                      reinterpret_cast<const Bytef*>(data), uLong(size));
        if (result == Z_OK) {
            out.resize(qsizetype(length));
            inflated = std::move(out);
            return InflateOutcome::Inflated;
        }
        // Z_BUF_ERROR is taken as an output buffer that filled up; any other code makes the stream
        // Damaged.
        if (result != Z_BUF_ERROR)
            return InflateOutcome::Damaged;
        // Once the buffer has reached the cap, a full buffer means the stream is too large.
        if (capacity >= cap)
            return InflateOutcome::TooLarge;
        capacity = std::min(cap, capacity * 2);
    }
}
