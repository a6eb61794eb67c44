#pragma once

#include "model/cards/Cards.h"
#include "model/formats/ByteStream.h"

#include <QtGlobal>

// The calculation stream between the main window and a solver: the client opens a request
// with the session tag, the solver answers with fixed 12-byte messages, and the client
// answers each progress message with a 12-byte answer of the same layout.

constexpr quint32 SessionTag = 0xa07d7f1a;
// In place of the 4-byte stream header: a restore block follows.
constexpr qint32 RestoreBlockMarker = -2;
constexpr int kRestoreRowSize = 8 + 4 * kComboCount;   // i32, i32, f32 per hand
// The most restore rows an engine sends with a result, and takes with a request: the main
// window keeps every row in memory and in its situation files.
constexpr qint32 kMaxRestoreRows = 8192;

enum StreamMessageCode : qint32 {
    TimeoutMessage = 0,    // a: the client's new wait, in units of 800 ms
    ProgressMessage = 1,   // a: percent done, b: bits of the float seconds (0 from older solvers); answered
    ResultMessage = 2,     // a: length of the zlib strategies block that follows
    QueuedMessage = 3,
    EpsilonMessage = 4,    // a: bits of the float 3 x epsilon, b: bits of the float seconds
    ErrorMessage = -1,     // b: sub-code
};

// Sub-codes of an ErrorMessage.
constexpr qint32 InitializationError = 0;
constexpr qint32 ServerBusyError = 1;
constexpr qint32 kNotAuthorisedError = 3;   // a server's answer to a request without a valid login
constexpr qint32 NotEnoughMemoryError = 7;   // one more i32 follows: the megabytes needed

constexpr int kTimeoutUnitMs = 800;

struct StreamMessage {
    qint32 code = 0;
    qint32 a = 0;
    qint32 b = 0;

    bool operator==(const StreamMessage& other) const
    {
        return code == other.code && a == other.a && b == other.b;
    }
};

constexpr int kStreamMessageSize = 12;
constexpr StreamMessage ContinueAnswer{0, 1, 0};
constexpr StreamMessage StopAnswer{-1, 0, 9};

// A message or an answer as its 12 bytes.
inline void PutStreamMessage(ByteWriter& out, const StreamMessage& message)
{
    out.putI32(message.code);
    out.putI32(message.a);
    out.putI32(message.b);
}

inline bool GetStreamMessage(ByteReader& in, StreamMessage& message)
{
    return in.getI32(message.code) && in.getI32(message.a) && in.getI32(message.b);
}
