/*
 * Checks RunEngineProcess against a scripted engine whose behaviour is chosen per QProcess, and
 * against a program that does not exist. Only the "ready" behaviour gives kEngineReady and leaves
 * the process running. Every other case gives kEngineNotAvailable and, where checked, leaves the
 * process stopped. Every start must return within kCompletesWithinMs, even for engines that never
 * answer.
 */
#include "calc/EngineProcess.h"

#include "support/standins/ScriptedEngine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Short bounds, so that the engines that never answer cost the test little.
constexpr int kStartTimeoutMs = 2000;
constexpr int kStatusTimeoutMs = 300;
// 3000 ms leaves room above the 2000 ms start bound plus the 300 ms status bound.
constexpr qint64 kCompletesWithinMs = 3000;

struct EngineCase {
    const char* behaviour;   // nullptr: no program at the path
    qint32 status;
    std::optional<QProcess::ProcessState> stateAfter;   // unset: not part of the case
};

} // namespace

TEST(EngineProcessTest, OnlyAFirstWordOfOneIsReadyAndEveryStartEndsWithinItsBounds)
{
    const EngineCase cases[] = {
        {"ready", kEngineReady, QProcess::Running},
        {"refuse", kEngineNotAvailable, std::nullopt},
        {"partial", kEngineNotAvailable, QProcess::NotRunning},
        {"silent", kEngineNotAvailable, QProcess::NotRunning},
        {"exit", kEngineNotAvailable, QProcess::NotRunning},
        {nullptr, kEngineNotAvailable, QProcess::NotRunning},
    };
    const QTemporaryDir emptyFolder;
    ASSERT_TRUE(emptyFolder.isValid());
    for (const EngineCase& c : cases) {
        SCOPED_TRACE(c.behaviour ? c.behaviour : "missing program");
        QProcess engine;
        // A path inside a folder that stays empty, so starting it fails.
        QString program = QDir(emptyFolder.path()).filePath(QStringLiteral("TrelvikEngine"));
        if (c.behaviour) {
            program = ScriptedEnginePath();
            ChooseEngineBehaviour(engine, QString::fromLatin1(c.behaviour));
        }
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(RunEngineProcess(engine, program, kStartTimeoutMs, kStatusTimeoutMs), c.status);
        EXPECT_LT(clock.elapsed(), kCompletesWithinMs);
        // The "refuse" case leaves the state unset, so only its status is compared.
        if (c.stateAfter) {
            EXPECT_EQ(engine.state(), *c.stateAfter);
        }
        // Each case closes its own process, so a ready engine does not outlive its case.
        engine.close();
    }
}

TEST(EngineProcessTest, AnEngineThatFailedCanBeStartedAgainInTheSameProcessObject)
{
    QProcess engine;
    ChooseEngineBehaviour(engine, QStringLiteral("silent"));
    EXPECT_EQ(RunEngineProcess(engine, ScriptedEnginePath(), kStartTimeoutMs, kStatusTimeoutMs),
              kEngineNotAvailable);
    // The same QProcess, left stopped by the failure, must start again once given the ready
    // behaviour.
    ChooseEngineBehaviour(engine, QStringLiteral("ready"));
    EXPECT_EQ(RunEngineProcess(engine, ScriptedEnginePath(), kStartTimeoutMs, kStatusTimeoutMs),
              kEngineReady);
    engine.close();
}
