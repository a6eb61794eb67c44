#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

class QTcpServer;
class QTcpSocket;

// A small HTTP server on 127.0.0.1, on its own thread, answering GET requests from bodies
// the test sets: 200 with the body, 404 for anything else. A body can be cut off after some
// bytes while the full length is announced, as when a connection breaks midway.
class LoopbackHttpServer {
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();

    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // "http://127.0.0.1:<port>" followed by `path`, which begins with "/".
    QString url(const QString& path) const;
    void serve(const QString& path, const QByteArray& body);
    void remove(const QString& path);
    // The body at `path` breaks off after `bytes` bytes.
    void cutAfter(const QString& path, qint64 bytes);
    // Every requested path, in order.
    QStringList requestedPaths() const;

private:
    class Worker;

    struct Resource {
        QByteArray body;
        qint64 cutAfter = -1;   // negative: the whole body
    };

    // The whole response to a request for `path`; called on the server thread.
    QByteArray respond(const QString& path);

    mutable QMutex mutex_;
    QHash<QString, Resource> resources_;
    QStringList requested_;
    QThread thread_;
    Worker* worker_ = nullptr;
    quint16 port_ = 0;
};
