#include "calc/RiverServerRunner.h"

#include "calc/WorkerDialog.h"

#include <QTcpSocket>

bool RiverServerRunner::Run(const Window& window, GameNode* node, QString& message)
{
    using namespace StreamCalculation;
    message.clear();
    bool filed = false;
    // Created and closed on the worker thread. The first wait for a message also covers the
    // connection, which the socket completes while it waits.
    QTcpSocket server;
    server.connectToHost(host_, port_, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    QByteArray request;
    if (BuildRequest(solver_, window, node, request, message, cloudLogin_))
        filed = SendAndFile(server, window, node, request, options_, message) == Delivery::Filed;
    server.abort();
    WorkerDialog::CloseAndDelete(window.dialog);
    return filed;
}
