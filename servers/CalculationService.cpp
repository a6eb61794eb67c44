#include "servers/CalculationService.h"

#include "servers/CalculationConnection.h"

#include <QTcpSocket>

#include <cstdio>

CalculationService::CalculationService(QString name, CalculationServiceConfig config, SolvingPool& pool,
                                       QObject* parent)
    : QObject(parent), name_(std::move(name)), config_(std::move(config)), pool_(pool)
{
    connect(&server_, &QTcpServer::newConnection, this, &CalculationService::Accept);
}

bool CalculationService::Listen(QString& error)
{
    if (server_.listen(config_.address, config_.port))
        return true;
    error = QStringLiteral("%1 cannot listen on %2 port %3: %4")
                .arg(name_, config_.address.toString())
                .arg(config_.port)
                .arg(server_.errorString());
    return false;
}

void CalculationService::Accept()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        if (connectionCount_ >= config_.maxConnections) {
            std::fprintf(stderr, "TrelvikServer: %s is full, %s is told to come back later\n", qPrintable(name_),
                         qPrintable(socket->peerAddress().toString()));
            CalculationConnection::RefuseBusy(socket);
            continue;
        }
        auto* connection = new CalculationConnection(socket, config_, pool_, this);
        ++connectionCount_;
        connect(connection, &QObject::destroyed, this, [this] { --connectionCount_; });
    }
}
