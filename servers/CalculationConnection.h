#pragma once

#include "servers/CalculationService.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <memory>

class QTcpSocket;
class SolvingPool;
class WorkerLink;

// One client of a calculation service, on the socket thread. Reads the request within the
// service's caps and time, hands it to the solving pool, passes the client's answers to the
// worker and the worker's messages to the client, and closes once the request is answered.
// A request it cannot use is answered with the error message and ends this connection
// only. A client that goes away cuts the link to its worker, whose solver then stops.
class CalculationConnection : public QObject {
    Q_OBJECT
public:
    // Takes the socket.
    CalculationConnection(QTcpSocket* socket, const CalculationServiceConfig& config, SolvingPool& pool,
                          QObject* parent = nullptr);
    ~CalculationConnection() override;

    // Tells a client that cannot be taken that the server is busy, and closes.
    static void RefuseBusy(QTcpSocket* socket);

    // Messages of the worker's session.
    void Send(const QByteArray& bytes);
    // Closes once what was written is out; a client that does not take it in time is cut off.
    void Close();

private:
    enum class State { ReadingRequest, Solving, Closing };

    void ReadIncoming();
    void ReadRequest();
    void ReadAnswers();
    void StartSolving(CalculationRequest request);
    void Refuse(qint32 subCode, const QString& why);
    void TimeOut();
    void Drop(const QString& why);
    void Log(const QString& text) const;

    QTcpSocket* socket_;
    const CalculationServiceConfig config_;
    SolvingPool& pool_;
    const QString peer_;
    QTimer deadline_;
    QByteArray received_;
    std::shared_ptr<WorkerLink> link_;
    State state_ = State::ReadingRequest;
};
