#include "calc/LocalEngineRunner.h"

#include "calc/EngineProcess.h"
#include "model/formats/ByteStream.h"
#include "model/formats/StrategiesBlockWriter.h"
#include "model/formats/TreeBuffer.h"
#include "model/formats/Zlib.h"
#include "support/standins/ScriptedEngine.h"
#include "support/standins/StreamRunFixture.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

constexpr qint32 kRiverMode = 6;   // algorithm 1, accuracy 2

} // namespace

// Fixture whose SetUp stores the river mode in the shared setting before each test. The tree,
// options, stop flag and result checks it uses are inherited from StreamRunFixture.
class LocalEngineRunnerTest : public StreamRunFixture {
protected:
    void SetUp() override
    {
        StreamRunFixture::SetUp();
        setting.mode[kRiver] = kRiverMode;
    }

    // Runs one calculation of the root against the scripted engine playing `script`.
    struct EngineOutcome : Outcome {
        // Raw bytes the engine read on its input, later parsed with ReadReceivedRequest and
        // MessageAt.
        QByteArray engineInput;   // everything the engine read
        // Process ids taken after the first start and after the run; they differ only when the
        // runner called restart.
        qint64 processBefore = 0;
        qint64 processAfter = 0;
        // Whether the engine process is still running when the runner returns, taken before this
        // helper closes it.
        bool runningAfter = false;
    };
    // Writes the script one command per line with a trailing newline, starts the engine and runs a
    // fresh LocalEngineRunner over root() on the worker. It then closes the engine and collects
    // what the engine read.
    EngineOutcome calculate(const QStringList& script)
    {
        EngineOutcome outcome;
        const QString scriptPath = folder.path() + QStringLiteral("/script.txt");
        const QString logPath = folder.path() + QStringLiteral("/input.log");
        WriteFile(scriptPath, script.join('\n').toUtf8() + '\n');
        // Drops the previous run's log so the input read back belongs to this run only.
        QFile::remove(logPath);
        QProcess engine;
        ChooseEngineScript(engine, scriptPath, logPath);
        // The engine must report ready before the runner starts; if it does not, the check fails
        // but the run still goes on.
        EXPECT_EQ(RunEngineProcess(engine, ScriptedEnginePath()), kEngineReady);
        outcome.processBefore = engine.processId();

        // Restart reuses the same QProcess object, so a restart shows up as a new processId in
        // processAfter.
        const auto restart = [&engine] { RunEngineProcess(engine, ScriptedEnginePath()); };
        // Only the base Outcome part is assigned, which keeps the extra fields of EngineOutcome
        // for the lines that follow.
        static_cast<Outcome&>(outcome) = RunOnWorker(engine, [&](const LocalEngineRunner::Window& window,
                                                                 QString& message) {
            return LocalEngineRunner(engine, restart, options).Run(window, root(), message);
        });
        outcome.processAfter = engine.processId();
        outcome.runningAfter = engine.state() == QProcess::Running;
        engine.close();
        outcome.engineInput = ReadFile(logPath);
        return outcome;
    }
};

// One full run in which the engine asks for a wait, sends a message of another kind, an epsilon
// and one progress, waits for an answer and then delivers the result.
TEST_F(LocalEngineRunnerTest, SendsTheStreetAndFilesTheResultWhileShowingProgress)
{
    const EngineOutcome outcome = calculate(QStringList{
        QStringLiteral("request"),
        ScriptMessage(TimeoutMessage, 5, 0),
        ScriptMessage(77, 1, 2),   // a later solver's message: skipped, not answered
        ScriptMessage(EpsilonMessage, WordOfFloat(0.75f), WordOfFloat(12.0f)),
        ScriptMessage(ProgressMessage, 40, 0),
        QStringLiteral("answer"),
    } + deliverResult());

    EXPECT_TRUE(outcome.solved);
    EXPECT_EQ(outcome.message, QString());
    EXPECT_TRUE(resultsFiled());
    // The delivered result's first strategy frequency is filed under the first child of the root.
    EXPECT_EQ(root()->children.front()->strategies.begin()->second.strategy[0], kFiledFrequency);
    EXPECT_FLOAT_EQ(situation.nashTable[kRiver][0], 1.0f);
    // The epsilon message carrying 0.75 and 12.0 yields the label "Calculate 12 sec. epsilon
    // 0.250". The progress that follows carries no seconds, so it does not change that label.
    EXPECT_EQ(outcome.dialog.labels, (QStringList{"Sending...", "Calculate...", "Calculate 12 sec. epsilon 0.250",
                                                  "Download result"}));
    ASSERT_GE(outcome.dialog.values.size(), 3u);
    // The first value is the progress figure 40 as sent, and the last value is 100 once the result
    // has come.
    EXPECT_EQ(outcome.dialog.values[0], 40);
    EXPECT_EQ(outcome.dialog.values.back(), 100);
    EXPECT_TRUE(outcome.dialogReleased);
    // A successful run keeps the same engine process.
    EXPECT_EQ(outcome.processAfter, outcome.processBefore);

    // The request, field by field, then the one answer.
    ReceivedRequest request;
    ASSERT_TRUE(ReadReceivedRequest(outcome.engineInput, 2, request));
    EXPECT_EQ(request.tag, SessionTag);
    EXPECT_EQ(request.header[0], 1);
    EXPECT_EQ(request.header[1], 2);
    EXPECT_EQ(request.header[2], 0);
    EXPECT_EQ(request.header[3], kNothingLockedFlag);
    EXPECT_EQ(request.settings, (std::vector<qint32>{0, 77}));
    EXPECT_EQ(request.tree, StreetTreeBuffer());
    // Exactly one stream message follows the request: the continue answer to the single progress
    // message. The timeout, epsilon and foreign messages get no answer.
    ASSERT_EQ(outcome.engineInput.size() - request.end, kStreamMessageSize);
    EXPECT_EQ(MessageAt(outcome.engineInput, int(request.end)), ContinueAnswer);
}

// Each case scripts one way the exchange can end badly. It checks the user's text, that nothing is
// filed, that the dialog is released, that the engine is running, and whether the runner restarted
// it.
TEST_F(LocalEngineRunnerTest, EveryFailureLeavesItsTextNoResultAndAnEngineInStep)
{
    struct FailureCase {
        const char* what;
        QStringList replies;
        QString message;
        bool restarted;
    };
    // Caps the result length, so the case claiming 100001 bytes is over the cap by one.
    options.maxResultBytes = 100000;
    QByteArray notAStrategiesBlock;
    // Compresses 64 identical bytes into a valid zlib stream that does not inflate to a strategies
    // block.
    ASSERT_TRUE(CompressBlock(QByteArray(64, '\x7f'), notAStrategiesBlock));
    const QString notAStrategiesBlockPath = folder.path() + QStringLiteral("/garbage.bin");
    WriteFile(notAStrategiesBlockPath, notAStrategiesBlock);
    // The memory refusal followed by the figure 2500 must produce exactly this text.
    const QString memoryText = QStringLiteral("You have not enough RAM to calculate configured tree, need about "
                                              "3500mb free memory but now available only 4321mb");
    // The restarted column marks the cases expected to bring a new engine process: silence, cut
    // messages, every download error and the queued reply. Complete error replies keep the same
    // process.
    const FailureCase cases[] = {
        {"silence", {}, "Connection timeout error", true},
        {"a message cut short", {"bytes 5", "exit"}, "Connection timeout error", true},
        {"the memory refusal", {ScriptMessage(ErrorMessage, 0, 7), "word 2500"}, memoryText, false},
        {"the memory refusal without its figure", {ScriptMessage(ErrorMessage, 0, 7), "exit"}, "Connection timeout error",
         true},
        {"initialization", {ScriptMessage(ErrorMessage, 0, 0)}, "Initialization error", false},
        {"busy", {ScriptMessage(ErrorMessage, 0, 1)}, "The server is busy, please try again later", false},
        {"authorization", {ScriptMessage(ErrorMessage, 0, 3)}, "Authorization error", false},
        {"situation not found", {ScriptMessage(ErrorMessage, 0, 5)}, "Situation not found", false},
        {"a sub-code without text", {ScriptMessage(ErrorMessage, 0, 2)}, "Unknow error", false},
        {"an empty result", {ScriptMessage(ResultMessage, 0, 0)}, "Download error", true},
        {"a negative result length", {ScriptMessage(ResultMessage, -12, 0)}, "Download error", true},
        {"a result over the cap", {ScriptMessage(ResultMessage, 100001, 0)}, "Download error", true},
        {"a result cut short", {ScriptMessage(ResultMessage, 100, 0), "bytes 10"}, "Download error", true},
        {"a result that is no zlib stream", {ScriptMessage(ResultMessage, 24, 0), "bytes 24"}, "Download error", true},
        {"a zlib stream that is no strategies block",
         {ScriptMessage(ResultMessage, notAStrategiesBlock.size(), 0), "file " + notAStrategiesBlockPath},
         "Download error",
         true},
        {"queued", {ScriptMessage(QueuedMessage, 0, 0)},
         "The situation has been successfully sent to the server, expect the calculation", true},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from the same request command, followed by the case's replies.
        const EngineOutcome outcome = calculate(QStringList{QStringLiteral("request")} + c.replies);
        EXPECT_FALSE(outcome.solved);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_FALSE(resultsFiled());
        EXPECT_TRUE(outcome.dialogReleased);
        // Whether restarted or kept, the engine must be running when the runner returns.
        EXPECT_TRUE(outcome.runningAfter);
        // processId changes only when the restart callback ran.
        EXPECT_EQ(outcome.processAfter != outcome.processBefore, c.restarted);
    }
}

// A result that inflates past maxStrategiesBytes of 1000 gives the memory message pointing at the
// next-street flag, and the engine is restarted.
TEST_F(LocalEngineRunnerTest, AResultTooLargeToInflateAsksForLessNextStreetData)
{
    options.maxStrategiesBytes = 1000;
    const EngineOutcome outcome = calculate(QStringList{QStringLiteral("request")} + deliverResult());
    EXPECT_EQ(outcome.message,
              "Memory allocation error. Try to use calculation without flag 'Load strategies for next street'");
    EXPECT_FALSE(resultsFiled());
    EXPECT_NE(outcome.processAfter, outcome.processBefore);
}

// Until the first epsilon the label tells the seconds the engine has been solving, which it
// sends with each progress message; a progress message without them (an older solver) leaves
// the label alone, and once an epsilon has come the epsilon's label stays.
TEST_F(LocalEngineRunnerTest, ProgressShowsTheSecondsUntilTheFirstEpsilon)
{
    const QString answer = QStringLiteral("answer");
    // Each progress message is followed by "answer", so the engine waits for the runner's reply
    // before going on.
    const EngineOutcome outcome = calculate(QStringList{
        QStringLiteral("request"),
        ScriptMessage(TimeoutMessage, 5, 0),
        ScriptMessage(ProgressMessage, 1, 0),
        answer,
        ScriptMessage(ProgressMessage, 3, WordOfFloat(35.4f)),
        answer,
        ScriptMessage(EpsilonMessage, WordOfFloat(0.75f), WordOfFloat(40.0f)),
        ScriptMessage(ProgressMessage, 41, WordOfFloat(40.0f)),
        answer,
        ScriptMessage(ProgressMessage, 42, WordOfFloat(41.0f)),
        answer,
    } + deliverResult());

    EXPECT_TRUE(outcome.solved);
    // Progress 1 without seconds leaves "Calculate..." in place. Progress 3 carrying 35.4 shows
    // "35 sec., measuring...". The epsilon then sets its own label, and progress 41 and 42 with
    // seconds do not replace it.
    EXPECT_EQ(outcome.dialog.labels, (QStringList{"Sending...", "Calculate...", "Calculate 35 sec., measuring...",
                                                  "Calculate 40 sec. epsilon 0.250", "Download result"}));
    ASSERT_GE(outcome.dialog.values.size(), 4u);
    // The first four values are the progress figures in the order sent.
    EXPECT_EQ(std::vector<int>(outcome.dialog.values.begin(), outcome.dialog.values.begin() + 4),
              (std::vector<int>{1, 3, 41, 42}));
}

// In each case the last message the engine read must be the expected answer to the single progress
// message.
TEST_F(LocalEngineRunnerTest, ProgressIsAnsweredWithAStopOncePressedOrOnceTheThresholdIsReached)
{
    struct AnswerCase {
        const char* what;
        bool stopPressed;
        float threshold;
        QStringList before;
        StreamMessage answer;
    };
    // An epsilon message that the runner shows as 0.250, which places the thresholds 0.2 and 0.3
    // on either side of it.
    const QString epsilonQuarter = ScriptMessage(EpsilonMessage, WordOfFloat(0.75f), WordOfFloat(3.0f));
    const AnswerCase cases[] = {
        {"nothing asks for a stop", false, 0.0f, {}, ContinueAnswer},
        {"Stop pressed before the first progress", true, 0.0f, {}, StopAnswer},
        {"a threshold above 10 before any epsilon", false, 10.5f, {}, StopAnswer},
        {"a threshold below the measured epsilon", false, 0.2f, {epsilonQuarter}, ContinueAnswer},
        {"a threshold above the measured epsilon", false, 0.3f, {epsilonQuarter}, StopAnswer},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the last case filed, so resultsFiled reflects only this run.
        for (GameNode* child : root()->children)
            child->strategies.clear();
        // Both are set before calculate, because the runner picks its answer when the progress
        // message arrives.
        stop = c.stopPressed;
        setting.thresholdEpsilon = c.threshold;
        const EngineOutcome outcome = calculate(QStringList{QStringLiteral("request")} + c.before
                                          + QStringList{ScriptMessage(ProgressMessage, 10, 0), QStringLiteral("answer")}
                                          + deliverResult());
        ASSERT_GE(outcome.engineInput.size(), kStreamMessageSize);
        // The answer is the last message in the log, since the delivered result gets no reply.
        EXPECT_EQ(MessageAt(outcome.engineInput, outcome.engineInput.size() - kStreamMessageSize), c.answer);
        // After a stop the engine delivers what it has, and that is filed.
        EXPECT_TRUE(outcome.solved);
        EXPECT_TRUE(resultsFiled());
    }
}

// In each case, the first integer after the session tag shows whether a restore block was sent.
// When rows for the board exist, the block's header values and first row are also checked.
TEST_F(LocalEngineRunnerTest, CalculateRestoreSendsTheRestoreBlockOfTheNodesBoard)
{
    RestoreInfo row;
    row.firstValue = 31;
    row.secondValue = 32;
    // Every float of the row is 0.5, so the first one read back can be compared exactly.
    std::fill(std::begin(row.row), std::end(row.row), 0.5f);
    struct RestoreCase {
        const char* what;
        bool requested;
        quint8 flag;
        bool entryForBoard;
        const char* request;
        int openingBytes;   // after the session tag, up to the settings integers
    };
    // openingBytes covers the marker alone, or the marker and three integers (16 bytes) plus one
    // row when rows are sent.
    const RestoreCase cases[] = {
        {"restore with rows", true, 1, true, "restore-request", 16 + kRestoreRowSize},
        {"restore without rows for the board", true, 1, false, "bare-restore-request", 4},
        {"a node without restore data", true, 0, true, "request", 4},
        {"a plain calculation", false, 1, true, "request", 4},
    };
    for (const RestoreCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A restore block needs both restoreRequested and a set restoreFlag, as the last two cases
        // show.
        restoreRequested = c.requested;
        root()->restoreFlag = c.flag;
        // These two figures are expected as the first two integers after the marker.
        root()->restoreValues[0] = 7;
        root()->restoreValues[1] = 8;
        root()->restores.clear();
        // A key that is not a subset of the node's board does not count.
        const BoardMask key = c.entryForBoard ? root()->boardMask : root()->boardMask | CardBit(MakeCard(3, 3));
        root()->restores[key] = {row};

        // The engine ends at once with an initialization error; only the request it read matters
        // here.
        const EngineOutcome outcome = calculate({QString::fromLatin1(c.request), ScriptMessage(ErrorMessage, 0, 0)});
        EXPECT_EQ(outcome.message, "Initialization error");
        ByteReader in(outcome.engineInput);
        // Skips the 4-byte session tag.
        in.skip(4);
        qint32 first = 0;
        in.getI32(first);
        if (QLatin1String(c.request) == QLatin1String("request")) {
            // Without a restore block, the first integer is a settings value rather than the
            // marker.
            EXPECT_NE(first, RestoreBlockMarker);
            continue;
        }
        EXPECT_EQ(first, RestoreBlockMarker);
        if (c.entryForBoard) {
            qint32 values[3] = {};
            float firstRowValue = 0.0f;
            for (qint32& value : values)
                in.getI32(value);
            qint32 rowValues[2] = {};
            in.getI32(rowValues[0]);
            in.getI32(rowValues[1]);
            in.getF32(firstRowValue);
            EXPECT_EQ(values[0], 7);
            EXPECT_EQ(values[1], 8);
            EXPECT_EQ(values[2], 1);
            EXPECT_EQ(rowValues[0], 31);
            EXPECT_EQ(rowValues[1], 32);
            EXPECT_EQ(firstRowValue, 0.5f);
        }
        // The settings integers follow the block directly.
        in.seek(4 + c.openingBytes);
        qint32 loadNextStreet = -1, linearModeDuring = -1;
        in.getI32(loadNextStreet);
        in.getI32(linearModeDuring);
        EXPECT_EQ(loadNextStreet, 0);
        EXPECT_EQ(linearModeDuring, 77);
    }
}

// A result brings the solver state of the street's root as restore rows: they replace the
// rows of the last calculation, which the reader would otherwise add to.
TEST_F(LocalEngineRunnerTest, TheRestoreRowsOfAResultReplaceThoseOfTheLastCalculation)
{
    // Two older rows with firstValue 1 sit under the root's board before the run.
    RestoreInfo older;
    older.firstValue = 1;
    RestoreInfo newer;
    newer.firstValue = 2;
    root()->restoreFlag = 1;
    root()->restoreValues[0] = 50;
    root()->restores[root()->boardMask] = {older, older};

    NodeInfo entry;
    entry.id = 1;
    entry.boardMask = root()->boardMask;
    entry.hasStrategy = 1;
    // Builds a result block by hand: one strategy entry for the root's board, one restore row with
    // firstValue 2, and restore figures 150 and 7 for that board.
    StrategiesBlockWriter writer;
    writer.addStrategy(entry);
    writer.addRestoreRow(0, root()->boardMask, newer);
    writer.addRestoreFlag(0, root()->boardMask, 150, 7);
    QByteArray block;
    writer.appendTo(block);
    QByteArray packed;
    ASSERT_TRUE(CompressBlock(block, packed));
    WriteFile(resultPath(), packed);

    // The result is announced with the packed length and then sent from the file.
    const EngineOutcome outcome = calculate({QStringLiteral("request"), ScriptMessage(ResultMessage, packed.size(), 0),
                                             QStringLiteral("file ") + resultPath()});
    ASSERT_TRUE(outcome.solved) << qPrintable(outcome.message);
    // restoreFlag stays 1, and the first restore value takes the 150 from the block.
    EXPECT_EQ(root()->restoreFlag, 1);
    EXPECT_EQ(root()->restoreValues[0], 150);
    // One key with one row: the two older rows are gone, not joined by the new one.
    ASSERT_EQ(root()->restores.size(), 1u);
    ASSERT_EQ(root()->restores.begin()->second.size(), 1u);
    EXPECT_EQ(root()->restores.begin()->second.front().firstValue, 2);
}
