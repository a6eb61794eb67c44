#pragma once

#include "engine/program/CalculationStreamReader.h"
#include "engine/program/EngineSession.h"
#include "servers/ConnectionAdmission.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <functional>

class SolvingPool;

// Where a calculation service listens, what it accepts and how it solves.
struct CalculationServiceConfig {
    QHostAddress address = QHostAddress(QHostAddress::LocalHost);
    quint16 port = 0;                // 0: any free port
    StreamSettings settings = StreamSettings::NextStreetAndLinearMode;
    StreamLimits limits;
    StreamOpening opening = StreamOpening::TagAndHeader;
    // The older exchange's client answers no progress message: the session goes on unasked.
    bool answersProgress = true;
    AdmissionLimits admission;
    int requestTimeoutMs = 30'000;   // for the whole request, from the connection on
    int answerTimeoutMs = 60'000;    // for each answer, and for a closing client to take its bytes
    EngineEnvironment environment;   // of each calculation
    // The calculation server tells its clients waits in milliseconds, not in the engines' units.
    bool waitsInMilliseconds = false;
    // When set, a request it does not admit is refused as not authorised before it is solved.
    std::function<bool(const CalculationRequest&)> admit;
};

// A service of the calculation stream: each client on its own connection, read on the
// socket thread, solved on the shared pool. Clients the admission has no room for are told
// the server is busy.
class CalculationService : public QObject {
    Q_OBJECT
public:
    CalculationService(QString name, CalculationServiceConfig config, SolvingPool& pool, QObject* parent = nullptr);

    // False, with `error` saying why, when the address and port cannot be bound.
    bool Listen(QString& error);
    const QString& Name() const { return name_; }
    QHostAddress Address() const { return server_.serverAddress(); }
    quint16 Port() const { return server_.serverPort(); }
    int ConnectionCount() const { return admission_.ConnectionCount(); }

private:
    const QString name_;
    const CalculationServiceConfig config_;
    SolvingPool& pool_;
    QTcpServer server_;
    ConnectionAdmission admission_;
};
