/*
 * Tests the preflop route. BuildMorvaskRequest and MorvaskNeededMemoryMB are checked directly, and
 * MorvaskRunner against the scripted engine, which this route starts itself from an EngineProgram
 * carrying the script's environment. ParseMorvaskRequest reads a request back from the bytes the
 * engine logged: header, reserved bytes, then a length-prefixed zlib tree. The fixture builds one
 * request and one packed strategies file in SetUp. calculate writes the script, runs the runner on
 * a worker and returns the outcome, the inflated strategies and the engine's input.
 */
#include "calc/MorvaskRunner.h"

#include "engine/program/MorvaskProtocol.h"
#include "model/formats/ByteStream.h"
#include "model/formats/NodeInfo.h"
#include "model/formats/Zlib.h"
#include "support/standins/ScriptedEngine.h"
#include "support/standins/StreamRunFixture.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Flop count handed to MorvaskExchangeOptions; with the memory figure 100 it gives the 43196mb
// need in the memory text.
constexpr int kAllFlops = 1755;

// The request as the engine read it.
struct ReadMorvaskRequest {
    MorvaskRequestHeader header;
    QByteArray reserved;
    QByteArray tree;   // inflated
    // Offset just past the compressed tree, where any answers to the engine's messages begin.
    qint64 end = 0;
};

// Returns false on a short header or reserved area, on a negative length or one past the end of
// the bytes, or on a tree that does not inflate.
bool ParseMorvaskRequest(const QByteArray& bytes, ReadMorvaskRequest& request)
{
    ByteReader in(bytes.constData(), bytes.size());
    qint32 length = 0;
    if (!GetMorvaskRequestHeader(in, request.header))
        return false;
    // The reserved bytes are copied before skipping, so tests can check their size and that they
    // are zero.
    request.reserved = bytes.mid(int(in.pos()), request.header.ReservedSize());
    if (!in.skip(request.header.ReservedSize()) || !in.getI32(length) || length < 0 || in.remaining() < length)
        return false;
    // end is set before inflating, so it is filled even when inflation then fails and false is
    // returned.
    request.end = in.pos() + length;
    return InflateBlock(bytes.constData() + in.pos(), length, request.tree);
}

} // namespace

class MorvaskRunnerTest : public StreamRunFixture {
protected:
    // Each test gets its options, a fixed memory figure, the packed strategies file, and a request
    // built from settings {2, 1, 0}. The request test shows that those settings carry accuracy 2
    // and compression code 4.
    void SetUp() override
    {
        StreamRunFixture::SetUp();
        options = MorvaskExchangeOptions(kAllFlops);
        options.firstWaitMs = kFirstWaitMs;
        // A fixed available figure makes the last number of the memory text known in advance.
        options.availableMemoryMB = [] { return kAvailableMB; };
        const QByteArray block("the engine's strategies block");
        ASSERT_TRUE(CompressBlock(block, packedStrategies));
        WriteFile(strategiesPath(), packedStrategies);
        ASSERT_TRUE(BuildMorvaskRequest(tree, MorvaskSettings{2, 1, 0}, request, message));
    }

    QString strategiesPath() const { return folder.path() + QStringLiteral("/strategies.bin"); }
    // Script lines that announce a result of the packed block's length and then send the file.
    QStringList deliverStrategies() const
    {
        return {ScriptMessage(ResultMessage, packedStrategies.size(), 0), QStringLiteral("file ") + strategiesPath()};
    }

    struct MorvaskRun {
        Outcome outcome;
        QByteArray strategies;
        QByteArray received;   // everything the engine read
    };
    // A different programPath lets a test point at a program that is not there.
    MorvaskRun calculate(const QStringList& script, const QString& programPath = ScriptedEnginePath())
    {
        const QString scriptPath = folder.path() + QStringLiteral("/script.txt");
        const QString logPath = folder.path() + QStringLiteral("/input.log");
        WriteFile(scriptPath, script.join('\n').toUtf8() + '\n');
        QFile::remove(logPath);
        QProcess chooser;
        ChooseEngineScript(chooser, scriptPath, logPath);
        // Only the chooser's environment, holding the script and log settings, is handed on to the
        // program.
        EngineProgram program{programPath, chooser.processEnvironment()};

        MorvaskRun run;
        QProcess windowEngine;   // the harness moves one along; this route starts its own
        run.outcome = RunOnWorker(windowEngine, [&](const StreamCalculation::Window& window, QString& text) {
            // The runner fills run.strategies with the inflated block and text with the message
            // for the user.
            return MorvaskRunner(program, options).Run(request, 1, window.dialog, window.stop, run.strategies, text);
        });
        run.received = ReadFile(logPath);
        return run;
    }

    QByteArray tree = QByteArray("a preflop tree buffer").repeated(20);
    QByteArray request;
    QString message;
    QByteArray packedStrategies;
};

// mtype 0 to 3 gives compression codes 0, 4, 6 and 5, and SaveFlops decides whether zeroed
// reserved bytes follow the header. Each request must parse back to the same tree and end exactly
// at its last byte.
TEST(MorvaskRequestTest, CarriesTheSettingsAndTheCompressedTree)
{
    struct Case {
        int mtype;
        int saveFlops;
        qint32 code;
    };
    const QByteArray tree = QByteArray("tree").repeated(100);
    for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 4}, Case{2, 1, 6}, Case{3, 1, 5}}) {
        SCOPED_TRACE(c.mtype);
        QByteArray request;
        QString message;
        ASSERT_TRUE(BuildMorvaskRequest(tree, MorvaskSettings{1, c.mtype, c.saveFlops}, request, message));
        ReadMorvaskRequest read;
        ASSERT_TRUE(ParseMorvaskRequest(request, read));
        EXPECT_EQ(read.header.compressionCode, c.code);
        EXPECT_EQ(read.header.accuracy, 1);
        EXPECT_EQ(read.header.saveFlops, c.saveFlops);
        // Without SaveFlops the tree's length follows the four fixed fields at once.
        EXPECT_EQ(read.reserved, QByteArray(c.saveFlops == 1 ? kMorvaskReservedSize : 0, '\0'));
        EXPECT_EQ(read.tree, tree);
        EXPECT_EQ(read.end, request.size());
    }
}

// 1755 flops with the figure 100 need 43196mb, zero flops with zero need none, and one flop with
// -1 still needs 23.
TEST(MorvaskRequestTest, MemoryNeedCountsTheListedFlops)
{
    EXPECT_EQ(MorvaskNeededMemoryMB(1755, 100), 43196);
    EXPECT_EQ(MorvaskNeededMemoryMB(0, 0), 0);
    EXPECT_EQ(MorvaskNeededMemoryMB(1, -1), 23);
}

// A run with a wait request, a foreign message, an epsilon and one progress, then the strategies.
TEST_F(MorvaskRunnerTest, SendsTheRequestAndBringsTheStrategiesWhileShowingProgress)
{
    const MorvaskRun run = calculate(QStringList{
        QStringLiteral("preflop-request"),
        ScriptMessage(TimeoutMessage, 50, 0),
        ScriptMessage(9, 1, 2),   // not the stream's: skipped, not answered
        ScriptMessage(EpsilonMessage, WordOfFloat(0.25f), WordOfFloat(12.0f)),
        ScriptMessage(ProgressMessage, 40, 0),
        QStringLiteral("answer"),
    } + deliverStrategies());

    EXPECT_TRUE(run.outcome.solved);
    EXPECT_EQ(run.outcome.message, QString());
    // The strategies come back inflated, equal to the block packed in SetUp.
    EXPECT_EQ(run.strategies, QByteArray("the engine's strategies block"));
    EXPECT_EQ(run.outcome.dialog.labels,
              (QStringList{"Sending...", "Calculate...", "Calculate 12 sec. epsilon 0.125", "Download result"}));
    ASSERT_FALSE(run.outcome.dialog.values.empty());
    EXPECT_EQ(run.outcome.dialog.values.front(), 40);
    EXPECT_EQ(run.outcome.dialog.values.back(), 100);
    EXPECT_TRUE(run.outcome.dialogReleased);

    ReadMorvaskRequest read;
    ASSERT_TRUE(ParseMorvaskRequest(run.received, read));
    EXPECT_EQ(read.header.compressionCode, 4);
    EXPECT_EQ(read.header.accuracy, 2);
    EXPECT_EQ(read.tree, tree);
    // Only the continue answer to the single progress message follows the request.
    ASSERT_EQ(run.received.size() - read.end, kStreamMessageSize);
    EXPECT_EQ(MessageAt(run.received, int(read.end)), ContinueAnswer);
}

// Every way a run ends without strategies, and the text the user reads.
TEST_F(MorvaskRunnerTest, EndsWithoutStrategiesWithTheTextForTheUser)
{
    // The first half of the packed stream, a zlib stream cut short.
    QByteArray cut = packedStrategies.left(packedStrategies.size() / 2);
    WriteFile(folder.path() + "/cut.bin", cut);
    QByteArray large;
    // 64 KiB of one byte packs small but inflates past the 1 KiB cap set in its case.
    ASSERT_TRUE(CompressBlock(QByteArray(1 << 16, 'x'), large));
    WriteFile(folder.path() + "/large.bin", large);
    struct Case {
        const char* name;
        QStringList tail;
        QString message;
        // Each case keeps the default inflate cap unless it sets its own.
        qsizetype maxStrategiesBytes = kInflateCap;
    };
    // The figure 100 with the 1755 flops gives 43196mb; the available figure is the fixture's
    // kAvailableMB.
    const QString memoryText = QStringLiteral(
        "You have not enough RAM to calculate configured tree, need about 43196mb free memory but now available "
        "only %1mb").arg(kAvailableMB);
    const std::vector<Case> cases = {
        {"queued", {ScriptMessage(QueuedMessage, 0, 0)}, CalculationText::kQueued},
        {"initialization", {ScriptMessage(ErrorMessage, 0, 0)}, "Initialization error"},
        {"busy", {ScriptMessage(ErrorMessage, 0, 1)}, "The server is busy, please try again later"},
        {"authorization", {ScriptMessage(ErrorMessage, 0, 3)}, "Authorization error"},
        {"unknown sub-code", {ScriptMessage(ErrorMessage, 0, 6)}, "Unknow error"},
        {"memory", {ScriptMessage(ErrorMessage, 0, 7), "word 100"}, memoryText},
        {"empty result", {ScriptMessage(ResultMessage, 0, 0)}, "Download error"},
        {"negative length", {ScriptMessage(ResultMessage, -5, 0)}, "Download error"},
        {"length past the cap", {ScriptMessage(ResultMessage, kMaxResultBytes + 1, 0)}, "Download error"},
        {"not zlib", {ScriptMessage(ResultMessage, 10, 0), "bytes 10"}, "Download error"},
        {"cut stream", {ScriptMessage(ResultMessage, cut.size(), 0), "file " + folder.path() + "/cut.bin"},
         "Download error"},
        {"result cut short", {ScriptMessage(ResultMessage, 100, 0), "bytes 40", "exit"}, "Download error"},
        {"past the inflate cap", {ScriptMessage(ResultMessage, large.size(), 0), "file " + folder.path() + "/large.bin"},
         "Download error", 1 << 10},
        {"silent after the request", {"exit"}, "Connection timeout error"},
        {"short record", {"bytes 7", "exit"}, "Connection timeout error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set on every case, so the smaller cap of one case does not carry over to the next.
        options.maxStrategiesBytes = c.maxStrategiesBytes;
        const MorvaskRun run = calculate(QStringList{QStringLiteral("preflop-request")} + c.tail);
        EXPECT_FALSE(run.outcome.solved);
        EXPECT_EQ(run.outcome.message, c.message);
        EXPECT_TRUE(run.strategies.isEmpty());
        EXPECT_TRUE(run.outcome.dialogReleased);
    }
}

// A script that reports status 0, and a program path with no file behind it, both end before any
// request is sent.
TEST_F(MorvaskRunnerTest, AnEngineThatIsNotReadyIsARunError)
{
    const QString missing = folder.path() + QStringLiteral("/Morvask");
    for (const auto& [status, path] : {std::pair{"status 0", ScriptedEnginePath()}, std::pair{"", missing}}) {
        SCOPED_TRACE(path.toStdString());
        const MorvaskRun run = calculate(QStringList{QString::fromLatin1(status)}, path);
        EXPECT_FALSE(run.outcome.solved);
        EXPECT_EQ(run.outcome.message, "Run Morvask error");
        // Nothing was sent, so the engine's log is empty.
        EXPECT_TRUE(run.received.isEmpty());
        EXPECT_TRUE(run.outcome.dialogReleased);
    }
}

// A wait asked for counts in tenths of a second: 5 outlasts no second of silence, 20 does.
TEST_F(MorvaskRunnerTest, TimeoutMessagesSetTheWaitInTenthsOfASecond)
{
    // 5000 ms covers the first wait, so only the wait the engine asks for can run out during its
    // one-second sleep.
    options.firstWaitMs = 5000;
    for (const auto& [units, message] : {std::pair{5, "Connection timeout error"}, std::pair{20, ""}}) {
        SCOPED_TRACE(units);
        const MorvaskRun run = calculate(QStringList{QStringLiteral("preflop-request"),
                                                     ScriptMessage(TimeoutMessage, units, 0), "sleep 1000",
                                                     ScriptMessage(QueuedMessage, 0, 0)});
        // An empty expected text stands for a run that reaches the queued reply, whose text is
        // kQueued.
        EXPECT_EQ(run.outcome.message, message[0] ? QString(message) : CalculationText::kQueued);
    }
}

// A stop answers the next progress message; the engine still ends the run with its result.
TEST_F(MorvaskRunnerTest, StopIsAnsweredAndTheRunGoesOnToItsResult)
{
    // Stop is pressed before the run, so the first progress message gets the stop answer.
    stop = true;
    const MorvaskRun run = calculate(QStringList{QStringLiteral("preflop-request"),
                                                 ScriptMessage(ProgressMessage, 10, 0), QStringLiteral("answer")}
                                     + deliverStrategies());
    EXPECT_TRUE(run.outcome.solved);
    ReadMorvaskRequest read;
    ASSERT_TRUE(ParseMorvaskRequest(run.received, read));
    // The stop answer is the first message after the request.
    EXPECT_EQ(MessageAt(run.received, int(read.end)), StopAnswer);
}
