// The TrelvikServer program as a user or scripts/run starts it.

#include "support/CalculationClient.h"
#include "support/EngineSpotSupport.h"
#include "support/ServerProgram.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kStartWaitMs = ServerProgram::kStartWaitMs;

TEST(TrelvikServerProgramTest, ServesOnLoopbackAndASecondServerOnTheSamePortGivesUp)
{
    InitHandTables();
    QTemporaryDir data;
    ServerProgram server(QStringLiteral(TRELVIK_SERVER_PROGRAM),
                         ServerProgram::FreePortArguments()
                             + QStringList{QStringLiteral("--data"), data.path(), QStringLiteral("--workers"),
                                           QStringLiteral("1")});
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
