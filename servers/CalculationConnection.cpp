/*
 * Serves one calculation client through three states: reading the request, solving and closing.
 * Incoming bytes go to ReadRequest until the stream reader yields a whole request. StartSolving
 * then hands that request to the pool as a job over a WorkerLink shared with the worker, and later
 * client bytes are cut into fixed-size messages and pushed to the link as answers. The worker's
 * output comes back through Send, which writes only while solving. Close and Drop both cut the
 * link so the worker's session stops, and one single-shot timer bounds first the request and then
 * the closing client's last bytes.
 */
#include "servers/CalculationConnection.h"

#include "servers/SolvingPool.h"
#include "servers/WorkerLink.h"

#include <QBuffer>
#include <QTcpSocket>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

// The session's waits in milliseconds. A result or an error ends the messages: what follows
// is its payload.
QByteArray WaitsInMilliseconds(QByteArray bytes)
{
    // Walks the bytes one whole message at a time; a trailing part shorter than a message is
    // returned unchanged.
    for (int offset = 0; offset + kStreamMessageSize <= bytes.size(); offset += kStreamMessageSize) {
        StreamMessage message;
        ByteReader in(bytes.constData() + offset, kStreamMessageSize);
        GetStreamMessage(in, message);
        if (message.code == ResultMessage || message.code == ErrorMessage)
            break;
        if (message.code != TimeoutMessage)
            continue;
        // The engine's count is scaled to milliseconds and clamped to 0..INT32_MAX, so a negative
        // count becomes 0. If kTimeoutUnitMs were 1000, a = 3 would give 3000; the result
        // overwrites the four bytes at offset 4 of that message.
        const qint64 ms = std::clamp<qint64>(qint64(message.a) * kTimeoutUnitMs, 0, std::numeric_limits<qint32>::max());
        QByteArray word;
        ByteWriter(word).putI32(qint32(ms));
        bytes.replace(offset + 4, 4, word);
    }
    return bytes;
}

QByteArray ErrorBytes(qint32 subCode)
{
    QByteArray bytes;
    ByteWriter out(bytes);
    // A lone error message carrying the sub-code in its third field, with no payload behind it.
    PutStreamMessage(out, {ErrorMessage, 0, subCode});
    return bytes;
}

} // namespace

CalculationConnection::CalculationConnection(QTcpSocket* socket, const CalculationServiceConfig& config,
                                             SolvingPool& pool, QObject* parent)
    : QObject(parent),
      socket_(socket),
      config_(config),
      pool_(pool),
      peer_(QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort()))
{
    // Reparenting makes the socket die with this object, so Drop's deleteLater frees both.
    socket_->setParent(this);
    connect(socket_, &QTcpSocket::readyRead, this, &CalculationConnection::ReadIncoming);
    // An empty reason means a client that left first is dropped without a log line.
    connect(socket_, &QTcpSocket::disconnected, this, [this] { Drop(QString()); });
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, &CalculationConnection::TimeOut);
    // The whole request must arrive within requestTimeoutMs counted from the connection, not from
    // the last byte received.
    deadline_.start(config_.requestTimeoutMs);
    // Bytes may have come with the connection.
    ReadIncoming();
}

CalculationConnection::~CalculationConnection()
{
    // Cutting lets a worker still running, or a job still queued, see that nobody waits for it.
    if (link_)
        link_->Cut();
}

void CalculationConnection::RefuseBusy(QTcpSocket* socket)
{
    // A refused socket has no connection object, so it deletes itself once the disconnect
    // completes.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->write(ErrorBytes(ServerBusyError));
    socket->disconnectFromHost();
}

void CalculationConnection::Send(const QByteArray& bytes)
{
    // Outside the solving state the bytes are discarded, so nothing is written after a refusal or
    // a cut.
    if (state_ == State::Solving)
        socket_->write(config_.waitsInMilliseconds ? WaitsInMilliseconds(bytes) : bytes);
}

void CalculationConnection::Close()
{
    // Repeated calls do nothing, so the answer timer is not restarted.
    if (state_ == State::Closing)
        return;
    state_ = State::Closing;
    if (link_)
        link_->Cut();
    // From here the deadline bounds how long the client may take to read the last bytes; TimeOut
    // then drops it.
    deadline_.start(config_.answerTimeoutMs);
    socket_->disconnectFromHost();
}

void CalculationConnection::ReadIncoming()
{
    switch (state_) {
    case State::ReadingRequest:
        received_.append(socket_->readAll());
        ReadRequest();
        break;
    case State::Solving:
        received_.append(socket_->readAll());
        ReadAnswers();
        break;
    case State::Closing:
        // Bytes that arrive after closing are read and thrown away so they do not pile up in the
        // socket.
        socket_->readAll();
        break;
    }
}

// The request is read again from its start as more of it arrives. The reader's caps bound
// what is kept: a prefix that would grow past them is refused before its bytes are taken.
void CalculationConnection::ReadRequest()
{
    QBuffer input(&received_);
    input.open(QIODevice::ReadOnly);
    CalculationStreamReader reader(input, config_.settings, config_.limits, config_.opening);
    CalculationRequest request;
    switch (reader.Next(request)) {
    case CalculationStreamReader::Outcome::EndOfInput:
        return;   // the rest is on its way
    case CalculationStreamReader::Outcome::Malformed:
        Refuse(InitializationError, QStringLiteral("a request that does not follow the stream or exceeds its caps"));
        return;
    case CalculationStreamReader::Outcome::Request:
        // Only the request's own bytes are removed; anything after them is already client answers,
        // handled right below once solving has begun.
        received_.remove(0, int(input.pos()));
        StartSolving(std::move(request));
        if (state_ == State::Solving)
            ReadAnswers();
        return;
    }
}

void CalculationConnection::StartSolving(CalculationRequest request)
{
    // The admit check runs before a worker is asked for, so a refused request takes no queue
    // place.
    if (config_.admit && !config_.admit(request)) {
        Refuse(kNotAuthorisedError, QStringLiteral("a tree without a valid access token"));
        return;
    }
    deadline_.stop();
    state_ = State::Solving;
    // The link is shared by this connection and the job, so either side may outlive the other.
    link_ = std::make_shared<WorkerLink>(this, config_.answerTimeoutMs, config_.answersProgress);
    auto job = [link = link_, request = std::move(request), environment = config_.environment] {
        EngineSession(*link, environment).Serve(request);
        link->Finish();
    };
    // A client that leaves while its job waits gives the queue place back.
    auto wanted = [link = link_] { return !link->IsCut(); };
    // On a full pool the link is released before Refuse, so Close finds no link to cut.
    if (!pool_.TrySubmit(std::move(job), std::move(wanted))) {
        link_.reset();
        Refuse(ServerBusyError, QStringLiteral("every worker and queue place is taken"));
    }
}

void CalculationConnection::ReadAnswers()
{
    int used = 0;
    // Only whole messages are consumed: with a hypothetical 8-byte message, 20 bytes push two
    // answers and keep 4 for the next read.
    for (; received_.size() - used >= kStreamMessageSize; used += kStreamMessageSize) {
        ByteReader in(received_.constData() + used, kStreamMessageSize);
        StreamMessage answer;
        GetStreamMessage(in, answer);
        // An answer the link does not accept ends the connection at once instead of closing
        // gracefully.
        if (!link_->PushAnswer(answer)) {
            Drop(QStringLiteral("answers that no progress message asked for"));
            return;
        }
    }
    received_.remove(0, used);
}

void CalculationConnection::Refuse(qint32 subCode, const QString& why)
{
    Log(QStringLiteral("refused: %1").arg(why));
    // The error is written before Close so disconnectFromHost sends it before the socket closes.
    socket_->write(ErrorBytes(subCode));
    Close();
}

void CalculationConnection::TimeOut()
{
    if (state_ == State::ReadingRequest)
        Refuse(InitializationError, QStringLiteral("the request did not arrive whole in time"));
    else
        Drop(QStringLiteral("the client did not take the last bytes in time"));
}

// Ends the connection at once; an empty `why` when the client went first.
void CalculationConnection::Drop(const QString& why)
{
    if (!why.isEmpty())
        Log(QStringLiteral("dropped: %1").arg(why));
    // Detaching every socket signal first keeps abort from calling Drop or ReadIncoming again
    // through them.
    disconnect(socket_, nullptr, this, nullptr);
    if (link_)
        link_->Cut();
    state_ = State::Closing;
    deadline_.stop();
    // abort discards any unwritten bytes, unlike Close; deleteLater then frees the socket together
    // with this object.
    socket_->abort();
    deleteLater();
}

void CalculationConnection::Log(const QString& text) const
{
    std::fprintf(stderr, "TrelvikServer: %s %s\n", qPrintable(peer_), qPrintable(text));
}
