#include "calc/RiverServerRunner.h"

#include "calc/WorkerDialog.h"

#include "model/cloud/CloudRequest.h"

#include <QTcpSocket>

namespace {

constexpr int kLegacyConnectWaitMs = 5000;

} // namespace

// The older exchange of the calculation server waits for its connection on its own and ends
// without a word when the user stopped meanwhile; the others leave the connection to the
// first wait for a message.
bool RiverServerRunner::Connect(QTcpSocket& server, const Window& window, QString& message) const
{
    if (solver_ == StreamCalculation::Solver::LegacyCalculationServer)
        WorkerDialog::SetLabelText(window.dialog, QStringLiteral("Connecting..."));
    server.connectToHost(host_, port_, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    if (solver_ != StreamCalculation::Solver::LegacyCalculationServer)
        return true;
    if (!server.waitForConnected(kLegacyConnectWaitMs)) {
        message = Cloud::kConnectionError;
        return false;
    }
    return !window.stop;
}

bool RiverServerRunner::Run(const Window& window, GameNode* node, QString& message)
{
    using namespace StreamCalculation;
    message.clear();
    bool filed = false;
    // Created and closed on the worker thread.
    QTcpSocket server;
    QByteArray request;
    if (BuildRequest(solver_, window, node, request, message, cloudLogin_) && Connect(server, window, message))
        filed = SendAndFile(server, window, node, request, options_, message) == Delivery::Filed;
    server.abort();
    WorkerDialog::CloseAndDelete(window.dialog);
    return filed;
}
