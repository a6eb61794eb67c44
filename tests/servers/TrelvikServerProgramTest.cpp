// The TrelvikServer program as a user or scripts/run starts it.

#include "support/engines/EngineSpotSupport.h"
#include "support/servers/CalculationClient.h"
#include "support/servers/ServerProgram.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every wait for a child program to end uses the same limit as the server helper's own start wait.
constexpr int kStartWaitMs = ServerProgram::kStartWaitMs;

TEST(TrelvikServerProgramTest, ServesOnLoopbackAndASecondServerOnTheSamePortGivesUp)
{
    // The hand tables are filled before the spot is built and its result is checked.
    InitHandTables();
    QTemporaryDir data;
    // The server starts on a free port with its own empty data folder and one worker.
    ServerProgram server(QStringLiteral(TRELVIK_SERVER_PROGRAM),
                         ServerProgram::FreePortArguments()
                             + QStringList{QStringLiteral("--data"), data.path(), QStringLiteral("--workers"),
                                           QStringLiteral("1")});
    const quint16 port = server.RiverPort();
    // A port of 0 means no port was reported, and the failure message then shows what the program
    // wrote to its standard error.
    ASSERT_NE(port, 0) << server.Process().readAllStandardError().toStdString();

    std::unique_ptr<EngineSpot> spot = ThreeWayRiverSpot();
    CalculationClient client;
    ASSERT_TRUE(client.Connect(port));
    // One full calculation through the client must end in a result, which is then filed into the
    // spot's tree and checked street by street.
    const EngineExchange exchange = client.Calculate(RiverRequestOf(*spot));
    ASSERT_EQ(exchange.Last().code, ResultMessage);
    ReadBackResult(*spot, exchange);
    ExpectStreetFilled(*spot);

    // The first server is still running here, so this second one, on its port and with the same
    // data folder, has to end within the wait rather than serve.
    QProcess second;
    second.start(QStringLiteral(TRELVIK_SERVER_PROGRAM),
                 {QStringLiteral("--river-port"), QString::number(port), QStringLiteral("--data"), data.path()});
    ASSERT_TRUE(second.waitForFinished(kStartWaitMs));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.readAllStandardError().contains("cannot listen"));
}

// The local registration step under a UTF-8 locale, the password on the standard input.
void Register(QProcess& registration, const QString& login, const QString& data)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // This fixes the child's locale to UTF-8, whatever the test runner's environment is.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    registration.setProcessEnvironment(environment);
    registration.start(QStringLiteral(TRELVIK_SERVER_PROGRAM),
                       {QStringLiteral("--register"), login, QStringLiteral("--data"), data});
    // Closing the write channel gives the program the end of its input after the password line, so
    // it does not wait for more.
    registration.write("a password\n");
    registration.closeWriteChannel();
    // This assertion only returns from the helper, and the caller's checks on exit code and output
    // then run on whatever the process left.
    ASSERT_TRUE(registration.waitForFinished(kStartWaitMs));
}

// The local registration step names the login it registered as text, whatever bytes the
// login is kept as.
TEST(TrelvikServerProgramTest, RegistrationNamesANonAsciiLoginAsText)
{
    QTemporaryDir data;
    // The expected line is built from the same QString, so the standard output decoded as UTF-8
    // must give the login back unchanged.
    const QString login = QStringLiteral("jos\u00e9@example.com");
    QProcess registration;
    Register(registration, login, data.path());
    EXPECT_EQ(registration.exitCode(), 0) << registration.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(registration.readAllStandardOutput()),
              QStringLiteral("TrelvikServer: registered %1\n").arg(login));
}

// A login the program could not send as it is typed is refused, not stored changed.
TEST(TrelvikServerProgramTest, RegistrationRefusesALoginItCannotStoreAsItIs)
{
    QTemporaryDir data;
    // This runs under the same UTF-8 locale as the previous test; only the login differs.
    const QString login = QStringLiteral("\u03a9mega-\u00fcn\u00ef@x.org");
    QProcess registration;
    Register(registration, login, data.path());
    EXPECT_NE(registration.exitCode(), 0);
    EXPECT_TRUE(registration.readAllStandardOutput().isEmpty());
    // The refusal names the login on the standard error, and no success line appears on the
    // standard output.
    EXPECT_TRUE(QString::fromUtf8(registration.readAllStandardError()).contains(login));
}

} // namespace
