#include "servers/HttpService.h"

#include "servers/HttpConnection.h"

#include <QTcpSocket>

#include <cstdio>

HttpService::HttpService(HttpServiceConfig config, QObject* parent) : QObject(parent), config_(std::move(config))
{
    connect(&server_, &QTcpServer::newConnection, this, &HttpService::Accept);
}

bool HttpService::Listen(QString& error)
{
    if (server_.listen(config_.address, config_.port))
        return true;
    error = QStringLiteral("HTTP service cannot listen on %1 port %2: %3")
                .arg(config_.address.toString())
                .arg(config_.port)
                .arg(server_.errorString());
    return false;
}

void HttpService::Accept()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        if (connectionCount_ >= config_.maxConnections) {
            std::fprintf(stderr, "TrelvikServer: HTTP service is full, %s is told to come back later\n",
                         qPrintable(socket->peerAddress().toString()));
            HttpConnection::RefuseBusy(socket);
            continue;
        }
        auto* connection = new HttpConnection(socket, config_, this);
        ++connectionCount_;
        connect(connection, &QObject::destroyed, this, [this] { --connectionCount_; });
    }
}
