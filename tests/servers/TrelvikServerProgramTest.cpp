// The TrelvikServer program as a user or scripts/run starts it.

#include "support/CalculationClient.h"
#include "support/EngineSpotSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kStartWaitMs = 30000;

class ServerProgram {
public:
    explicit ServerProgram(const QStringList& arguments)
    {
        process_.start(QStringLiteral(TRELVIK_SERVER_PROGRAM), arguments);
    }
    ~ServerProgram()
    {
        process_.terminate();
        if (!process_.waitForFinished(kStartWaitMs))
            process_.kill();
        process_.waitForFinished();
    }

    // The port of the river service from the line the program prints once it listens;
    // 0 when it ends or prints nothing of the kind.
    quint16 RiverPort()
    {
        static const QRegularExpression line(QStringLiteral("river calculation service on 127\\.0\\.0\\.1 port (\\d+)"));
        while (!process_.canReadLine() && process_.waitForReadyRead(kStartWaitMs)) {
        }
        const QRegularExpressionMatch match = line.match(QString::fromLatin1(process_.readLine()));
        return match.hasMatch() ? quint16(match.captured(1).toUInt()) : 0;
    }

    QProcess& Process() { return process_; }

private:
    QProcess process_;
};

TEST(TrelvikServerProgramTest, ServesOnLoopbackAndASecondServerOnTheSamePortGivesUp)
{
    InitHandTables();
    QTemporaryDir data;
    ServerProgram server({QStringLiteral("--river-port"), QStringLiteral("0"), QStringLiteral("--calculation-port"),
                          QStringLiteral("0"), QStringLiteral("--cloud-port"), QStringLiteral("0"),
                          QStringLiteral("--data"), data.path(), QStringLiteral("--workers"), QStringLiteral("1")});
    const quint16 port = server.RiverPort();
    ASSERT_NE(port, 0) << server.Process().readAllStandardError().toStdString();

    std::unique_ptr<EngineSpot> spot = ThreeWayRiverSpot();
    CalculationClient client;
    ASSERT_TRUE(client.Connect(port));
    const EngineExchange exchange = client.Calculate(RiverRequestOf(*spot));
    ASSERT_EQ(exchange.Last().code, ResultMessage);
    ReadBackResult(*spot, exchange);
    ExpectStreetFilled(*spot);

    QProcess second;
    second.start(QStringLiteral(TRELVIK_SERVER_PROGRAM),
                 {QStringLiteral("--river-port"), QString::number(port), QStringLiteral("--data"), data.path()});
    ASSERT_TRUE(second.waitForFinished(kStartWaitMs));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.readAllStandardError().contains("cannot listen"));
}

} // namespace
