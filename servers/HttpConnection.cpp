/*
 * Serves one HTTP/1.1 request per connection and then closes it. The constructor adopts the socket
 * and starts a deadline. ReadIncoming gathers the head, which ReadHead parses and checks, and then
 * the announced body, before Answer routes by path. A POST of a share document is stored in the
 * share folder, a GET of the flop archive is answered from the flopArchive callback, and a GET or
 * HEAD under a release prefix streams a file from that release folder. Every reply ends in Finish,
 * and answered_ makes later input be discarded.
 */
#include "servers/HttpConnection.h"

#include "model/formats/Zlib.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <QtEndian>

#include <algorithm>
#include <cstdio>

namespace {

const QByteArray kSharePath = QByteArrayLiteral("/grb/send.php");
const QByteArray kFlopArchivePath = QByteArrayLiteral("/get_situation_file.php");
// File data is read in 256 KiB stretches, and a new stretch is read only once less than that waits
// in the socket.
constexpr qint64 kSendStretchBytes = 256 << 10;
constexpr qint64 kReadBufferBytes = 64 << 10;

// The release folders and the paths they are served under.
struct ReleaseRoute {
    const char* prefix;
    // A pointer to member that picks which config folder a prefix serves.
    QString HttpServiceConfig::*folder;
};
const ReleaseRoute kReleaseRoutes[] = {
    {"/trelvik/", &HttpServiceConfig::releaseFolder},
    {"/trelvik_beta/", &HttpServiceConfig::betaReleaseFolder},
};

QByteArray ReasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    default: return "Error";
    }
}

QByteArray StatusHead(int status, qint64 contentLength, const QByteArray& contentType)
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + ReasonOf(status) + "\r\nContent-Type: " + contentType
        + "\r\nContent-Length: " + QByteArray::number(contentLength) + "\r\nConnection: close\r\n\r\n";
}

// A decimal length of at most 18 digits; -1 for anything else.
qint64 ParseLength(const QByteArray& text)
{
    // At most 18 digits keeps the value within qint64. Signs, spaces inside the number and any
    // other character are refused.
    const QByteArray digits = text.trimmed();
    if (digits.isEmpty() || digits.size() > 18)
        return -1;
    for (char c : digits)
        if (c < '0' || c > '9')
            return -1;
    return digits.toLongLong();
}

// True when `body` is what the main program's share command sends: a JSON text of at most
// `maxTextBytes`, behind its length as a 4-byte big-endian integer and compressed with zlib,
// whose document holds the "cRiverOut" object.
bool IsShareDocument(const QByteArray& body, qint64 maxTextBytes)
{
    if (body.size() < 4)
        return false;
    // The first four bytes announce the inflated size. Inflation is capped at that size, and the
    // text must be exactly that long.
    const quint32 announced = qFromBigEndian<quint32>(body.constData());
    QByteArray text;
    if (announced == 0 || announced > maxTextBytes
        || !InflateBlock(body.constData() + 4, body.size() - 4, text, qsizetype(announced))
        || quint32(text.size()) != announced)
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(text);
    return document.isObject() && document.object().value(QStringLiteral("cRiverOut")).isObject();
}

// The regular file `relativePath` names inside `folder`; empty when there is none or the path
// would lead out of the folder.
QString FileInside(const QString& folder, const QString& relativePath)
{
    // The folder is resolved to its canonical path, and an unset or missing folder gives an empty
    // root, which is refused.
    const QString root = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
    // Backslashes and NULs are refused outright, and every '/'-separated segment must be a plain
    // name: 'a//b', './x' and '../x' all give an empty result.
    if (root.isEmpty() || relativePath.contains(QLatin1Char('\\')) || relativePath.contains(QChar(0)))
        return {};
    for (const QString& segment : relativePath.split(QLatin1Char('/')))
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return {};
    const QFileInfo target(root + QLatin1Char('/') + relativePath);
    const QString canonical = target.canonicalFilePath();
    // Canonicalizing follows symbolic links, so the real target must still lie under the folder
    // and be a regular file. A missing target has an empty canonical path and fails this check.
    if (!canonical.startsWith(root + QLatin1Char('/')) || !QFileInfo(canonical).isFile())
        return {};
    return canonical;
}

} // namespace

HttpConnection::HttpConnection(QTcpSocket* socket, const HttpServiceConfig& config, QObject* parent)
    : QObject(parent),
      socket_(socket),
      config_(config),
      peer_(QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort()))
{
    // As a child, the socket is deleted with this connection.
    socket_->setParent(this);
    // What a client sends beyond its request waits in the system, not in memory here.
    socket_->setReadBufferSize(kReadBufferBytes);
    connect(socket_, &QTcpSocket::readyRead, this, &HttpConnection::ReadIncoming);
    connect(socket_, &QTcpSocket::bytesWritten, this, &HttpConnection::SendMore);
    // A client that closes deletes this connection, and the deadline does the same for a client
    // that stays too long.
    connect(socket_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        Log(QStringLiteral("timed out"));
        socket_->abort();
        deleteLater();
    });
    deadline_.start(config_.requestTimeoutMs);
    // Bytes already buffered when the connection opens raise no readyRead, so they are read here.
    ReadIncoming();
}

void HttpConnection::RefuseBusy(QTcpSocket* socket)
{
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->write(StatusHead(503, 0, "text/plain"));
    socket->disconnectFromHost();
}

void HttpConnection::ReadIncoming()
{
    if (answered_) {
        socket_->readAll();   // what a client sends after its request is not read
        return;
    }
    // Never more than the head may take, then never more than the body announced.
    for (;;) {
        // Until the head is found, this asks for one byte more than maxHeaderBytes so that an
        // oversized head can be detected. After that it asks only up to the end of the announced
        // body: with a 200-byte head and a 50-byte body, reading stops at 250 bytes.
        const qint64 wanted = headBytes_ < 0 ? config_.maxHeaderBytes + 1 : headBytes_ + request_.contentLength;
        const QByteArray bytes = socket_->read(std::max<qint64>(0, wanted - received_.size()));
        received_.append(bytes);
        if (headBytes_ < 0) {
            if (!ReadHead())
                return;
            continue;   // the body may be in already
        }
        // Once the announced body is all in, the request is answered, and bytes beyond it were
        // never read.
        if (received_.size() - headBytes_ >= request_.contentLength) {
            Answer();
            return;
        }
        // An empty read means the socket holds nothing more for now; the next readyRead continues.
        if (bytes.isEmpty())
            return;
    }
}

bool HttpConnection::ReadHead()
{
    const int end = received_.indexOf("\r\n\r\n");
    // A head whose end would pass maxHeaderBytes counts as not found. 431 goes out only once more
    // than maxHeaderBytes have arrived; until then, more bytes are awaited.
    if (end < 0 || end + 4 > config_.maxHeaderBytes) {
        if (received_.size() > config_.maxHeaderBytes)
            Respond(431);
        return false;
    }
    headBytes_ = end + 4;
    const QList<QByteArray> lines = received_.left(end).split('\n');
    // The request line needs exactly three space-separated parts, a path starting with '/', and an
    // HTTP/1.x version.
    const QList<QByteArray> requestLine = lines.front().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[1].startsWith('/') || !requestLine[2].startsWith("HTTP/1.")) {
        Respond(400);
        return false;
    }
    request_.method = requestLine[0];
    // The path is percent-decoded without its query. The query stays raw, and it is emptied when
    // there is no '?'.
    request_.path = QUrl::fromPercentEncoding(requestLine[1].split('?').front());
    request_.query = QString::fromLatin1(requestLine[1].mid(requestLine[1].indexOf('?') + 1));
    if (!requestLine[1].contains('?'))
        request_.query.clear();
    bool hasLength = false;
    for (int i = 1; i < lines.size(); ++i) {
        // Every header line needs a colon. Transfer-Encoding of any value gets 501, and a second
        // or unparsable Content-Length gets 400.
        const int colon = lines[i].indexOf(':');
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1);
        if (colon < 0) {
            Respond(400);
            return false;
        }
        if (name == "transfer-encoding") {
            Respond(501);
            return false;
        }
        if (name == "content-length") {
            request_.contentLength = ParseLength(value);
            if (request_.contentLength < 0 || hasLength) {
                Respond(400);
                return false;
            }
            hasLength = true;
        }
    }
    const bool isShare = request_.path.toUtf8() == kSharePath;
    // A share POST must announce its length, or it gets 411.
    if (isShare && request_.method == "POST" && !hasLength) {
        Respond(411);
        return false;
    }
    // Only a share POST may carry a body, up to maxShareBytes; any other request announcing a body
    // gets 413.
    const qint64 allowed = isShare && request_.method == "POST" ? config_.maxShareBytes : 0;
    if (request_.contentLength > allowed) {
        Respond(413);
        return false;
    }
    return true;
}

void HttpConnection::Answer()
{
    // Stopped once the request is in; each reply path restarts it for sending.
    deadline_.stop();
    if (request_.path.toUtf8() == kSharePath) {
        if (request_.method == "POST")
            ReceiveShare();
        else
            Respond(405);
        return;
    }
    if (request_.path.toUtf8() == kFlopArchivePath) {
        if (request_.method == "GET")
            SendFlopArchive();
        else
            Respond(405);
        return;
    }
    // A path equal to a prefix leaves an empty relative path, which FileInside refuses, so the
    // answer is 404.
    for (const ReleaseRoute& route : kReleaseRoutes) {
        const QString prefix = QString::fromLatin1(route.prefix);
        if (!request_.path.startsWith(prefix))
            continue;
        if (request_.method == "GET" || request_.method == "HEAD")
            SendReleaseFile(config_.*route.folder, request_.path.mid(prefix.size()));
        else
            Respond(405);
        return;
    }
    Respond(404);
}

void HttpConnection::ReceiveShare()
{
    const QByteArray body = received_.mid(int(headBytes_), int(request_.contentLength));
    // Shares are off, and answered with 404, when no share folder is configured.
    if (config_.shareFolder.isEmpty()) {
        Respond(404);
        return;
    }
    if (!IsShareDocument(body, config_.maxShareTextBytes)) {
        Log(QStringLiteral("sent a share that is no share document"));
        Respond(400);
        return;
    }
    // A random UUID names the stored file and is returned as the reply body.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSaveFile file(QDir(config_.shareFolder).filePath(id + QStringLiteral(".bin")));
    // QSaveFile writes to a temporary file and puts it in place only on commit, so a failed write
    // leaves no partial share.
    if (!QDir().mkpath(config_.shareFolder) || !file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit()) {
        Log(QStringLiteral("share could not be stored: %1").arg(file.errorString()));
        Respond(500);
        return;
    }
    Log(QStringLiteral("share %1 stored").arg(id));
    Respond(200, id.toLatin1());
}

void HttpConnection::SendFlopArchive()
{
    const QString code = QUrlQuery(request_.query).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    // A missing callback or an empty code gets 404, the same as an unknown code.
    const QByteArray archive = config_.flopArchive && !code.isEmpty() ? config_.flopArchive(code) : QByteArray();
    if (archive.isEmpty()) {
        Respond(404);
        return;
    }
    answered_ = true;
    // The whole archive is written at once, unlike release files, which are sent in stretches.
    socket_->write(StatusHead(200, archive.size(), "application/x-tar") + archive);
    Finish();
}

void HttpConnection::SendReleaseFile(const QString& folder, const QString& relativePath)
{
    file_.setFileName(FileInside(folder, relativePath));
    if (file_.fileName().isEmpty() || !file_.open(QIODevice::ReadOnly)) {
        Respond(404);
        return;
    }
    answered_ = true;
    // Content-Length is the file's size at opening, so a file that shrinks afterwards leaves the
    // reply short.
    socket_->write(StatusHead(200, file_.size(), "application/octet-stream"));
    // HEAD gets the same head with no body.
    if (request_.method == "HEAD") {
        file_.close();
        Finish();
        return;
    }
    deadline_.start(config_.requestTimeoutMs);
    SendMore();
}

void HttpConnection::SendMore()
{
    // Runs on each bytesWritten and adds nothing while a stretch or more still waits, so about two
    // stretches at most are held in memory.
    if (!file_.isOpen() || socket_->bytesToWrite() >= kSendStretchBytes)
        return;
    deadline_.start(config_.requestTimeoutMs);   // the client is taking what it is sent
    const QByteArray stretch = file_.read(kSendStretchBytes);
    if (!stretch.isEmpty()) {
        socket_->write(stretch);
        return;
    }
    // A file that cannot be read to its announced end leaves the reply short, which the client sees.
    if (!file_.atEnd())
        Log(QStringLiteral("%1 could not be read to its end").arg(file_.fileName()));
    file_.close();
    Finish();
}

void HttpConnection::Respond(int status, const QByteArray& body)
{
    answered_ = true;
    deadline_.stop();
    // Every Respond reply is plain text, with the body's length announced.
    socket_->write(StatusHead(status, body.size(), "text/plain") + body);
    Finish();
}

void HttpConnection::Finish()
{
    // Closes once the answer is out; a client that does not take it in time is cut off.
    deadline_.start(config_.requestTimeoutMs);
    socket_->disconnectFromHost();
}

void HttpConnection::Log(const QString& text) const
{
    std::fprintf(stderr, "TrelvikServer: HTTP client %s %s\n", qPrintable(peer_), qPrintable(text));
}
