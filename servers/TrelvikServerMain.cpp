// Trelvik's own server: the services the main program reaches over TCP. By default every
// service listens on this machine only; see --help for the options and their defaults.

#include "model/cards/HandRankTable.h"
#include "model/cards/HandTables.h"
#include "servers/TrelvikServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int kStartError = 1;
constexpr int kUsageError = 2;

// The local registration step: the password comes on the standard input, so that it shows
// up neither in the process list nor in the shell's history.
int RegisterAccount(const ServerOptions& options)
{
    QTextStream input(stdin);
    const QString password = input.readLine();
    AccountStore store(options.cloud.store);
    QString error;
    // The program sends the login's first 16 characters as Latin-1.
    const QByteArray login = options.registerLogin.left(Cloud::kFieldSize).toLatin1();
    // What is registered, as text: the login's bytes are Latin-1, which a terminal does not show.
    const QString registered = QString::fromLatin1(login);
    if (!store.Open(error) || !store.Register(login, Cloud::LoginDigest(password), error)) {
        std::fprintf(stderr, "TrelvikServer: cannot register %s: %s\n", qPrintable(registered), qPrintable(error));
        return kStartError;
    }
    std::printf("TrelvikServer: registered %s\n", qPrintable(registered));
    return 0;
}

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
    if (!QDir().mkpath(options.dataFolder)) {
        std::fprintf(stderr, "TrelvikServer: cannot create the data folder %s\n", qPrintable(options.dataFolder));
        return kStartError;
    }
    if (!options.registerLogin.isEmpty())
        return RegisterAccount(options);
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
