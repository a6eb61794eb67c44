#include "servers/TrelvikServer.h"

TrelvikServer::TrelvikServer(const ServerOptions& options)
    : pool_(options.workers, options.maxQueued),
      river_(QStringLiteral("river calculation service"), options.river, pool_),
      calculation_(QStringLiteral("calculation service"), options.calculation, pool_),
      cloud_(options.cloud)
{
}

bool TrelvikServer::Start(QString& error)
{
    return river_.Listen(error) && calculation_.Listen(error) && cloud_.Listen(error);
}

QStringList TrelvikServer::Endpoints() const
{
    QStringList endpoints;
    for (const CalculationService* service : {&river_, &calculation_})
        endpoints << QStringLiteral("%1 on %2 port %3")
                         .arg(service->Name(), service->Address().toString())
                         .arg(service->Port());
    return endpoints + cloud_.Endpoints();
}
