#pragma once

#include "servers/CalculationService.h"
#include "servers/CloudService.h"
#include "servers/HttpService.h"

#include <QString>
#include <QStringList>

// What the program's command line sets. Every service binds to loopback unless told
// otherwise.
struct ServerOptions {
    static constexpr quint16 kRiverPort = 3920;
    static constexpr quint16 kHttpPort = 3930;

    ServerOptions();

    int workers = 2;            // calculations solved at once, over every service
    int maxQueued = 16;         // calculations waiting for a worker
    CalculationServiceConfig river;

    // The calculation server of whole streets, and the cloud's account and situations hosts
    // with their database in the data folder.
    static constexpr quint16 kCalculationPort = 3914;
    CalculationServiceConfig calculation;
    // Its older exchange, on the calculation service's address: the tree alone, progress
    // not answered.
    static constexpr quint16 kLegacyCalculationPort = 3916;
    CalculationServiceConfig legacyCalculation;
    CloudServiceConfig cloud;
    QString dataFolder = QStringLiteral("TrelvikServerData");
    // Set by --register: the program adds this login (password from the standard input) and ends.
    QString registerLogin;
    HttpServiceConfig http;     // the update sources and the share endpoint
};

enum class CommandLineOutcome { Run, ShowHelp, Error };

// Reads the arguments (the program name first) over the defaults; `message` is the help
// text or what is wrong.
CommandLineOutcome ParseServerOptions(const QStringList& arguments, ServerOptions& options, QString& message);
