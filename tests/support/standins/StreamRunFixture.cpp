/*
 * Helpers and a fixture for streamed-calculation tests. The fixture builds a street situation with
 * uniform ranges and writes a compressed strategies block for the root's first child to result.bin
 * in a temporary folder. It can also run one calculation on a CalculateThread while a recording
 * dialog stands in for the progress dialog. root(), resultPath(), PackedResult() and
 * StreetTreeBuffer() all read what the last Apply call left, and SetUp applies the river first.
 * The free functions decode what a scripted solver received: MessageAt reads one fixed-size
 * message, and ReadReceivedRequest walks tag, header, settings and a length-prefixed compressed
 * tree.
 */
#include "support/standins/StreamRunFixture.h"

#include "calc/CalculateThread.h"
#include "calc/WorkerDialog.h"
#include "model/cards/HandTables.h"
#include "model/formats/ByteStream.h"
#include "model/formats/StrategiesBlockWriter.h"
#include "model/formats/TreeBuffer.h"
#include "model/formats/Zlib.h"
#include "support/environment/ProcessEventsUntil.h"
#include "support/standins/RecordingCalculationHost.h"

#include <QFile>
#include <QPointer>
#include <QProcess>

#include <cmath>

// The three numbers follow the word in decimal, so (3, 10, 0) gives "message 3 10 0".
QString ScriptMessage(qint32 code, qint32 a, qint32 b)
{
    return QStringLiteral("message %1 %2 %3").arg(code).arg(a).arg(b);
}

StreamMessage MessageAt(const QByteArray& bytes, int offset)
{
    StreamMessage message;
    // The reader is bounded to one message starting at offset, and the fields are read in the
    // order code, a, b.
    ByteReader in(bytes.constData() + offset, kStreamMessageSize);
    in.getI32(message.code);
    in.getI32(message.a);
    in.getI32(message.b);
    return message;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // ASSERT_TRUE returns only from this helper, so the caller goes on after a failed open, with
    // the failure recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, so content comparisons fail instead of
    // crashing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool ReadReceivedRequest(const QByteArray& bytes, int settingsCount, ReceivedRequest& request)
{
    ByteReader in(bytes);
    in.getU32(request.tag);
    for (quint8& byte : request.header)
        in.getU8(byte);
    request.settings.assign(size_t(settingsCount), 0);
    for (qint32& value : request.settings)
        in.getI32(value);
    // Starting at -1 means a failed length read leaves a negative value, and the request is
    // rejected.
    qint32 length = -1;
    in.getI32(length);
    const char* packed = nullptr;
    // in.ok() covers every earlier read; getView fails when fewer than length bytes remain.
    if (!in.ok() || length < 0 || !in.getView(packed, length))
        return false;
    // The end position is taken after the packed tree and before inflating, so it points into the
    // bytes the solver read.
    request.end = in.pos();
    return InflateBlock(packed, length, request.tree);
}

// Hand tables are built once for the whole suite, before any test applies a situation.
void StreamRunFixture::SetUpTestSuite() { InitHandTables(); }

void StreamRunFixture::SetUp()
{
    ASSERT_TRUE(folder.isValid());
    // Apply writes the result file into the folder, so the folder must be valid first.
    Apply(kRiver);
    setting.loadNextStreet = 0;
    setting.linearModeDuring = 77;
    options.firstWaitMs = kFirstWaitMs;
    // A fixed memory figure keeps memory-dependent decisions independent of the machine running
    // the tests.
    options.availableMemoryMB = [] { return kAvailableMB; };
}

void StreamRunFixture::Apply(int street)
{
    // The situation is reset to defaults on each call, so nothing from an earlier Apply carries
    // over.
    situation = DefaultSituationContext();
    applied = ApplySituation(situation, street, UniformRanges(1.0f).values);
    WriteFile(resultPath(), PackedResult());
}

QByteArray StreamRunFixture::PackedResult() const
{
    NodeInfo entry;
    entry.id = 1;
    entry.boardMask = root()->boardMask;
    entry.hasStrategy = 1;
    // Every frequency is kFiledFrequency, so a test can recognise values that came from this
    // block.
    std::fill(std::begin(entry.strategy), std::end(entry.strategy), kFiledFrequency);
    StrategiesBlockWriter writer;
    writer.addStrategy(entry);
    writer.addNashLevel(10, root()->street + 3, 0.5f, 1.5f);
    QByteArray block;
    writer.appendTo(block);
    QByteArray packed;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(CompressBlock(block, packed));
    return packed;
}

QStringList StreamRunFixture::deliverResult() const
{
    // The first number is the packed block's byte size and the second is 0. PackedResult is
    // rebuilt here, so the size matches the file only while the situation is unchanged since
    // Apply.
    return {ScriptMessage(ResultMessage, PackedResult().size(), 0), QStringLiteral("file ") + resultPath()};
}

bool StreamRunFixture::resultsFiled() const
{
    // Both must hold: the first child got strategies, and the Nash table entry for the root's
    // street is not NaN.
    return !root()->children.front()->strategies.empty() && !std::isnan(situation.nashTable[root()->street][0]);
}

QByteArray StreamRunFixture::StreetTreeBuffer() const
{
    // The generator works on a copy, so whatever it changes in its context stays out of the
    // fixture's situation.
    SituationContext copy = situation;
    QByteArray tree;
    TreeBuffer(copy).GenTreeBufferWithHeader(root(), tree);
    return tree;
}

StreamRunFixture::Outcome StreamRunFixture::RunOnWorker(QProcess& engine, const Runner& runner)
{
    Outcome outcome;
    // The dialog is heap-allocated and not deleted here; the QPointer becomes null once the
    // QDialog is destroyed, which is what dialogReleased reports.
    auto* dialog = new RecordingDialog(outcome.dialog);
    const QPointer<QDialog> alive(dialog);
    RecordingCalculationHost host;
    // The lambda captures by reference and writes into outcome when the host runs the work during
    // WorkerDialog::Run.
    host.work = [&] {
        const StreamCalculation::Window window{situation, setting, restoreRequested, stop, dialog};
        outcome.solved = runner(window, outcome.message);
    };
    WorkerDialog::Run(new CalculateThread(&host, &engine, CalculateThread::kLocalCalculate), *dialog);
    // This is true only if the dialog is destroyed before ProcessEventsUntil gives up.
    outcome.dialogReleased = ProcessEventsUntil([&] { return alive.isNull(); });
    return outcome;
}
