#pragma once

#include "calc/CalculationStream.h"
#include "calc/StreamCalculation.h"

#include <QString>

class GameNode;
class QTcpSocket;

// One calculation on a calculation server over a TCP connection of its own: a river on the
// river calculation server, or any street on the calculation server of whole streets. Runs
// on the worker thread while the window waits in its progress dialog.
class RiverServerRunner {
public:
    using Window = StreamCalculation::Window;

    static constexpr quint16 kPort = 3920;

    // `cloudLogin` goes with the tree.
    RiverServerRunner(QString host, quint16 port, StreamCalculation::CloudLogin cloudLogin,
                      CalculationExchange::Options options =
                          StreamCalculation::ExchangeOptionsFor(StreamCalculation::Solver::RiverServer),
                      StreamCalculation::Solver solver = StreamCalculation::Solver::RiverServer)
        : host_(std::move(host)),
          port_(port),
          cloudLogin_(std::move(cloudLogin)),
          options_(std::move(options)),
          solver_(solver)
    {
    }

    // Calculates the river whose root is `node` and files the results into the tree that the
    // situation's node-id map names. Returns true when they were filed; otherwise `message`
    // holds the text for the user: a server that cannot be reached shows up as a connection
    // timeout, except in the older exchange, which waits for its connection and says so. The
    // dialog is closed and released on every path.
    bool Run(const Window& window, GameNode* node, QString& message);

private:
    bool Connect(QTcpSocket& server, const Window& window, QString& message) const;

    QString host_;
    quint16 port_;
    StreamCalculation::CloudLogin cloudLogin_;
    CalculationExchange::Options options_;
    StreamCalculation::Solver solver_;
};
