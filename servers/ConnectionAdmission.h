#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QTcpServer;
class QTcpSocket;

// How many clients a service takes at once, and how long a new one may stay silent.
struct AdmissionLimits {
    int maxConnections = 64;       // of the service
    int maxPerAddress = 32;        // from one client address, so that one address never fills the service
    int silentTimeoutMs = 5'000;   // for a client's first bytes; the main program sends at once
};

// Who gets a connection of a service. A client that has sent nothing yet holds its place only
// for the silent time, and gives it up at once to a newcomer when the service or the
// newcomer's address is full: idle connections never keep out clients that talk. Only when
// every place that a newcomer could take is held by a client that has sent something is the
// newcomer told the service is busy.
class ConnectionAdmission : public QObject {
    Q_OBJECT
public:
    // Makes the connection of an admitted socket: it takes the socket as its child and
    // deletes itself when it is done.
    using Open = std::function<QObject*(QTcpSocket* socket)>;
    // Answers a newcomer for whom there is no room, and closes its socket.
    using Refuse = std::function<void(QTcpSocket* socket)>;

    ConnectionAdmission(QString serviceName, AdmissionLimits limits, Open open, Refuse refuse,
                        QObject* parent = nullptr);

    // Takes the connections that `server` accepts from now on.
    void Serve(QTcpServer& server);
    int ConnectionCount() const { return int(clients_.size()); }
    const AdmissionLimits& Limits() const { return limits_; }

private:
    struct Client {
        QObject* connection;
        QTcpSocket* socket;
        QHostAddress address;
        bool talking;
    };

    void Accept(QTcpServer& server);
    // Whether a newcomer from `address` has a place, once a silent client gave way if need be.
    bool MakeRoom(const QHostAddress& address);
    int CountFrom(const QHostAddress& address) const;
    Client* Find(const QObject* connection);
    void CloseSilent(const QObject* connection, const char* why);
    void Forget(const QObject* connection);
    void Log(const QString& text) const;

    const QString serviceName_;
    const AdmissionLimits limits_;
    const Open open_;
    const Refuse refuse_;
    std::vector<Client> clients_;   // oldest first
};
