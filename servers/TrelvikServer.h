#pragma once

#include "servers/CalculationService.h"
#include "servers/CloudService.h"
#include "servers/HttpService.h"
#include "servers/ServerOptions.h"
#include "servers/SolvingPool.h"

#include <QString>

// The program's services over one solving pool. Lives on the thread whose event loop
// serves the sockets.
class TrelvikServer {
public:
    explicit TrelvikServer(const ServerOptions& options);

    // Binds every service; false, with `error` saying why, when one cannot listen.
    bool Start(QString& error);
    // One line per service: its name, address and port.
    QStringList Endpoints() const;

    const CalculationService& River() const { return river_; }
    const CalculationService& Calculation() const { return calculation_; }
    const CalculationService& LegacyCalculation() const { return legacyCalculation_; }
    CloudService& Cloud() { return cloud_; }
    const SolvingPool& Pool() const { return pool_; }
    const HttpService& Http() const { return http_; }

private:
    // First in, last out: the services' connections cut their links before the pool waits
    // for its workers.
    SolvingPool pool_;
    CalculationService river_;
    CalculationService calculation_;
    CalculationService legacyCalculation_;
    CloudService cloud_;
    HttpService http_;
};
