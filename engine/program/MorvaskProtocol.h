#pragma once

#include "engine/program/StreamMessage.h"
#include "model/formats/ByteStream.h"

#include <QByteArray>
#include <QtGlobal>

// The preflop calculation stream between the preflop window and the Morvask engine. The
// engine writes the status word, the window sends one request (session tag, compression
// code, accuracy, SaveFlops, a reserved field when SaveFlops is 1, the zlib stream of the
// preflop tree buffer with its length), and the engine answers with the calculation
// stream's 12-byte messages (StreamMessage.h): timeouts, epsilon and progress (each
// progress message answered with ContinueAnswer or StopAnswer), then a result, a queued
// note or an error. Header-only, so that the window end needs no engine library.

constexpr qint32 MorvaskReadyStatus = 1;
// A TimeoutMessage of this stream asks for its wait in tenths of a second, not in the
// postflop engines' units (kTimeoutUnitMs).
constexpr int kMorvaskTimeoutUnitMs = 100;
constexpr int kMorvaskReservedSize = 255;
// Tag, compression code, accuracy and SaveFlops.
constexpr int kMorvaskFixedHeaderSize = 16;

// Accuracy as the preflop settings name it.
enum MorvaskAccuracy : qint32 { MorvaskLow = 0, MorvaskMiddle = 1, MorvaskHigh = 2 };

// The window's setting "mtype" (0..3) travels as a compression code: 0, 4, 6, 5. Any other
// setting has no code: -1.
inline qint32 MorvaskCompressionCode(int mtype)
{
    constexpr qint32 codes[] = {0, 4, 6, 5};
    return mtype >= 0 && mtype < 4 ? codes[mtype] : -1;
}

// The setting a compression code stands for; -1 for a code the stream does not carry.
inline int MorvaskModeOfCompressionCode(qint32 code)
{
    for (int mtype = 0; mtype < 4; ++mtype)
        if (MorvaskCompressionCode(mtype) == code)
            return mtype;
    return -1;
}

struct MorvaskRequestHeader {
    qint32 compressionCode = 0;
    qint32 accuracy = MorvaskMiddle;
    qint32 saveFlops = 0;

    // The reserved field follows the fixed header only when SaveFlops is 1.
    int ReservedSize() const { return saveFlops == 1 ? kMorvaskReservedSize : 0; }
    // A header the engine can serve: a known compression code, accuracy and SaveFlops.
    bool IsValid() const
    {
        return MorvaskModeOfCompressionCode(compressionCode) >= 0 && accuracy >= MorvaskLow &&
               accuracy <= MorvaskHigh && (saveFlops == 0 || saveFlops == 1);
    }
};

// Request fields 1 to 5: tag, compression code, accuracy, SaveFlops and, when SaveFlops is
// 1, the zero-filled reserved field.
inline void PutMorvaskRequestHeader(ByteWriter& out, const MorvaskRequestHeader& header)
{
    out.putU32(SessionTag);
    out.putI32(header.compressionCode);
    out.putI32(header.accuracy);
    out.putI32(header.saveFlops);
    out.putZeros(header.ReservedSize());
}

// The whole request: the header, the compressed tree's length and the compressed tree.
inline void PutMorvaskRequest(ByteWriter& out, const MorvaskRequestHeader& header, const QByteArray& compressedTree)
{
    PutMorvaskRequestHeader(out, header);
    out.putI32(qint32(compressedTree.size()));
    out.putBytes(compressedTree);
}

// Reads the 16 fixed header bytes; false when they are short or do not open with the tag.
// The caller then reads header.ReservedSize() bytes, the length and the tree.
inline bool GetMorvaskRequestHeader(ByteReader& in, MorvaskRequestHeader& header)
{
    quint32 tag = 0;
    MorvaskRequestHeader read;
    if (!in.getU32(tag) || tag != SessionTag || !in.getI32(read.compressionCode) || !in.getI32(read.accuracy) ||
        !in.getI32(read.saveFlops))
        return false;
    header = read;
    return true;
}
