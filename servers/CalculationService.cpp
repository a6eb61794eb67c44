/*
 * Binds a calculation service, whose admission creates a CalculationConnection for each accepted
 * socket, parented to the service and sharing its config and pool. Sockets the admission has no
 * room for go to RefuseBusy.
 */
#include "servers/CalculationService.h"

#include "servers/CalculationConnection.h"


CalculationService::CalculationService(QString name, CalculationServiceConfig config, SolvingPool& pool,
                                       QObject* parent)
    : QObject(parent),
      name_(std::move(name)),
      config_(std::move(config)),
      pool_(pool),
      admission_(
          name_, config_.admission,
          [this](QTcpSocket* socket) { return new CalculationConnection(socket, config_, pool_, this); },
          &CalculationConnection::RefuseBusy)
{
    admission_.Serve(server_);
}

bool CalculationService::Listen(QString& error)
{
    if (server_.listen(config_.address, config_.port))
        return true;
    // On failure the server stays unbound, and the message carries the socket's error text.
    error = QStringLiteral("%1 cannot listen on %2 port %3: %4")
                .arg(name_, config_.address.toString())
                .arg(config_.port)
                .arg(server_.errorString());
    return false;
}
