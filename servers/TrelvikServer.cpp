/*
 * Wires the services to one solving pool and to the cloud: the calculation services admit only
 * trees whose token the cloud accepts, and the HTTP service asks the cloud for flop archives.
 * Start binds them in a fixed order, and Endpoints lists the calculation services first and the
 * cloud's own lines last.
 */
#include "servers/TrelvikServer.h"

namespace {

// The calculation server solves only for a login of the cloud: the tree carries its token.
CalculationServiceConfig ForCloudLogins(CalculationServiceConfig config, CloudService& cloud)
{
    // Only a reference to the cloud is kept. cloud_ is constructed after the calculation services
    // that receive this, so it must not be asked before the server's constructor is done.
    config.admit = [&cloud](const CalculationRequest& request) { return cloud.TreeHasValidToken(request.tree); };
    return config;
}

// The download links of the cloud's preflop situations lead to the HTTP service.
HttpServiceConfig WithFlopArchives(HttpServiceConfig config, CloudService& cloud)
{
    config.flopArchive = [&cloud](const QString& code) { return cloud.FlopArchive(code); };
    return config;
}

} // namespace

TrelvikServer::TrelvikServer(const ServerOptions& options)
    : pool_(options.workers, options.maxQueued),
      river_(QStringLiteral("river calculation service"), options.river, pool_),
      calculation_(QStringLiteral("calculation service"), ForCloudLogins(options.calculation, cloud_), pool_),
      legacyCalculation_(QStringLiteral("older calculation service"),
                         ForCloudLogins(options.legacyCalculation, cloud_), pool_),
      cloud_(options.cloud),
      http_(WithFlopArchives(options.http, cloud_))
{
}

bool TrelvikServer::Start(QString& error)
{
    // The chain stops at the first service that cannot listen, leaving the ones after it unbound,
    // and `error` holds that service's reason.
    return river_.Listen(error) && calculation_.Listen(error) && legacyCalculation_.Listen(error)
           && cloud_.Listen(error) && http_.Listen(error);
}

QStringList TrelvikServer::Endpoints() const
{
    QStringList endpoints;
    for (const CalculationService* service : {&river_, &calculation_, &legacyCalculation_})
        endpoints << QStringLiteral("%1 on %2 port %3")
                         .arg(service->Name(), service->Address().toString())
                         .arg(service->Port());
    endpoints << QStringLiteral("update and share service on %1 port %2").arg(http_.Address().toString()).arg(http_.Port());
    return endpoints + cloud_.Endpoints();
}
