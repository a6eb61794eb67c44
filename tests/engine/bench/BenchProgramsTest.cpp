// The benchmark programs' command lines, as a user first meets them.

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 30000;

struct ProgramRun {
    int exitCode = -1;
    QString output;
    QString errors;
};

ProgramRun Start(const char* program, const QStringList& arguments)
{
    QProcess process;
    process.start(QString::fromLocal8Bit(program), arguments);
    ProgramRun run;
    if (!process.waitForFinished(kWaitMs) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

const struct {
    const char* program;
    const char* spot;   // one of the spots its usage lists
} kBenches[] = {
    {SOLVER_BENCH_PROGRAM, "three-way-river"},
    {MORVASK_BENCH_PROGRAM, "three-way-preflop-10bb"},
};

// --help prints the usage and the spots and succeeds; a spot the program does not have is
// refused with the usage before anything runs.
TEST(BenchProgramsTest, HelpShowsTheUsageAndAnUnknownSpotIsRefused)
{
    for (const auto& bench : kBenches) {
        SCOPED_TRACE(bench.program);
        const ProgramRun help = Start(bench.program, {QStringLiteral("--help")});
        EXPECT_EQ(help.exitCode, 0) << help.errors.toStdString();
        EXPECT_TRUE(help.output.startsWith(QStringLiteral("usage: "))) << help.output.toStdString();
        EXPECT_TRUE(help.output.contains(QStringLiteral(" %1").arg(QLatin1String(bench.spot))))
            << help.output.toStdString();

        const ProgramRun unknown = Start(bench.program, {QStringLiteral("no-such-spot")});
        EXPECT_EQ(unknown.exitCode, 2);
        EXPECT_TRUE(unknown.output.isEmpty()) << unknown.output.toStdString();
        EXPECT_TRUE(unknown.errors.contains(QStringLiteral("usage: "))) << unknown.errors.toStdString();
    }
}

} // namespace
