#include "servers/ConnectionAdmission.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstdio>

ConnectionAdmission::ConnectionAdmission(QString serviceName, AdmissionLimits limits, Open open, Refuse refuse,
                                         QObject* parent)
    : QObject(parent),
      serviceName_(std::move(serviceName)),
      limits_(limits),
      open_(std::move(open)),
      refuse_(std::move(refuse))
{
}

void ConnectionAdmission::Serve(QTcpServer& server)
{
    connect(&server, &QTcpServer::newConnection, this, [this, &server] { Accept(server); });
}

void ConnectionAdmission::Accept(QTcpServer& server)
{
    while (QTcpSocket* socket = server.nextPendingConnection()) {
        const QHostAddress address = socket->peerAddress();
        if (!MakeRoom(address)) {
            Log(QStringLiteral("is full, %1 is told to come back later").arg(address.toString()));
            refuse_(socket);
            continue;
        }
        // Bytes that came with the connection are read as it opens, and signal nothing more.
        const bool talking = socket->bytesAvailable() > 0;
        QObject* connection = open_(socket);
        clients_.push_back({connection, socket, address, talking});
        connect(connection, &QObject::destroyed, this, [this, connection] { Forget(connection); });
        connect(socket, &QTcpSocket::readyRead, this, [this, connection] {
            if (Client* client = Find(connection))
                client->talking = true;
        });
        // Tied to the socket: a connection that is gone has nothing left to time.
        QTimer::singleShot(limits_.silentTimeoutMs, socket, [this, connection] {
            CloseSilent(connection, "sent nothing in time");
        });
    }
}

bool ConnectionAdmission::MakeRoom(const QHostAddress& address)
{
    const bool addressFull = CountFrom(address) >= limits_.maxPerAddress;
    if (!addressFull && int(clients_.size()) < limits_.maxConnections)
        return true;
    // The place of the silent client that waited longest, from the newcomer's address when
    // that is what is full (which also leaves room in the service).
    for (Client& client : clients_) {
        if (client.talking || (addressFull && client.address != address))
            continue;
        // What it sent just before the newcomer came may not have been read yet: a client
        // that talks keeps its place. Reading never blocks here, and no client is removed
        // while the list is walked.
        client.socket->waitForReadyRead(0);
        if (client.talking)
            continue;
        CloseSilent(client.connection, "had sent nothing and gives its place to a newcomer");
        return true;
    }
    return false;
}

int ConnectionAdmission::CountFrom(const QHostAddress& address) const
{
    return int(std::count_if(clients_.begin(), clients_.end(),
                             [&address](const Client& client) { return client.address == address; }));
}

ConnectionAdmission::Client* ConnectionAdmission::Find(const QObject* connection)
{
    const auto found = std::find_if(clients_.begin(), clients_.end(),
                                    [connection](const Client& client) { return client.connection == connection; });
    return found == clients_.end() ? nullptr : &*found;
}

void ConnectionAdmission::CloseSilent(const QObject* connection, const char* why)
{
    Client* client = Find(connection);
    if (!client || client->talking)
        return;
    const Client silent = *client;
    // Its place is free from now on, whenever the connection itself goes.
    Forget(connection);
    Log(QStringLiteral("client %1 %2").arg(silent.address.toString(), QLatin1String(why)));
    silent.socket->abort();
    silent.connection->deleteLater();
}

void ConnectionAdmission::Forget(const QObject* connection)
{
    clients_.erase(std::remove_if(clients_.begin(), clients_.end(),
                                  [connection](const Client& client) { return client.connection == connection; }),
                   clients_.end());
}

void ConnectionAdmission::Log(const QString& text) const
{
    std::fprintf(stderr, "TrelvikServer: %s %s\n", qPrintable(serviceName_), qPrintable(text));
}
