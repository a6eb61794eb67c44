/*
 * Tests the runners that send one street's calculation to a solver: a local engine process, a CFRM
 * engine program, a river server over TCP, and two calculation server exchanges. Each Run helper
 * sets up the solver side from a text script, either as an engine program that logs its input or
 * as a ScriptedStreamPeer on loopback. It then runs the runner through the fixture's RunOnWorker
 * and returns the outcome with every byte the solver read. Tests parse those bytes with
 * ReadReceivedRequest or ByteReader to check routing by mode, headers, settings, where the login
 * goes, restore blocks, start failures and the failure texts shown.
 */
#include "calc/CfrmEngineRunner.h"
#include "calc/LocalEngineRunner.h"
#include "calc/RiverServerRunner.h"
#include "calc/StreamCalculation.h"

#include "calc/EngineProcess.h"
#include "model/formats/ByteStream.h"
#include "model/formats/Zlib.h"
#include "support/standins/ScriptedEngine.h"
#include "support/standins/ScriptedStreamPeer.h"
#include "support/standins/StreamRunFixture.h"

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>

#include <gtest/gtest.h>

using StreamCalculation::Solver;

namespace {

// Readable names, so a routing mismatch under EXPECT_STREQ shows both solvers; a value outside the
// enum gives an empty string.
const char* NameOf(Solver solver)
{
    switch (solver) {
    case Solver::LocalEngine:
        return "local engine";
    case Solver::CfrmEngine:
        return "CFRM engine";
    case Solver::RiverServer:
        return "river server";
    case Solver::CalculationServer:
        return "calculation server";
    case Solver::LegacyCalculationServer:
        return "older calculation server";
    }
    return "";
}

// Settings integers of each solver's request.
int SettingsCount(Solver solver)
{
    // Matches the settings lists in the routing cases: two integers for the local and CFRM
    // engines, one for the river server, none for the calculation server.
    return solver == Solver::CalculationServer ? 0 : solver == Solver::RiverServer ? 1 : 2;
}

} // namespace

// The runners of the modes past the local engine's, each against a scripted solver: an
// engine program playing a script, or a loopback peer in the river server's place.
class StreamRunnersTest : public StreamRunFixture {
protected:
    struct SolverRun {
        Outcome outcome;
        QByteArray received;   // every byte the solver read
    };

    QString scriptPath() const { return folder.path() + QStringLiteral("/script.txt"); }
    QString logPath() const { return folder.path() + QStringLiteral("/input.log"); }

    // The scripted engine, started in the CFRM engine's place.
    CfrmEngineRunner::Program ScriptedProgram(const QStringList& script)
    {
        // One script step per line, ending in a newline.
        WriteFile(scriptPath(), script.join('\n').toUtf8() + '\n');
        // Removing the old log makes the later read hold only this run's input.
        QFile::remove(logPath());
        // This process is never started; it only carries the environment ChooseEngineScript sets,
        // which the returned program copies.
        QProcess chooser;
        ChooseEngineScript(chooser, scriptPath(), logPath());
        CfrmEngineRunner::Program program;
        program.path = ScriptedEnginePath();
        program.environment = chooser.processEnvironment();
        return program;
    }

    SolverRun RunCfrm(const CfrmEngineRunner::Program& program)
    {
        SolverRun run;
        QProcess windowEngine;   // the window's own engine, which this route leaves alone
        run.outcome = RunOnWorker(windowEngine, [&](const StreamCalculation::Window& window, QString& message) {
            return CfrmEngineRunner(program, options).Run(window, root(), message);
        });
        // The bytes the engine read are taken from its log once the run is over.
        run.received = ReadFile(logPath());
        return run;
    }

    SolverRun RunRiver(const QString& host, quint16 port, Solver solver = Solver::RiverServer)
    {
        SolverRun run;
        QProcess windowEngine;
        const CalculationExchange::Options exchange =
            solver == Solver::RiverServer ? options : StreamCalculation::ExchangeOptionsFor(solver);
        run.outcome = RunOnWorker(windowEngine, [&](const StreamCalculation::Window& window, QString& message) {
            return RiverServerRunner(host, port, cloudLogin, exchange, solver).Run(window, root(), message);
        });
        return run;
    }

    SolverRun RunRiver(const QStringList& script, Solver solver = Solver::RiverServer)
    {
        // The peer lives until this helper returns, so it answers during the whole run; its port
        // must be nonzero for the runner to connect.
        ScriptedStreamPeer peer(script);
        EXPECT_NE(peer.Port(), 0);
        SolverRun run = RunRiver(QStringLiteral("127.0.0.1"), peer.Port(), solver);
        run.received = peer.Received();
        return run;
    }

    // Passed to every RiverServerRunner built by RunRiver; tests set it before they run.
    StreamCalculation::CloudLogin cloudLogin;

    SolverRun RunLocal(const QStringList& script)
    {
        SolverRun run;
        QProcess engine;
        // Called only to write the script and clear the log; the local engine gets its environment
        // from the next call.
        ScriptedProgram(script);
        ChooseEngineScript(engine, scriptPath(), logPath());
        // The engine must report ready before LocalEngineRunner is given it.
        EXPECT_EQ(RunEngineProcess(engine, ScriptedEnginePath()), kEngineReady);
        run.outcome = RunOnWorker(engine, [&](const StreamCalculation::Window& window, QString& message) {
            return LocalEngineRunner(engine, [] {}, options).Run(window, root(), message);
        });
        // Closed before its log is read.
        engine.close();
        run.received = ReadFile(logPath());
        return run;
    }

    // Runs the street's calculation on the solver its mode routes to, scripted to read the
    // request and deliver the result.
    SolverRun RunRouted(Solver solver)
    {
        // Every route first reads the request and then delivers the result; the two calculation
        // servers read their requests with their own steps.
        const QStringList script = QStringList{QStringLiteral("request")} + deliverResult();
        switch (solver) {
        case Solver::LocalEngine:
            return RunLocal(script);
        case Solver::CfrmEngine:
            return RunCfrm(ScriptedProgram(script));
        case Solver::RiverServer:
            return RunRiver(script);
        case Solver::CalculationServer:
            return RunRiver(QStringList{QStringLiteral("server-request")} + deliverResult(), solver);
        case Solver::LegacyCalculationServer:
            return RunRiver(QStringList{QStringLiteral("tree")} + deliverResult(), solver);
        }
        // Not reached for any listed solver.
        return {};
    }
};

TEST_F(StreamRunnersTest, EachModeReachesItsSolverWithItsHeaderAndSettings)
{
    struct RouteCase {
        const char* what;
        int street;
        qint32 mode;
        Solver solver;
        quint8 header[4];
        std::vector<qint32> settings;   // loadNextStreet 1, linearModeDuring 77, numCPU 3
    };
    const RouteCase cases[] = {
        {"flop ESCFR High", kFlop, 14, Solver::CfrmEngine, {0, 2, 2, 6}, {1, 3}},
        {"flop CSCFR Low", kFlop, 16, Solver::CfrmEngine, {1, 0, 2, 6}, {1, 3}},
        {"turn mode 13 drops the abstraction", kTurn, 13, Solver::CfrmEngine, {0, 1, 0, 6}, {1, 3}},
        {"river Remote", kRiver, 12, Solver::RiverServer, {1, 1, 0, 2}, {77}},
        {"river Remote Very High", kRiver, 15, Solver::RiverServer, {1, 1, 0, 2}, {77}},
        {"turn Local A3 stays local", kTurn, 8, Solver::LocalEngine, {2, 0, 0, 6}, {1, 77}},
        {"flop Local A1 keeps the compression", kFlop, 3, Solver::LocalEngine, {0, 3, 1, 6}, {1, 77}},
        {"a remote mode in a job", kRiver, -1, Solver::LocalEngine, {0, 0xFF, 0, 6}, {1, 77}},
    };
    // These settings hold for every case; numCPU 3 and loadNextStreet 1 show up among the settings
    // integers.
    setting.loadNextStreet = 1;
    setting.numCPU = 3;
    setting.compressionLevel = 1;
    setting.abstractionLevel = 2;
    setting.intermediateResult = true;
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.what);
        Apply(c.street);
        setting.mode[c.street] = c.mode;
        // The route comes from SolverOf alone, and RunRouted then runs that solver, not the
        // expected one.
        const Solver solver = StreamCalculation::SolverOf(c.mode, c.street);
        EXPECT_STREQ(NameOf(solver), NameOf(c.solver));

        const SolverRun run = RunRouted(solver);
        EXPECT_TRUE(run.outcome.solved) << qPrintable(run.outcome.message);
        EXPECT_TRUE(resultsFiled());
        EXPECT_TRUE(run.outcome.dialogReleased);
        ReceivedRequest request;
        // The settings count depends on the solver, so a wrong route also fails here.
        ASSERT_TRUE(ReadReceivedRequest(run.received, SettingsCount(solver), request));
        EXPECT_EQ(request.tag, SessionTag);
        EXPECT_EQ(std::vector<quint8>(request.header, request.header + 4),
                  std::vector<quint8>(c.header, c.header + 4));
        EXPECT_EQ(request.settings, c.settings);
        // The request must end exactly at the last byte the solver read, so nothing follows it.
        EXPECT_EQ(request.end, run.received.size());
    }
}

// The calculation server of whole streets (mode -1 on the turn and river): the street in the
// header, no settings integers, the login in the tree; waits in milliseconds, half the
// epsilon shown, and only the user stops it.
TEST_F(StreamRunnersTest, TheCalculationServerGetsTheStreetAndTheLoginAndOnlyTheUserStopsIt)
{
    Apply(kTurn);
    setting.thresholdEpsilon = 100.0f;   // any other solver would be stopped at once
    cloudLogin = {QStringLiteral("someone"), QStringLiteral("0123456789abcdef")};
    // The server asks for a wait, reports epsilon and progress, and then reads the client's answer
    // before delivering the result.
    const SolverRun run = RunRiver(QStringList{QStringLiteral("server-request"), ScriptMessage(TimeoutMessage, 20000, 0),
                                               ScriptMessage(EpsilonMessage, WordOfFloat(0.5f), WordOfFloat(2.0f)),
                                               ScriptMessage(ProgressMessage, 40, 0), QStringLiteral("answer")}
                                       + deliverResult(),
                                   Solver::CalculationServer);
    EXPECT_TRUE(run.outcome.solved) << qPrintable(run.outcome.message);
    EXPECT_TRUE(resultsFiled());
    // The epsilon of 0.5 is shown halved as 0.250.
    EXPECT_TRUE(run.outcome.dialog.labels.contains(QStringLiteral("Calculate 2 sec. epsilon 0.250")));
    ReceivedRequest request;
    ASSERT_TRUE(ReadReceivedRequest(run.received, 0, request));
    EXPECT_EQ(std::vector<quint8>(request.header, request.header + 4), (std::vector<quint8>{0, 1, 0, 3}));
    EXPECT_TRUE(request.tree.contains("someone"));
    EXPECT_TRUE(request.tree.contains("0123456789abcdef"));
    // The first message after the request is the client's ContinueAnswer to the progress report.
    EXPECT_EQ(MessageAt(run.received, int(request.end)), ContinueAnswer);

    // A tree too large for the server's memory: its own text, and no size follows.
    const SolverRun refused = RunRiver({QStringLiteral("server-request"), ScriptMessage(ErrorMessage, 0, 7)},
                                       Solver::CalculationServer);
    EXPECT_EQ(refused.outcome.message, "You have not enough RAM to calculate configured tree");
}

// The older exchange: the tree alone with the login, progress unanswered, epsilon unshown,
// and a stop ends it without a word.
TEST_F(StreamRunnersTest, TheOlderCalculationExchangeSendsTheTreeAloneAndAnswersNothing)
{
    Apply(kTurn);
    cloudLogin = {QStringLiteral("someone"), QStringLiteral("0123456789abcdef")};
    const SolverRun run = RunRiver(QStringList{QStringLiteral("tree"), ScriptMessage(TimeoutMessage, 20000, 0),
                                               ScriptMessage(EpsilonMessage, WordOfFloat(0.5f), WordOfFloat(2.0f)),
                                               ScriptMessage(ProgressMessage, 40, 0)}
                                       + deliverResult(),
                                   Solver::LegacyCalculationServer);
    EXPECT_TRUE(run.outcome.solved) << qPrintable(run.outcome.message);
    EXPECT_TRUE(resultsFiled());
    EXPECT_TRUE(run.outcome.dialogReleased);
    // The first two labels shown are connecting, then sending.
    EXPECT_EQ(run.outcome.dialog.labels.mid(0, 2), (QStringList{"Connecting...", "Sending..."}));
    for (const QString& label : run.outcome.dialog.labels)
        EXPECT_FALSE(label.contains("epsilon")) << qPrintable(label);
    // Exactly the tree's length and the tree: no tag, no header, no answer.
    ASSERT_GE(run.received.size(), 4);
    qint32 length = 0;
    ByteReader(run.received.constData(), 4).getI32(length);
    EXPECT_EQ(run.received.size(), 4 + length);
    QByteArray tree;
    ASSERT_TRUE(InflateBlock(run.received.mid(4), tree));
    EXPECT_TRUE(tree.contains("someone"));
    EXPECT_TRUE(tree.contains("0123456789abcdef"));

    const SolverRun refused = RunRiver({QStringLiteral("tree"), ScriptMessage(ErrorMessage, 0, 7)},
                                       Solver::LegacyCalculationServer);
    EXPECT_EQ(refused.outcome.message, "Tree is very large");

    // A stop requested before the run makes it end unsolved with an empty message, and the peer
    // reads nothing.
    stop = true;
    const SolverRun stopped = RunRiver(QStringList{QStringLiteral("tree")} + deliverResult(),
                                       Solver::LegacyCalculationServer);
    EXPECT_FALSE(stopped.outcome.solved);
    EXPECT_EQ(stopped.outcome.message, "");
    EXPECT_TRUE(stopped.outcome.dialogReleased);
    EXPECT_TRUE(stopped.received.isEmpty()) << "a stop before sending sends nothing";
}

TEST_F(StreamRunnersTest, OnlyTheRiverServerGetsTheLoginAndOnlyTheCfrmEngineNeverRestores)
{
    // One restore row of 0.5 on the root's board, with restoreRequested set, so the river server
    // request carries a restore block.
    RestoreInfo row;
    std::fill(std::begin(row.row), std::end(row.row), 0.5f);
    root()->restoreFlag = 1;
    root()->restores[root()->boardMask] = {row};
    restoreRequested = true;

    // The river server takes the restore block and a tree with the cloud login in it.
    QByteArray riverRequest;
    {
        // The error reply with code 0 ends the run right after the request, so only the request is
        // checked.
        ScriptedStreamPeer peer({QStringLiteral("restore-request"), ScriptMessage(ErrorMessage, 0, 0)});
        QProcess windowEngine;
        const StreamCalculation::CloudLogin cloudLogin{QStringLiteral("someone"), QStringLiteral("0123456789abcdef")};
        const Outcome outcome = RunOnWorker(windowEngine, [&](const StreamCalculation::Window& window,
                                                              QString& message) {
            return RiverServerRunner(QStringLiteral("127.0.0.1"), peer.Port(), cloudLogin, options)
                .Run(window, root(), message);
        });
        EXPECT_EQ(outcome.message, "Initialization error") << qPrintable(outcome.message);
        riverRequest = peer.Received();
    }
    // Walks the river request in order: marker, row count, the rows, linearModeDuring, then the
    // compressed tree's length and bytes.
    ByteReader in(riverRequest);
    qint32 marker = 0, rowCount = 0, linearModeDuring = 0, length = 0;
    const char* packed = nullptr;
    in.skip(4);
    in.getI32(marker);
    in.skip(8);
    in.getI32(rowCount);
    in.skip(qsizetype(rowCount) * kRestoreRowSize);
    in.getI32(linearModeDuring);
    in.getI32(length);
    in.getView(packed, length);
    // ok() is true only if every read stayed inside the bytes received.
    ASSERT_TRUE(in.ok());
    EXPECT_EQ(marker, RestoreBlockMarker);
    EXPECT_EQ(rowCount, 1);
    EXPECT_EQ(linearModeDuring, 77);
    QByteArray tree;
    ASSERT_TRUE(InflateBlock(packed, length, tree));
    EXPECT_TRUE(tree.contains("someone"));
    EXPECT_TRUE(tree.contains("0123456789abcdef"));

    // The CFRM engine gets the ordinary header on "Calculate Restore", and no login.
    Apply(kTurn);
    root()->restoreFlag = 1;
    root()->restores[root()->boardMask] = {row};
    // Mode 13 on the turn routes to the CFRM engine, as in the routing cases.
    setting.mode[kTurn] = 13;
    const SolverRun cfrm = RunCfrm(ScriptedProgram({QStringLiteral("request"), ScriptMessage(ErrorMessage, 0, 0)}));
    EXPECT_EQ(cfrm.outcome.message, "Initialization error");
    ReceivedRequest request;
    ASSERT_TRUE(ReadReceivedRequest(cfrm.received, 2, request));
    EXPECT_EQ(request.header[0], 0);
    EXPECT_EQ(request.header[1], 1);
    // The tree sent is the street's own buffer unchanged, so no login is added to it.
    EXPECT_EQ(request.tree, StreetTreeBuffer());
}

TEST_F(StreamRunnersTest, ACfrmEngineThatIsNotReadyIsToldNothing)
{
    struct StartCase {
        const char* what;
        QString behaviour;   // of the scripted engine; empty: no program there
        QStringList script;  // for "script"
    };
    const StartCase cases[] = {
        {"no program", QString(), {}},
        {"first word 0", QStringLiteral("script"), {QStringLiteral("status 0"), QStringLiteral("request")}},
        {"silent", QStringLiteral("silent"), {}},
        {"half a word", QStringLiteral("partial"), {}},
        {"ends at once", QStringLiteral("exit"), {}},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.what);
        CfrmEngineRunner::Program program = ScriptedProgram(c.script);
        // Bounds how long the runner waits for the engine's status word, for the silent and
        // partial cases.
        program.statusTimeoutMs = 300;
        if (c.behaviour.isEmpty()) {
            // A path in the test folder where no program exists.
            program.path = folder.path() + QStringLiteral("/CFRMTrelvikEngine");
        } else if (c.behaviour != QLatin1String("script")) {
            QProcess chooser;
            ChooseEngineBehaviour(chooser, c.behaviour);
            program.environment = chooser.processEnvironment();
        }
        const SolverRun run = RunCfrm(program);
        EXPECT_FALSE(run.outcome.solved);
        EXPECT_EQ(run.outcome.message, "Run CFRMTrelvikEngine error");
        EXPECT_TRUE(run.outcome.dialogReleased);
        // The engine was never ready, so it must not have read a single byte.
        EXPECT_TRUE(run.received.isEmpty());
        EXPECT_FALSE(resultsFiled());
    }
}

TEST_F(StreamRunnersTest, FailuresOfTheCfrmEngineAndTheRiverServerLeaveTheirTexts)
{
    struct FailureCase {
        const char* what;
        QStringList replies;
        QString message;
    };
    const QString memoryText = QStringLiteral("You have not enough RAM to calculate configured tree, need about "
                                              "1100mb free memory but now available only 4321mb");
    // Every case runs the same script against the CFRM engine on the turn and the river server on
    // the river, and both must show the same text.
    const FailureCase cases[] = {
        {"silence", {}, "Connection timeout error"},
        {"a message cut short", {"bytes 5", "exit"}, "Connection timeout error"},
        {"the memory refusal", {ScriptMessage(ErrorMessage, 0, 7), "word 100"}, memoryText},
        {"busy", {ScriptMessage(ErrorMessage, 0, 1)}, "The server is busy, please try again later"},
        {"an empty result", {ScriptMessage(ResultMessage, 0, 0)}, "Download error"},
        {"queued", {ScriptMessage(QueuedMessage, 0, 0)},
         "The situation has been successfully sent to the server, expect the calculation"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList script = QStringList{QStringLiteral("request")} + c.replies;
        // Each run gets its street applied again first.
        Apply(kTurn);
        const SolverRun cfrm = RunCfrm(ScriptedProgram(script));
        EXPECT_EQ(cfrm.outcome.message, c.message) << "CFRM engine";
        EXPECT_FALSE(cfrm.outcome.solved);
        EXPECT_TRUE(cfrm.outcome.dialogReleased);
        Apply(kRiver);
        const SolverRun river = RunRiver(script);
        EXPECT_EQ(river.outcome.message, c.message) << "river server";
        EXPECT_FALSE(river.outcome.solved);
        EXPECT_TRUE(river.outcome.dialogReleased);
        EXPECT_FALSE(resultsFiled());
    }
}

TEST_F(StreamRunnersTest, ARiverServerThatCannotBeReachedIsAConnectionTimeout)
{
    quint16 closedPort = 0;
    {
        // The probe listens on a free loopback port and closes when this scope ends, leaving that
        // port without a listener.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    // With nothing listening, the runner reports a connection timeout.
    const SolverRun run = RunRiver(QStringLiteral("127.0.0.1"), closedPort);
    EXPECT_FALSE(run.outcome.solved);
    EXPECT_EQ(run.outcome.message, "Connection timeout error");
    EXPECT_TRUE(run.outcome.dialogReleased);
}

TEST(StreamHeaderTest, CarriesModeCompressionOrAbstractionOnTheFlopAndTheFlags)
{
    struct HeaderCase {
        const char* what;
        Solver solver;
        qint32 mode;
        int street;
        bool rounds;
        bool intermediate;
        bool nothingLocked;
        quint8 expected[4];
    };
    const HeaderCase cases[] = {
        {"local flop with compression", Solver::LocalEngine, 9, kFlop, false, false, false, {2, 1, 3, 0}},
        {"local turn drops compression", Solver::LocalEngine, 9, kTurn, false, false, false, {2, 1, 0, 0}},
        {"local, every flag", Solver::LocalEngine, 2, kRiver, true, true, true, {0, 2, 0, 7}},
        {"local, a remote mode", Solver::LocalEngine, -1, kRiver, false, true, false, {0, 0xFF, 0, 2}},
        {"CFRM flop with abstraction", Solver::CfrmEngine, 19, kFlop, true, false, true, {1, 3, 2, 5}},
        {"CFRM turn drops abstraction", Solver::CfrmEngine, 12, kTurn, false, false, false, {0, 0, 0, 0}},
        {"river server, every flag but nothing-locked", Solver::RiverServer, 14, kRiver, true, true, true,
         {1, 1, 0, 3}},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Compression 3 and abstraction 2 are set for every case; the expected bytes show
        // compression only on the local flop and abstraction only on the CFRM flop.
        CalculateSetting setting;
        setting.compressionLevel = 3;
        setting.abstractionLevel = 2;
        setting.calculateRounds = c.rounds;
        setting.intermediateResult = c.intermediate;
        // With every flag set, the local engine gives 7 but the river server gives 3, as the case
        // label states.
        const StreamHeader header = StreamCalculation::HeaderFor(c.solver, c.mode, c.street, setting, c.nothingLocked);
        EXPECT_EQ(header.algorithm, c.expected[0]);
        EXPECT_EQ(header.accuracy, c.expected[1]);
        EXPECT_EQ(header.compressionLevel, c.expected[2]);
        EXPECT_EQ(header.flags, c.expected[3]);
    }
}
