#pragma once

#include "calc/CalculateSetting.h"
#include "calc/CalculationStream.h"

#include <QByteArray>
#include <QString>

#include <atomic>

class GameNode;
class QIODevice;
class QObject;
struct SituationContext;

// What every runner of the calculation stream shares: which solver a street's mode goes
// to, the request each solver expects, and the exchange that files its result.
namespace StreamCalculation {

// The solvers that speak the stream to a local calculation.
enum class Solver {
    LocalEngine,   // TrelvikEngine, kept running beside the window
    CfrmEngine,    // CFRMTrelvikEngine, started per calculation
    RiverServer,   // the river calculation server, over TCP
    CalculationServer,   // the calculation server of whole streets, over TCP
    LegacyCalculationServer,   // the same server's older exchange: the tree alone, over TCP
};

// Modes from here on are not the local engine's: the flop and turn go to the CFRM engine,
// the river to the river server.
constexpr qint32 kFirstNonLocalMode = 12;
// The CFRM engine numbers its algorithms from the first mode past the local engine's.
constexpr int kFirstCfrmAlgorithm = kFirstNonLocalMode / CalculateSetting::kAccuracyCount;

Solver SolverOf(qint32 mode, int street);

// The 4-byte header `solver` gets for a street calculated in `mode`; nothingLocked when the
// tree buffer holds no locked strategy and the pot does not pay ICM.
StreamHeader HeaderFor(Solver solver, qint32 mode, int street, const CalculateSetting& setting,
                       bool nothingLocked);

// How the exchange with `solver` runs by default: its first wait for a message.
CalculationExchange::Options ExchangeOptionsFor(Solver solver);

// What a calculation reads of the window that runs it.
struct Window {
    SituationContext& situation;
    const CalculateSetting& setting;
    bool restoreRequested = false;
    const std::atomic<bool>& stop;
    QObject* dialog = nullptr;
};

// The cloud login, carried in the trees that go to a server.
struct CloudLogin {
    QString login;
    QString accessToken;
};

// The whole request of `solver` for the street whose root is `node`: session tag, header (or
// the restore block where the solver takes one and the user asked for it), the solver's
// settings integers and the compressed tree, with `cloudLogin` in the tree that goes to a
// server. False, with the reason in `message`, when the tree cannot be built or
// compressed; nothing is sent then.
bool BuildRequest(Solver solver, const Window& window, GameNode* node, QByteArray& request, QString& message,
                  const CloudLogin& cloudLogin = CloudLogin());

enum class Delivery {
    Filed,       // the results are in the tree
    Refused,     // the solver answered with an error and is still in step
    OutOfStep,   // the transport failed, the solver queued the request or sent garbage
};

// Sends the request for the street whose root is `node` to `solver`, answers its messages
// until it delivers, and files the strategies into the tree that the situation's node-id
// map names. The restore rows the result brings for `node` replace those it had. `message`
// holds the text for the user of any delivery but Filed.
Delivery SendAndFile(QIODevice& solver, const Window& window, GameNode* node, const QByteArray& request,
                     CalculationExchange::Options options, QString& message);

} // namespace StreamCalculation
