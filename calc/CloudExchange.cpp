/*
 * Runs one blocking request-and-reply exchange with a cloud host over its own TCP socket, and
 * finds each cloud endpoint's host and port in the settings, falling back to loopback values. Run
 * connects, writes the head and the request data together, then reads fixed-size stream message
 * headers in a loop, skipping codes it is not waiting for, until an error, a queued code or a
 * result ends it. A result's payload is checked for length and then read whole. WaitForBytes and
 * ReadWhole wait in slices so that the options' stop flag can cut in, and they report Whole,
 * Failed or Stopped, which Run maps to outcomes. An error reply's sub-code stays in subCode_ for
 * FailureText.
 */
#include "calc/CloudExchange.h"

#include "calc/WorkerDialog.h"
#include "engine/program/StreamMessage.h"
#include "model/settings/SettingsStore.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

#include <algorithm>

namespace {

// Progress is shown on a 0..100 scale: it is set to full when a result header arrives, and then
// rises again from the bytes read.
constexpr int kDownloadedPercent = 100;

// An empty value takes the fallback.
QString SettingOr(const char* key, const char* fallback)
{
    const QString value = GetSettingString(QLatin1String(key));
    return value.isEmpty() ? QLatin1String(fallback) : value;
}

// Only 1..65535 is taken as a port: 0, a negative value or 70000 gives the fallback.
quint16 PortOr(const char* key, quint16 fallback)
{
    const int value = GetSettingInt(QLatin1String(key));
    return value > 0 && value <= 65535 ? quint16(value) : fallback;
}

// A null flag pointer never stops.
bool Stopped(const std::atomic<bool>* stop) { return stop && *stop; }

enum class Read { Whole, Failed, Stopped };

// Waits up to `waitMs` for bytes, in slices so that a raised stop flag ends the wait soon.
Read WaitForBytes(QTcpSocket& socket, int waitMs, const std::atomic<bool>* stop)
{
    // With a flag, the wait is cut into slices of at most 100 ms so the flag is seen between them:
    // 250 ms left gives 100, 100 and 50. Without a flag it is one wait of waitMs.
    constexpr int kSliceMs = 100;
    const QDeadlineTimer deadline(waitMs);
    while (socket.bytesAvailable() == 0) {
        if (Stopped(stop))
            return Read::Stopped;
        const int slice = stop ? int(std::min<qint64>(kSliceMs, deadline.remainingTime())) : waitMs;
        // A slice that ends quietly before the deadline, on a live connection, just loops. A flag
        // raised during the wait turns the failure into Stopped.
        if (!socket.waitForReadyRead(slice) && (deadline.hasExpired() || socket.state() != QAbstractSocket::ConnectedState))
            return Stopped(stop) ? Read::Stopped : Read::Failed;
    }
    return Read::Whole;
}

// Reads exactly `size` bytes, however they are split, waiting up to `waitMs` whenever none
// are waiting; after each chunk `chunkRead(bytes so far)` may stop it.
template <typename ChunkRead>
Read ReadWhole(QTcpSocket& socket, char* data, qint64 size, int waitMs, const std::atomic<bool>* stop,
               ChunkRead chunkRead)
{
    qint64 have = 0;
    while (have < size) {
        const Read waited = WaitForBytes(socket, waitMs, stop);
        if (waited != Read::Whole)
            return waited;
        // It asks for no more than is missing, so bytes past this block stay in the socket for the
        // next read.
        const qint64 read = socket.read(data + have, size - have);
        if (read <= 0)
            return Read::Failed;
        have += read;
        // A false return from the callback ends the read as Stopped.
        if (!chunkRead(have))
            return Read::Stopped;
    }
    return Read::Whole;
}

} // namespace

// The account and situations servers share one port setting; only their hosts differ.
CloudEndpoint CloudEndpoint::AccountServer()
{
    return {SettingOr("Cloud->AccountHost", "127.0.0.1"), PortOr("Cloud->Port", Cloud::kPort)};
}

CloudEndpoint CloudEndpoint::SituationsServer()
{
    return {SettingOr("Cloud->SituationsHost", "127.0.0.2"), PortOr("Cloud->Port", Cloud::kPort)};
}

CloudEndpoint CloudEndpoint::CalculationServer()
{
    return {SettingOr("Cloud->CalculationHost", "127.0.0.1"), PortOr("Cloud->CalculationPort", 3914)};
}

CloudEndpoint CloudEndpoint::LegacyCalculationServer()
{
    return {SettingOr("Cloud->CalculationHost", "127.0.0.1"), PortOr("Cloud->LegacyCalculationPort", 3916)};
}

QString AccountSiteUrl(const QString& path)
{
    QString base = SettingOr("Cloud->SiteUrl", "http://127.0.0.1");
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + path;
}

CloudExchange::Outcome CloudExchange::Run(const CloudEndpoint& endpoint, const Cloud::Head& head,
                                          const QByteArray& data, QByteArray& payload)
{
    QTcpSocket socket;
    socket.connectToHost(endpoint.host, endpoint.port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    // With no connection wait, an unreachable host surfaces later, as a Timeout from the first
    // header wait.
    if (options_.connectWaitMs > 0 && !socket.waitForConnected(options_.connectWaitMs))
        return Outcome::ConnectionFailed;
    QByteArray request;
    Cloud::AppendHead(request, head);
    request += data;
    // Sent as soon as the connection is up; the first wait for a reply covers it.
    socket.write(request);
    for (;;) {
        char header[kStreamMessageSize];
        switch (ReadWhole(socket, header, kStreamMessageSize, options_.waitMs, options_.stop, [](qint64) { return true; })) {
        case Read::Whole:
            break;
        case Read::Failed:
            return Outcome::Timeout;
        case Read::Stopped:
            return Outcome::Stopped;
        }
        // The flag is checked again because it may have been raised while the last header bytes
        // were read.
        if (Stopped(options_.stop))
            return Outcome::Stopped;
        StreamMessage message;
        ByteReader in(header, kStreamMessageSize);
        GetStreamMessage(in, message);
        // An error reply carries its sub-code in b, which FailureText reads later.
        if (message.code == ErrorMessage) {
            subCode_ = message.b;
            return Outcome::Refused;
        }
        // A fixed reply length replaces the announced one, also for the queued code. That code
        // then reads a payload and never reaches the endOnQueued return. For example, with 16
        // fixed bytes a result that announces 1000 bytes reads 16.
        const bool fixedReply =
            options_.fixedReplyBytes > 0 && (message.code == Cloud::kQueuedReply || message.code == ResultMessage);
        if (fixedReply)
            message.a = options_.fixedReplyBytes;
        else if (message.code == Cloud::kQueuedReply && options_.endOnQueued)
            return Outcome::Queued;
        else if (message.code != ResultMessage)
            continue;
        if (options_.dialog) {
            WorkerDialog::SetValue(options_.dialog, kDownloadedPercent);
            WorkerDialog::SetLabelText(options_.dialog, QStringLiteral("Download result"));
        }
        // The length is checked before anything is allocated.
        if (message.a < 0 || message.a > options_.maxPayloadBytes)
            return Outcome::PayloadFailed;
        payload = QByteArray(message.a, Qt::Uninitialized);
        const Read read = ReadWhole(socket, payload.data(), message.a, options_.waitMs, options_.stop, [&](qint64 have) {
            if (options_.dialog)
                WorkerDialog::SetValue(options_.dialog, int(have * kDownloadedPercent / message.a));
            return !Stopped(options_.stop);
        });
        // A partly read payload is dropped, so callers see either the whole payload or nothing.
        if (read != Read::Whole)
            payload.clear();
        return read == Read::Whole ? Outcome::Payload : read == Read::Stopped ? Outcome::Stopped : Outcome::PayloadFailed;
    }
}

QString CloudExchange::FailureText(Outcome outcome, std::initializer_list<qint32> named) const
{
    switch (outcome) {
    case Outcome::Payload:
    case Outcome::Queued:
    case Outcome::Stopped:
        return QString();
    case Outcome::Timeout:
        return Cloud::kConnectionTimeout;
    case Outcome::ConnectionFailed:
        return Cloud::kConnectionError;
    case Outcome::PayloadFailed:
        return Cloud::kDownloadError;
    case Outcome::Refused:
        break;
    }
    // For a refusal, only a sub-code listed in named gets its own text: with named {3, 5}, a
    // sub-code of 4 gives the unknown-error text.
    return std::find(named.begin(), named.end(), subCode_) != named.end() ? Cloud::ErrorText(subCode_)
                                                                          : Cloud::kUnknownError;
}
