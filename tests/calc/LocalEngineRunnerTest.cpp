#include "calc/LocalEngineRunner.h"

#include "calc/CalculateThread.h"
#include "calc/EngineProcess.h"
#include "calc/WorkerDialog.h"
#include "model/ByteStream.h"
#include "model/HandTables.h"
#include "model/StrategiesBlockWriter.h"
#include "model/TreeBuffer.h"
#include "model/Zlib.h"
#include "support/ProcessEventsUntil.h"
#include "support/RecordingCalculationHost.h"
#include "support/ScriptedEngine.h"
#include "support/TemporaryWorkingFolder.h"
#include "support/TreeBufferSupport.h"

#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kFirstWaitMs = 1000;
constexpr qint64 kAvailableMB = 4321;
constexpr qint32 kRiverMode = 6;   // algorithm 1, accuracy 2
constexpr float kFiledFrequency = 0.25f;

// What the worker asked of its dialog, in the order the calls ran.
struct DialogCalls {
    QStringList labels;
    std::vector<int> values;
};

// A progress dialog stand-in that answers the worker's calls by name.
class RecordingDialog : public QDialog {
    Q_OBJECT

public:
    explicit RecordingDialog(DialogCalls& calls) : calls_(calls) {}

public slots:
    void setLabelText(const QString& text) { calls_.labels << text; }
    void setValue(int value) { calls_.values.push_back(value); }

private:
    DialogCalls& calls_;
};

QString Message(qint32 code, qint32 a, qint32 b)
{
    return QStringLiteral("message %1 %2 %3").arg(code).arg(a).arg(b);
}

StreamMessage MessageAt(const QByteArray& bytes, int offset)
{
    StreamMessage message;
    ByteReader in(bytes.constData() + offset, kStreamMessageSize);
    in.getI32(message.code);
    in.getI32(message.a);
    in.getI32(message.b);
    return message;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class LocalEngineRunnerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHandTables(); }

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        situation = DefaultSituationContext();
        applied = ApplySituation(situation, kRiver, UniformRanges(1.0f).values);
        setting.mode[kRiver] = kRiverMode;
        setting.loadNextStreet = 0;
        setting.linearModeDuring = 77;
        options.firstWaitMs = kFirstWaitMs;
        options.availableMemoryMB = [] { return kAvailableMB; };
        WriteFile(resultPath(), PackedResult());
    }

    GameNode* root() const { return applied.root; }
    QString resultPath() const { return folder.path() + QStringLiteral("/result.bin"); }

    // A strategies block for the root's first child (pre-order id 1) and one Nash level.
    QByteArray PackedResult() const
    {
        NodeInfo entry;
        entry.id = 1;
        entry.boardMask = root()->boardMask;
        entry.hasStrategy = 1;
        std::fill(std::begin(entry.strategy), std::end(entry.strategy), kFiledFrequency);
        StrategiesBlockWriter writer;
        writer.addStrategy(entry);
        writer.addNashLevel(10, 5, 0.5f, 1.5f);
        QByteArray block;
        writer.appendTo(block);
        QByteArray packed;
        EXPECT_TRUE(CompressBlock(block, packed));
        return packed;
    }

    QStringList deliverResult() const
    {
        return {Message(ResultMessage, PackedResult().size(), 0), QStringLiteral("file ") + resultPath()};
    }

    bool resultsFiled() const
    {
        return !root()->children.front()->strategies.empty() && !std::isnan(situation.nashTable[kRiver][0]);
    }

    // Runs one calculation of the root against the scripted engine playing `script`.
    struct Outcome {
        bool solved = false;
        QString message;
        DialogCalls dialog;
        bool dialogReleased = false;
        QByteArray engineInput;   // everything the engine read
        qint64 processBefore = 0;
        qint64 processAfter = 0;
        bool runningAfter = false;
    };
    Outcome calculate(const QStringList& script)
    {
        Outcome outcome;
        const QString scriptPath = folder.path() + QStringLiteral("/script.txt");
        const QString logPath = folder.path() + QStringLiteral("/input.log");
        WriteFile(scriptPath, script.join('\n').toUtf8() + '\n');
        QFile::remove(logPath);
        QProcess engine;
        ChooseEngineScript(engine, scriptPath, logPath);
        EXPECT_EQ(RunEngineProcess(engine, ScriptedEnginePath()), kEngineReady);
        outcome.processBefore = engine.processId();

        auto* dialog = new RecordingDialog(outcome.dialog);
        const QPointer<QDialog> alive(dialog);
        RecordingCalculationHost host;
        host.work = [&] {
            LocalEngineRunner runner(
                engine, [&engine] { RunEngineProcess(engine, ScriptedEnginePath()); }, options);
            const LocalEngineRunner::Window window{situation, setting, restoreRequested, stop, dialog};
            outcome.solved = runner.Run(window, root(), outcome.message);
        };
        WorkerDialog::Run(new CalculateThread(&host, &engine, CalculateThread::kLocalCalculate), *dialog);
        outcome.dialogReleased = ProcessEventsUntil([&] { return alive.isNull(); });
        outcome.processAfter = engine.processId();
        outcome.runningAfter = engine.state() == QProcess::Running;
        engine.close();
        outcome.engineInput = ReadFile(logPath);
        return outcome;
    }

    TemporaryWorkingFolder folder;
    SituationContext situation;
    AppliedSituation applied;
    CalculateSetting setting;
    CalculationExchange::Options options;
    bool restoreRequested = false;
    std::atomic<bool> stop{false};
};

TEST_F(LocalEngineRunnerTest, SendsTheStreetAndFilesTheResultWhileShowingProgress)
{
    const Outcome outcome = calculate(QStringList{
        QStringLiteral("request"),
        Message(TimeoutMessage, 5, 0),
        Message(77, 1, 2),   // a later solver's message: skipped, not answered
        Message(EpsilonMessage, WordOfFloat(0.75f), WordOfFloat(12.0f)),
        Message(ProgressMessage, 40, 0),
        QStringLiteral("answer"),
    } + deliverResult());

    EXPECT_TRUE(outcome.solved);
    EXPECT_EQ(outcome.message, QString());
    EXPECT_TRUE(resultsFiled());
    EXPECT_EQ(root()->children.front()->strategies.begin()->second.strategy[0], kFiledFrequency);
    EXPECT_FLOAT_EQ(situation.nashTable[kRiver][0], 1.0f);
    EXPECT_EQ(outcome.dialog.labels, (QStringList{"Sending...", "Calculate...", "Calculate 12 sec. epsilon 0.250",
                                                  "Download result"}));
    ASSERT_GE(outcome.dialog.values.size(), 3u);
    EXPECT_EQ(outcome.dialog.values[0], 40);
    EXPECT_EQ(outcome.dialog.values.back(), 100);
    EXPECT_TRUE(outcome.dialogReleased);
    EXPECT_EQ(outcome.processAfter, outcome.processBefore);

    // The request, field by field, then the one answer.
    SituationContext copy = situation;
    QByteArray tree;
    TreeBuffer(copy).GenTreeBufferWithHeader(root(), tree);
    ByteReader in(outcome.engineInput);
    quint32 tag = 0;
    quint8 header[4] = {};
    qint32 loadNextStreet = -1, linearModeDuring = -1, length = -1;
    in.getU32(tag);
    for (quint8& byte : header)
        in.getU8(byte);
    in.getI32(loadNextStreet);
    in.getI32(linearModeDuring);
    in.getI32(length);
    const char* packed = nullptr;
    in.getView(packed, length);
    ASSERT_TRUE(in.ok());
    EXPECT_EQ(tag, SessionTag);
    EXPECT_EQ(header[0], 1);
    EXPECT_EQ(header[1], 2);
    EXPECT_EQ(header[2], 0);
    EXPECT_EQ(header[3], kNothingLockedFlag);
    EXPECT_EQ(loadNextStreet, 0);
    EXPECT_EQ(linearModeDuring, 77);
    QByteArray inflated;
    ASSERT_TRUE(InflateBlock(packed, length, inflated));
    EXPECT_EQ(inflated, tree);
    ASSERT_EQ(in.remaining(), kStreamMessageSize);
    EXPECT_EQ(MessageAt(outcome.engineInput, int(in.pos())), ContinueAnswer);
}

TEST_F(LocalEngineRunnerTest, EveryFailureLeavesItsTextNoResultAndAnEngineInStep)
{
    struct FailureCase {
        const char* what;
        QStringList replies;
        QString message;
        bool restarted;
    };
    options.maxResultBytes = 100000;
    QByteArray notAStrategiesBlock;
    ASSERT_TRUE(CompressBlock(QByteArray(64, '\x7f'), notAStrategiesBlock));
    const QString notAStrategiesBlockPath = folder.path() + QStringLiteral("/garbage.bin");
    WriteFile(notAStrategiesBlockPath, notAStrategiesBlock);
    const QString memoryText = QStringLiteral("You have not enough RAM to calculate configured tree, need about "
                                              "3500mb free memory but now available only 4321mb");
    const FailureCase cases[] = {
        {"silence", {}, "Connection timeout error", true},
        {"a message cut short", {"bytes 5", "exit"}, "Connection timeout error", true},
        {"the memory refusal", {Message(ErrorMessage, 0, 7), "word 2500"}, memoryText, false},
        {"the memory refusal without its figure", {Message(ErrorMessage, 0, 7), "exit"}, "Connection timeout error",
         true},
        {"initialization", {Message(ErrorMessage, 0, 0)}, "Initialization error", false},
        {"busy", {Message(ErrorMessage, 0, 1)}, "The server is busy, please try again later", false},
        {"authorization", {Message(ErrorMessage, 0, 3)}, "Authorization error", false},
        {"situation not found", {Message(ErrorMessage, 0, 5)}, "Situation not found", false},
        {"a sub-code without text", {Message(ErrorMessage, 0, 2)}, "Unknow error", false},
        {"an empty result", {Message(ResultMessage, 0, 0)}, "Download error", true},
        {"a negative result length", {Message(ResultMessage, -12, 0)}, "Download error", true},
        {"a result over the cap", {Message(ResultMessage, 100001, 0)}, "Download error", true},
        {"a result cut short", {Message(ResultMessage, 100, 0), "bytes 10"}, "Download error", true},
        {"a result that is no zlib stream", {Message(ResultMessage, 24, 0), "bytes 24"}, "Download error", true},
        {"a zlib stream that is no strategies block",
         {Message(ResultMessage, notAStrategiesBlock.size(), 0), "file " + notAStrategiesBlockPath},
         "Download error",
         true},
        {"queued", {Message(QueuedMessage, 0, 0)},
         "The situation has been successfully sent to the server, expect the calculation", true},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = calculate(QStringList{QStringLiteral("request")} + c.replies);
        EXPECT_FALSE(outcome.solved);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_FALSE(resultsFiled());
        EXPECT_TRUE(outcome.dialogReleased);
        EXPECT_TRUE(outcome.runningAfter);
        EXPECT_EQ(outcome.processAfter != outcome.processBefore, c.restarted);
    }
}

TEST_F(LocalEngineRunnerTest, AResultTooLargeToInflateAsksForLessNextStreetData)
{
    options.maxStrategiesBytes = 1000;
    const Outcome outcome = calculate(QStringList{QStringLiteral("request")} + deliverResult());
    EXPECT_EQ(outcome.message,
              "Memory allocation error. Try to use calculation without flag 'Load strategies for next street'");
    EXPECT_FALSE(resultsFiled());
    EXPECT_NE(outcome.processAfter, outcome.processBefore);
}

TEST_F(LocalEngineRunnerTest, ProgressIsAnsweredWithAStopOncePressedOrOnceTheThresholdIsReached)
{
    struct AnswerCase {
        const char* what;
        bool stopPressed;
        float threshold;
        QStringList before;
        StreamMessage answer;
    };
    const QString epsilonQuarter = Message(EpsilonMessage, WordOfFloat(0.75f), WordOfFloat(3.0f));
    const AnswerCase cases[] = {
        {"nothing asks for a stop", false, 0.0f, {}, ContinueAnswer},
        {"Stop pressed before the first progress", true, 0.0f, {}, StopAnswer},
        {"a threshold above 10 before any epsilon", false, 10.5f, {}, StopAnswer},
        {"a threshold below the measured epsilon", false, 0.2f, {epsilonQuarter}, ContinueAnswer},
        {"a threshold above the measured epsilon", false, 0.3f, {epsilonQuarter}, StopAnswer},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (GameNode* child : root()->children)
            child->strategies.clear();
        stop = c.stopPressed;
        setting.thresholdEpsilon = c.threshold;
        const Outcome outcome = calculate(QStringList{QStringLiteral("request")} + c.before
                                          + QStringList{Message(ProgressMessage, 10, 0), QStringLiteral("answer")}
                                          + deliverResult());
        ASSERT_GE(outcome.engineInput.size(), kStreamMessageSize);
        EXPECT_EQ(MessageAt(outcome.engineInput, outcome.engineInput.size() - kStreamMessageSize), c.answer);
        // After a stop the engine delivers what it has, and that is filed.
        EXPECT_TRUE(outcome.solved);
        EXPECT_TRUE(resultsFiled());
    }
}

TEST_F(LocalEngineRunnerTest, CalculateRestoreSendsTheRestoreBlockOfTheNodesBoard)
{
    RestoreInfo row;
    row.firstValue = 31;
    row.secondValue = 32;
    std::fill(std::begin(row.row), std::end(row.row), 0.5f);
    struct RestoreCase {
        const char* what;
        bool requested;
        quint8 flag;
        bool entryForBoard;
        const char* request;
        int openingBytes;   // after the session tag, up to the settings integers
    };
    const RestoreCase cases[] = {
        {"restore with rows", true, 1, true, "restore-request", 16 + kRestoreRowSize},
        {"restore without rows for the board", true, 1, false, "bare-restore-request", 4},
        {"a node without restore data", true, 0, true, "request", 4},
        {"a plain calculation", false, 1, true, "request", 4},
    };
    for (const RestoreCase& c : cases) {
        SCOPED_TRACE(c.what);
        restoreRequested = c.requested;
        root()->restoreFlag = c.flag;
        root()->restoreValues[0] = 7;
        root()->restoreValues[1] = 8;
        root()->restores.clear();
        // A key that is not a subset of the node's board does not count.
        const BoardMask key = c.entryForBoard ? root()->boardMask : root()->boardMask | CardBit(MakeCard(3, 3));
        root()->restores[key] = {row};

        const Outcome outcome = calculate({QString::fromLatin1(c.request), Message(ErrorMessage, 0, 0)});
        EXPECT_EQ(outcome.message, "Initialization error");
        ByteReader in(outcome.engineInput);
        in.skip(4);
        qint32 first = 0;
        in.getI32(first);
        if (QLatin1String(c.request) == QLatin1String("request")) {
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

TEST(LocalStreamHeaderTest, CarriesModeCompressionOnTheFlopAndTheFlags)
{
    struct HeaderCase {
        const char* what;
        qint32 mode;
        int street;
        bool rounds;
        bool intermediate;
        bool nothingLocked;
        quint8 expected[4];
    };
    const HeaderCase cases[] = {
        {"flop with compression", 9, kFlop, false, false, false, {2, 1, 3, 0}},
        {"turn drops compression", 9, kTurn, false, false, false, {2, 1, 0, 0}},
        {"every flag", 2, kRiver, true, true, true, {0, 2, 0, 7}},
        {"a remote mode", -1, kRiver, false, true, false, {0, 0xFF, 0, 2}},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        CalculateSetting setting;
        setting.compressionLevel = 3;
        setting.calculateRounds = c.rounds;
        setting.intermediateResult = c.intermediate;
        const StreamHeader header = LocalStreamHeader(c.mode, c.street, setting, c.nothingLocked);
        EXPECT_EQ(header.algorithm, c.expected[0]);
        EXPECT_EQ(header.accuracy, c.expected[1]);
        EXPECT_EQ(header.compressionLevel, c.expected[2]);
        EXPECT_EQ(header.flags, c.expected[3]);
    }
}

#include "LocalEngineRunnerTest.moc"
