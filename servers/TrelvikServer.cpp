#include "servers/TrelvikServer.h"

TrelvikServer::TrelvikServer(const ServerOptions& options)
    : pool_(options.workers, options.maxQueued),
      river_(QStringLiteral("river calculation service"), options.river, pool_),
      http_(options.http)
{
}

bool TrelvikServer::Start(QString& error) { return river_.Listen(error) && http_.Listen(error); }

QStringList TrelvikServer::Endpoints() const
{
    return {QStringLiteral("%1 on %2 port %3").arg(river_.Name(), river_.Address().toString()).arg(river_.Port()),
            QStringLiteral("update and share service on %1 port %2").arg(http_.Address().toString()).arg(http_.Port())};
}
