/*
 * Builds the HTTP service: the admission serves the server, turning each client it takes into an
 * HttpConnection that shares the service's config and sending each one it cannot take to
 * RefuseBusy.
 */
#include "servers/HttpService.h"

#include "servers/HttpConnection.h"

#include <QTcpSocket>

HttpService::HttpService(HttpServiceConfig config, QObject* parent)
    : QObject(parent),
      config_(std::move(config)),
      admission_(
          QStringLiteral("HTTP service"), config_.admission,
          [this](QTcpSocket* socket) { return new HttpConnection(socket, config_, this); }, &HttpConnection::RefuseBusy)
{
    // server_ is declared before admission_, so it is already constructed when it is handed over
    // here.
    admission_.Serve(server_);
}

bool HttpService::Listen(QString& error)
{
    if (server_.listen(config_.address, config_.port))
        return true;
    error = QStringLiteral("HTTP service cannot listen on %1 port %2: %3")
                .arg(config_.address.toString())
                .arg(config_.port)
                .arg(server_.errorString());
    return false;
}
