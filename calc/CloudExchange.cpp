#include "calc/CloudExchange.h"

#include "calc/WorkerDialog.h"
#include "engine/StreamMessage.h"
#include "model/SettingsStore.h"

#include <QTcpSocket>

#include <algorithm>

namespace {

constexpr int kDownloadedPercent = 100;

QString SettingOr(const char* key, const char* fallback)
{
    const QString value = GetSettingString(QLatin1String(key));
    return value.isEmpty() ? QLatin1String(fallback) : value;
}

quint16 PortOr(const char* key, quint16 fallback)
{
    const int value = GetSettingInt(QLatin1String(key));
    return value > 0 && value <= 65535 ? quint16(value) : fallback;
}

bool Stopped(const std::atomic<bool>* stop) { return stop && *stop; }

enum class Read { Whole, Failed, Stopped };

// Reads exactly `size` bytes, however they are split, waiting up to `waitMs` whenever none
// are waiting; after each chunk `chunkRead(bytes so far)` may stop it.
template <typename ChunkRead>
Read ReadWhole(QTcpSocket& socket, char* data, qint64 size, int waitMs, ChunkRead chunkRead)
{
    qint64 have = 0;
    while (have < size) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(waitMs))
            return Read::Failed;
        const qint64 read = socket.read(data + have, size - have);
        if (read <= 0)
            return Read::Failed;
        have += read;
        if (!chunkRead(have))
            return Read::Stopped;
    }
    return Read::Whole;
}

} // namespace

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
    if (options_.connectWaitMs > 0 && !socket.waitForConnected(options_.connectWaitMs))
        return Outcome::ConnectionFailed;
    QByteArray request;
    Cloud::AppendHead(request, head);
    request += data;
    // Sent as soon as the connection is up; the first wait for a reply covers it.
    socket.write(request);
    for (;;) {
        char header[kStreamMessageSize];
        if (ReadWhole(socket, header, kStreamMessageSize, options_.waitMs, [](qint64) { return true; }) != Read::Whole)
            return Outcome::Timeout;
        if (Stopped(options_.stop))
            return Outcome::Stopped;
        StreamMessage message;
        ByteReader in(header, kStreamMessageSize);
        GetStreamMessage(in, message);
        if (message.code == ErrorMessage) {
            subCode_ = message.b;
            return Outcome::Refused;
        }
        if (message.code == Cloud::kQueuedReply && options_.endOnQueued)
            return Outcome::Queued;
        if (message.code != ResultMessage)
            continue;
        if (options_.dialog) {
            WorkerDialog::SetValue(options_.dialog, kDownloadedPercent);
            WorkerDialog::SetLabelText(options_.dialog, QStringLiteral("Download result"));
        }
        // The length is checked before anything is allocated.
        if (message.a < 0 || message.a > options_.maxPayloadBytes)
            return Outcome::PayloadFailed;
        payload = QByteArray(message.a, Qt::Uninitialized);
        const Read read = ReadWhole(socket, payload.data(), message.a, options_.waitMs, [&](qint64 have) {
            if (options_.dialog)
                WorkerDialog::SetValue(options_.dialog, int(have * kDownloadedPercent / message.a));
            return !Stopped(options_.stop);
        });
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
    return std::find(named.begin(), named.end(), subCode_) != named.end() ? Cloud::ErrorText(subCode_)
                                                                          : Cloud::kUnknownError;
}
