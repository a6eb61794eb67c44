#pragma once

#include "model/cloud/CloudRequest.h"
#include "servers/AccountStore.h"
#include "servers/CloudSolver.h"
#include "servers/ConnectionAdmission.h"
#include "servers/SolvingPool.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

#include <functional>

// Where the cloud's two hosts listen and what they accept.
struct CloudServiceConfig {
    QHostAddress accountAddress = QHostAddress(QStringLiteral("127.0.0.1"));
    QHostAddress situationsAddress = QHostAddress(QStringLiteral("127.0.0.2"));
    quint16 port = Cloud::kPort;   // of both; 0: a free one
    AdmissionLimits admission;     // of each host
    int downloadWorkers = 2;       // downloads built at once
    int requestTimeoutMs = 10'000;
    qint32 maxTreeBytes = 2'000'000;   // compressed, in a send
    qint64 maxFlopArchiveBytes = qint64(256) << 20;   // of a preflop situation's solved flops
    AccountStoreConfig store;
    CloudSolver::Config solver;
};

// The account host (logins) and the situations host (list, send, downloads) of the cloud on
// port 3919. Each request comes on its own connection, is read within the caps and the
// request time, dispatched by opcode to its handler and answered; the connection closes
// after the reply. A request that does not follow the framing gets sub-code 0 and ends its
// own connection only. Credentials and tokens are never logged.
class CloudService : public QObject {
    Q_OBJECT
public:
    enum class Host { Account, Situations };
    struct Request {
        Cloud::Head head;
        QByteArray data;   // after the head, as the opcode lays it out
        // For a handler that answers later, off the socket thread: call once, from any thread.
        std::function<void(const QByteArray& reply)> answerLater;
    };
    // The request data an opcode takes: a fixed number of bytes, or a sized block.
    struct Route {
        qint32 opcode;
        int fixedBytes;
        bool sizedBlock;
        QByteArray (CloudService::*handler)(const Request&);
    };

    explicit CloudService(CloudServiceConfig config, QObject* parent = nullptr);

    // Opens the store, binds both hosts and queues what was waiting for a solver.
    bool Listen(QString& error);
    quint16 Port() const { return account_.serverPort(); }
    QStringList Endpoints() const;
    AccountStore& Store() { return store_; }
    const CloudServiceConfig& Config() const { return config_; }

    static const Route* RouteOf(Host host, qint32 opcode);
    // Whether the access token in a compressed tree buffer is one of a login, unexpired.
    bool TreeHasValidToken(const QByteArray& compressedTree);
    // The archive of the solved flops of the preflop situation a share code opens; empty for
    // an unknown code or when there is nothing to give.
    QByteArray FlopArchive(const QString& shareCode);

private:

    QByteArray Login(const Request& request);
    QByteArray List(const Request& request);
    QByteArray Send(const Request& request);
    QByteArray Download(const Request& request);
    QByteArray DownloadNode(const Request& request);
    // The preflop requests of the account host.
    QByteArray SendPreflop(const Request& request);
    QByteArray ListPreflop(const Request& request);
    QByteArray DownloadPreflop(const Request& request);
    QByteArray ShareFlops(const Request& request);
    QByteArray RenamePreflop(const Request& request);
    QByteArray DeletePreflop(const Request& request);
    // The account of the request's token; -1 when the token is unknown or expired.
    qint64 AccountOf(const Request& request);
    // Builds a download off the socket thread, so that a large one does not hold up other
    // clients; the handler then gives no reply of its own.
    QByteArray AnswerLater(const Request& request, std::function<QByteArray()> build);

    const CloudServiceConfig config_;
    AccountStore store_;
    CloudSolver solver_;
    SolvingPool downloads_;
    QTcpServer account_;
    QTcpServer situations_;
    ConnectionAdmission accountAdmission_;
    ConnectionAdmission situationsAdmission_;
};
