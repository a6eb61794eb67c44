// Trelvik's own server: the services the main program reaches over TCP. By default every
// service listens on this machine only; see --help for the options and their defaults.

#include "model/HandRankTable.h"
#include "model/HandTables.h"
#include "servers/TrelvikServer.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr int kStartError = 1;
constexpr int kUsageError = 2;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ServerOptions options;
    QString message;
    switch (ParseServerOptions(QCoreApplication::arguments(), options, message)) {
    case CommandLineOutcome::ShowHelp:
        std::fputs(qPrintable(message), stdout);
        return 0;
    case CommandLineOutcome::Error:
        std::fprintf(stderr, "TrelvikServer: %s\n(--help lists the options)\n", qPrintable(message));
        return kUsageError;
    case CommandLineOutcome::Run:
        break;
    }
    InitHandTables();
    HandRankTable::Instance();
    TrelvikServer server(options);
    if (!server.Start(message)) {
        std::fprintf(stderr, "TrelvikServer: %s\n", qPrintable(message));
        return kStartError;
    }
    // The port line tells a starter which port was taken when 0 asked for a free one.
    for (const QString& endpoint : server.Endpoints())
        std::printf("TrelvikServer: %s\n", qPrintable(endpoint));
    std::fflush(stdout);
    return QCoreApplication::exec();
}
