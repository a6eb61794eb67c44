/*
 * Wraps zlib's one-shot compress and uncompress for QByteArray buffers, reporting failure,
 * out-of-memory included, as false instead of throwing.
 */
#include "model/Zlib.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>

bool CompressBlock(const QByteArray& data, QByteArray& compressed)
{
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
    // Shrinks the worst-case buffer to the bytes compress actually wrote.
    out.resize(qsizetype(length));
    compressed = std::move(out);
    return true;
}

bool InflateBlock(const char* data, qsizetype size, QByteArray& inflated, qsizetype cap)
{
    if (!data || size <= 0 || cap <= 0)
        return false;
    // QByteArray holds at most INT_MAX bytes in Qt 5.
    cap = std::min<qsizetype>(cap, std::numeric_limits<int>::max() - 1);
    // Starts at four times the input, at least 64 KiB, never above the cap; e.g. 10,000 input
    // bytes give 65,536.
    qsizetype capacity = std::min<qsizetype>(cap, std::max<qsizetype>(size * 4, 1 << 16));
    QByteArray out;
    for (;;) {
        try {
            out.resize(capacity);
        } catch (const std::bad_alloc&) {
            return false;
        }
        uLongf length = uLongf(capacity);
        const int result = uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                                      reinterpret_cast<const Bytef*>(data), uLong(size));
        if (result == Z_OK) {
            out.resize(qsizetype(length));
            inflated = std::move(out);
            return true;
        }
        // Only a too-small buffer earns another try, doubling up to the cap; corrupt data, or a
        // buffer already at the cap, fails.
        if (result != Z_BUF_ERROR || capacity >= cap)
            return false;
        capacity = std::min(cap, capacity * 2);
    }
}
