/*
 * Serves canned HTTP replies from a worker that lives on a private thread. The constructor moves
 * the worker there and blocks until it listens. The worker gathers each request until the blank
 * line that ends its head, asks respond for the whole reply, writes it and closes. Resources and
 * the request log are used by both the test thread and the server thread, so every access holds
 * mutex_.
 */
#include "support/standins/LoopbackHttpServer.h"

#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>

// Owns the listening socket and the connections; lives on the server thread.
class LoopbackHttpServer::Worker : public QObject {
public:
    explicit Worker(LoopbackHttpServer* owner) : owner_(owner) {}

    quint16 listen()
    {
        server_ = new QTcpServer(this);
        QObject::connect(server_, &QTcpServer::newConnection, this, [this] { accept(); });
        return server_->listen(QHostAddress::LocalHost) ? server_->serverPort() : 0;
    }

    void stop()
    {
        delete server_;   // and the connections, which are its children
        server_ = nullptr;
    }

private:
    void accept()
    {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            // The socket is the lambda's context, so the lambda goes when the socket is deleted
            // after it disconnects.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void read(QTcpSocket* socket)
    {
        // Bytes arrive in pieces, so the partial request is kept on the socket as a property until
        // the head's blank line is in; any body after it is ignored.
        QByteArray request = socket->property("request").toByteArray() + socket->readAll();
        socket->setProperty("request", request);
        if (!request.contains("\r\n\r\n"))
            return;
        // For "GET /a.bin HTTP/1.1" the second word, "/a.bin", is the path; a shorter request line
        // gives an empty path.
        const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
        const QString path = requestLine.size() >= 2 ? QString::fromLatin1(requestLine.at(1)) : QString();
        socket->write(owner_->respond(path));
        socket->disconnectFromHost();
    }

    LoopbackHttpServer* owner_;
    QTcpServer* server_ = nullptr;
};

LoopbackHttpServer::LoopbackHttpServer() : worker_(new Worker(this))
{
    worker_->moveToThread(&thread_);
    thread_.start();
    // Blocks until the worker listens, so port_ is set before url is called; 0 means listening
    // failed.
    QMetaObject::invokeMethod(worker_, [this] { port_ = worker_->listen(); },
                              Qt::BlockingQueuedConnection);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The server and its sockets are destroyed on the thread that owns them; the worker is deleted
    // only after wait, when none of its events can run.
    QMetaObject::invokeMethod(worker_, [this] { worker_->stop(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    delete worker_;
}

QString LoopbackHttpServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
}

void LoopbackHttpServer::serve(const QString& path, const QByteArray& body)
{
    QMutexLocker lock(&mutex_);
    resources_[path] = Resource{body, -1};
}

void LoopbackHttpServer::remove(const QString& path)
{
    QMutexLocker lock(&mutex_);
    resources_.remove(path);
}

void LoopbackHttpServer::cutAfter(const QString& path, qint64 bytes)
{
    QMutexLocker lock(&mutex_);
    resources_[path].cutAfter = bytes;
}

QStringList LoopbackHttpServer::requestedPaths() const
{
    QMutexLocker lock(&mutex_);
    return requested_;
}

QByteArray LoopbackHttpServer::respond(const QString& path)
{
    QMutexLocker lock(&mutex_);
    requested_.append(path);
    const auto found = resources_.constFind(path);
    if (found == resources_.cend())
        return QByteArrayLiteral("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    const Resource& resource = *found;
    // left clamps, so a cut beyond the size sends everything; Content-Length always gives the full
    // size, so a 100-byte body cut after 40 announces 100 and sends 40.
    const QByteArray body =
        resource.cutAfter >= 0 ? resource.body.left(int(resource.cutAfter)) : resource.body;
    return QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Length: ")
           + QByteArray::number(resource.body.size()) + QByteArrayLiteral("\r\nConnection: close\r\n\r\n")
           + body;
}
