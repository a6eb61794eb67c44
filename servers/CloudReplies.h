#pragma once

#include "engine/program/StreamMessage.h"
#include "model/formats/ByteStream.h"

#include <QByteArray>
#include <QString>

// The replies of the cloud's hosts: stream messages, a result with its payload behind it.
namespace CloudReplies {

inline QByteArray Reply(const StreamMessage& message, const QByteArray& payload = QByteArray())
{
    QByteArray bytes;
    ByteWriter out(bytes);
    PutStreamMessage(out, message);
    out.putBytes(payload);
    return bytes;
}

inline QByteArray Error(qint32 subCode) { return Reply({ErrorMessage, 0, subCode}); }
inline QByteArray Result(const QByteArray& payload) { return Reply({ResultMessage, qint32(payload.size()), 0}, payload); }

// An amount of chips as the lists show it.
inline QString Amount(float value) { return QString::number(double(value), 'g', 6); }

} // namespace CloudReplies
