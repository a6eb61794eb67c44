// The account host's solve of a preflop situation, against a stand-in engine that asks for a
// wait and then stays silent for a second.

#include "servers/MorvaskRun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// The engine as a shell script: the status word, a timeout message asking for `units`, a
// second of silence, then a queued note; it waits for its input to end.
QString WriteEngine(const QTemporaryDir& folder, int units)
{
    const QString path = folder.filePath(QStringLiteral("Morvask"));
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return QString();
    script.write(QStringLiteral("#!/bin/sh\n"
                                "printf '\\001\\000\\000\\000'\n"
                                "printf '\\000\\000\\000\\000\\%1\\000\\000\\000\\000\\000\\000\\000'\n"
                                "sleep 1\n"
                                "printf '\\003\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000'\n"
                                "cat >/dev/null\n")
                     .arg(units, 3, 8, QLatin1Char('0'))
                     .toLatin1());
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    return path;
}

// Morvask asks for its waits in tenths of a second: 5 is shorter than the second of silence,
// 100 is not.
TEST(MorvaskRunTest, TimeoutMessagesSetTheWaitInTenthsOfASecond)
{
    const struct {
        int units;
        const char* failure;
    } cases[] = {
        {5, "Morvask stopped answering"},
        {100, "Morvask queued the situation instead of solving it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.units);
        QTemporaryDir folder;
        MorvaskRun run;
        run.program = WriteEngine(folder, c.units);
        ASSERT_FALSE(run.program.isEmpty());
        run.folder = folder.filePath(QStringLiteral("flops"));
        run.replyWaitMs = 200;
        const std::atomic<bool> stopping{false};
        QByteArray results;
        QString failure;
        EXPECT_FALSE(run.Solve(QByteArray("tree"), stopping, results, failure));
        EXPECT_EQ(failure.toStdString(), c.failure);
    }
}

} // namespace
