#include "preflop/PreflopWindow.h"

#include "engine/program/MorvaskProtocol.h"
#include "model/boards/FlopSubset.h"
#include "model/formats/ByteStream.h"
#include "model/formats/SituationFile.h"
#include "model/formats/StrategiesBlockWriter.h"
#include "model/formats/Zlib.h"
#include "model/preflop/PreflopStrategiesBlock.h"
#include "model/tree/StrategyEditing.h"
#include "preflop/PreflopWindowFixture.h"
#include "support/engines/SolverChecks.h"
#include "support/standins/ScriptedEngine.h"
#include "widgets/tables/TreeViewItems.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>

namespace {

constexpr float kSolvedFrequency = 0.25f;

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QString Message(qint32 code, qint32 a, qint32 b) { return QStringLiteral("message %1 %2 %3").arg(code).arg(a).arg(b); }

} // namespace

class PreflopWindowCalculateTest : public PreflopWindowTest {
protected:
    // Stacks of two big blinds: a small tree.
    PreflopWindow& applyShallow()
    {
        PreflopWindow& w = start();
        for (QDoubleSpinBox* spin : w.stackSpins)
            spin->setValue(20);
        w.applyButton->click();
        EXPECT_NE(w.root, nullptr);
        return w;
    }

    // The first action below the preflop root: pre-order id 1 of the request's tree.
    static GameNode* firstAction(const PreflopWindow& w)
    {
        return NodeOfItem(w.actionTree->topLevelItem(0))->children.front();
    }

    // Script lines that deliver a block solving the first action at kSolvedFrequency, or
    // `block` as it is.
    QStringList deliver(QByteArray block = QByteArray())
    {
        if (block.isEmpty()) {
            NodeInfo entry;
            entry.id = 1;
            entry.hasStrategy = 1;
            std::fill(std::begin(entry.baseStrategy), std::end(entry.baseStrategy), kSolvedFrequency);
            AppendPreflopStrategies({entry}, block);
        }
        QByteArray packed;
        EXPECT_TRUE(CompressBlock(block, packed));
        const QString path = folder.path() + QStringLiteral("/result.bin");
        WriteAll(path, packed);
        return {Message(ResultMessage, packed.size(), 0), QStringLiteral("file ") + path};
    }

    // Makes the window's engine the scripted one, playing `script`.
    void script(PreflopWindow& w, const QStringList& lines)
    {
        WriteAll(scriptPath(), lines.join('\n').toUtf8() + '\n');
        QFile::remove(logPath());
        QProcess chooser;
        ChooseEngineScript(chooser, scriptPath(), logPath());
        w.morvask = EngineProgram{ScriptedEnginePath(), chooser.processEnvironment()};
    }

    QString scriptPath() const { return folder.path() + QStringLiteral("/script.txt"); }
    QString logPath() const { return folder.path() + QStringLiteral("/input.log"); }
    bool engineStarted() const { return QFile::exists(logPath()); }
    // The answer the engine read last.
    QByteArray lastAnswer() const { return ReadAll(logPath()).right(kStreamMessageSize); }
    static QByteArray AnswerBytes(const StreamMessage& answer)
    {
        QByteArray bytes;
        ByteWriter out(bytes);
        PutStreamMessage(out, answer);
        return bytes;
    }
    // applyShallow with narrow ranges and one flop, solved quickly by the real engine.
    PreflopWindow& applySmallGame()
    {
        PreflopWindow& w = applyShallow();
        EXPECT_TRUE(QFileInfo(w.morvask.path).isExecutable()) << w.morvask.path.toStdString();
        const char* ranges[kPlayerCount] = {"AA,KK,AKs", "QQ,JJ,AQs", "TT,99,KQs"};
        for (int p = 0; p < kPlayerCount; ++p) {
            const std::vector<float> range = RangeOf(ranges[p]);
            FillTempStrategies(w.rangeNodes[p]);
            for (int hand = 0; hand < kComboCount; ++hand)
                SetPlayedHand(w.rangeNodes[p], hand, range[size_t(hand)]);
            StoreTempStrategies(w.rangeNodes[p]);
        }
        w.flopList = ParseFlops(QStringLiteral("AhKd7c"));
        w.accuracy = 0;
        return w;
    }
    bool solved(const PreflopWindow& w) const
    {
        const NodeInfo* record = PreflopRecord(firstAction(w));
        return record && record->strategy[0] == kSolvedFrequency;
    }
};

TEST_F(PreflopWindowCalculateTest, TheSendMenuOffersCalculateFirst)
{
    PreflopWindow& w = start();
    ASSERT_NE(w.sendButton->menu(), nullptr);
    const QList<QAction*> actions = w.sendButton->menu()->actions();
    ASSERT_FALSE(actions.isEmpty());
    EXPECT_EQ(actions.front()->text(), "Calculate");
}

TEST_F(PreflopWindowCalculateTest, WithoutATreeNoRunStarts)
{
    PreflopWindow& w = start();
    script(w, {QStringLiteral("preflop-request")});
    w.PushLocalCalculate();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Error");
    EXPECT_EQ(ui.messages[0].text, "Not found situation for calculate");
    EXPECT_FALSE(engineStarted());
}

TEST_F(PreflopWindowCalculateTest, FilesTheEnginesStrategiesIntoTheTree)
{
    PreflopWindow& w = applyShallow();
    w.mtype = 3;
    w.accuracy = 2;
    script(w, QStringList{QStringLiteral("preflop-request"), Message(ProgressMessage, 50, 0), QStringLiteral("answer")}
                  + deliver());
    ASSERT_FALSE(solved(w));
    w.PushLocalCalculate();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(solved(w));
    EXPECT_EQ(w.progressDialog, nullptr);
    EXPECT_TRUE(w.stopFlag);

    const QByteArray received = ReadAll(logPath());
    ByteReader in(received.constData(), received.size());
    MorvaskRequestHeader header;
    ASSERT_TRUE(GetMorvaskRequestHeader(in, header));
    EXPECT_EQ(header.compressionCode, 5);
    EXPECT_EQ(header.accuracy, 2);
    EXPECT_EQ(header.saveFlops, 0);
    EXPECT_EQ(lastAnswer(), AnswerBytes(ContinueAnswer));
}

// The root's record carries every player's Nash EV and distance: the labels show the three
// EVs and the root's tree item the mean of the three distances, as the engine's epsilon is.
// A block of an earlier file knows only the first two players' figures: Player3's EV stays
// empty and the mean is of the two it knows. Strategies the engine was stopped with before its
// first measurement come without a Nash block: no figure is shown, not a distance of 0.
TEST_F(PreflopWindowCalculateTest, TheRootShowsEveryPlayersNashFigures)
{
    enum class Block { Written, Earlier, Unmeasured };
    struct Case {
        const char* name;
        Block block;
        QStringList labels;
        QString root;
    };
    const Case cases[] = {
        {"as written", Block::Written, {"1.500", "-0.500", "-1.000"}, "Preflop - Nash Dist. 0.600"},
        {"an earlier block", Block::Earlier, {"1.500", "-0.500", ""}, "Preflop - Nash Dist. 0.450"},
        {"stopped before a measurement", Block::Unmeasured, {"", "", ""}, "Preflop"},
    };
    PreflopWindow& w = applyShallow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeInfo root;
        root.hasNashBlock = c.block != Block::Unmeasured;
        root.hasNashValue = root.hasNashBlock;
        const float values[kPlayerCount] = {1.5f, -0.5f, -1.0f};
        const float distances[kPlayerCount] = {0.3f, 0.6f, 0.9f};
        std::copy(std::begin(values), std::end(values), root.nodeValues);
        std::copy(std::begin(distances), std::end(distances), root.nashDistances);
        QByteArray block;
        if (c.block == Block::Earlier) {
            StrategiesBlockWriter writer(kTwoPlayerNashPreflopForm);
            writer.addResult(root);
            writer.appendTo(block);
        } else {
            AppendPreflopStrategies({root}, block);
        }
        script(w, QStringList{QStringLiteral("preflop-request")} + deliver(block));
        w.PushLocalCalculate();
        EXPECT_TRUE(ui.messages.empty());

        QTreeWidgetItem* top = w.actionTree->topLevelItem(0);
        EXPECT_EQ(top->text(0), c.root);
        w.ChooseTreeStrategy(top, 0);
        QStringList shown;
        for (QLabel* label : w.nashValueLabels)
            shown << label->text();
        EXPECT_EQ(shown, c.labels);
    }
}

// The outcomes the user is told of; a failed run keeps the strategies the tree had.
TEST_F(PreflopWindowCalculateTest, ShowsTheOutcomeAndKeepsTheTreeOnFailure)
{
    struct Case {
        const char* name;
        QStringList tail;
        QString title;
        QString text;
    };
    PreflopWindow& w = applyShallow();
    script(w, QStringList{QStringLiteral("preflop-request")} + deliver());
    w.PushLocalCalculate();
    ASSERT_TRUE(solved(w));

    QByteArray damaged;
    ByteWriter(damaged).putI32(-1);   // a typed block without its count
    const std::vector<Case> cases = {
        {"queued", {Message(QueuedMessage, 0, 0)}, "Success",
         "The situation has been successfully sent to the server, expect the calculation"},
        {"refused", {Message(ErrorMessage, 0, 0)}, "Error", "Initialization error"},
        {"a block that does not read", deliver(damaged), "Error", "Download error"},
        {"nothing to download", {Message(ResultMessage, 0, 0)}, "Error", "Download error"},
        {"an unknown message, then a refusal", {Message(9, 0, 0), Message(ErrorMessage, 0, 3)}, "Error",
         "Authorization error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        script(w, QStringList{QStringLiteral("preflop-request")} + c.tail);
        w.PushLocalCalculate();
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, c.title);
        EXPECT_EQ(ui.messages[0].text, c.text);
        EXPECT_TRUE(solved(w));
    }
}

TEST_F(PreflopWindowCalculateTest, SavingFlopsAsksForTheFolderFirst)
{
    struct Case {
        const char* name;
        QString typed;
        int answer;
        bool runs;
        QStringList messages;
    };
    const std::vector<Case> cases = {
        {"cancel", "flops", QDialog::Rejected, false, {}},
        {"named", "flops_1-b", QDialog::Accepted, true, {}},
        {"empty", "", QDialog::Accepted, true, {"Name is empty"}},
    };
    PreflopWindow& w = applyShallow();
    w.saveFlops = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        script(w, QStringList{QStringLiteral("preflop-request"), Message(ErrorMessage, 0, 1)});
        QString title;
        QSize size;
        bool spaceRefused = false;
        ui.dialogAnswers.push_back([&](QDialog* dialog) {
            title = dialog->windowTitle();
            size = dialog->size();
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("flopFolderEdit"));
            QString spaced = QStringLiteral("a b");
            int at = 0;
            spaceRefused = edit && edit->validator()->validate(spaced, at) == QValidator::Invalid;
            if (edit)
                edit->setText(c.typed);
            return c.answer;
        });
        w.PushLocalCalculate();
        EXPECT_EQ(title, "Situation folder");
        EXPECT_EQ(size, QSize(250, 80));
        EXPECT_TRUE(spaceRefused);
        EXPECT_EQ(engineStarted(), c.runs);
        QStringList texts;
        for (const auto& message : ui.messages)
            texts << message.text;
        EXPECT_EQ(texts, c.runs ? c.messages + QStringList{"The server is busy, please try again later"} : c.messages);
        if (c.runs) {
            // The reserved field is there, and zero whatever was typed.
            const QByteArray received = ReadAll(logPath());
            EXPECT_EQ(received.mid(kMorvaskFixedHeaderSize, kMorvaskReservedSize),
                      QByteArray(kMorvaskReservedSize, '\0'));
        }
    }
}

TEST_F(PreflopWindowCalculateTest, StopRetitlesTheDialogAndStopsTheEngine)
{
    PreflopWindow& w = applyShallow();
    // The stop comes while the engine pauses, which outlasts the 200 ms by more than a busy
    // machine's delays.
    script(w, {QStringLiteral("preflop-request"), QStringLiteral("sleep 2000"), Message(ProgressMessage, 10, 0),
               QStringLiteral("answer"), Message(QueuedMessage, 0, 0)});
    QString title;
    QTimer::singleShot(200, &w, [&] {
        ASSERT_NE(w.progressDialog, nullptr);
        w.StopCalculate();
        title = w.progressDialog->windowTitle();
    });
    w.PushLocalCalculate();
    EXPECT_EQ(title, "Stopped..");
    EXPECT_EQ(lastAnswer(), AnswerBytes(StopAnswer));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Success");
}

// Escape leaves the dialog be, but the window manager's close (Alt+F4) ends its loop while
// the engine still solves: the window waits for the worker, and only then files what it
// brought.
TEST_F(PreflopWindowCalculateTest, ADialogDismissedEarlyWaitsForTheWorker)
{
    PreflopWindow& w = applyShallow();
    // Dismissed while the engine pauses, as in the stop above.
    script(w, QStringList{QStringLiteral("preflop-request"), QStringLiteral("sleep 2000")} + deliver());
    bool dismissed = false;
    QTimer::singleShot(200, &w, [&] {
        ASSERT_NE(w.progressDialog, nullptr);
        QTest::keyClick(w.progressDialog, Qt::Key_Escape);
        const bool escapeIgnored = w.progressDialog->isVisible();
        w.progressDialog->close();
        dismissed = escapeIgnored && !w.progressDialog->isVisible();
    });
    w.PushLocalCalculate();
    EXPECT_TRUE(dismissed);
    EXPECT_TRUE(solved(w));
    EXPECT_TRUE(ui.messages.empty());
}

// While the engine writes the solved flops it renews the wait it asked for: renewals keep the
// run alive past the first wait however long the writing takes, while a silence as long ends
// it. Waits of two seconds, in the engine's tenths, and pauses and a silence that stay clear of
// them by more than a busy machine's delays.
TEST_F(PreflopWindowCalculateTest, RenewedWaitsOutlastTheFirstOne)
{
    const QString wait = Message(TimeoutMessage, 20, 0);
    const QString pause = QStringLiteral("sleep 800");
    const struct {
        const char* name;
        QStringList steps;
        bool delivered;
    } cases[] = {
        {"renewed", {wait, pause, wait, pause, wait, pause, wait}, true},
        {"silent", {wait, QStringLiteral("sleep 4000")}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PreflopWindow& w = applyShallow();
        ui.messages.clear();
        script(w, QStringList{QStringLiteral("preflop-request")} + c.steps + deliver());
        w.PushLocalCalculate();
        EXPECT_EQ(solved(w), c.delivered);
        if (c.delivered) {
            EXPECT_TRUE(ui.messages.empty());
        } else {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, "Connection timeout error");
        }
    }
}

// The preflop engine beside the program solves a small tree: one flop, two big blinds
// behind, three hand classes a player. The root shows its players' values, and every
// decision's actions share out each hand that reaches it.
TEST_F(PreflopWindowCalculateTest, ThePreflopEngineSolvesASmallTree)
{
    PreflopWindow& w = applySmallGame();
    QTreeWidgetItem* top = w.actionTree->topLevelItem(0);
    w.ChooseTreeStrategy(top, 0);
    ASSERT_TRUE(w.nashValueLabels[0]->text().isEmpty());

    w.PushLocalCalculate();
    for (const auto& message : ui.messages)
        ADD_FAILURE() << message.title.toStdString() << ": " << message.text.toStdString();
    for (QLabel* label : w.nashValueLabels)
        EXPECT_FALSE(label->text().isEmpty());
    std::function<void(GameNode*)> expectShared = [&](GameNode* node) {
        if (node->type == kDecision && node->street == kPreflop) {
            std::vector<double> sums(kComboCount, 0.0);
            for (GameNode* action : node->children) {
                const NodeInfo* record = PreflopRecord(action);
                ASSERT_NE(record, nullptr) << action->name.toStdString();
                for (int hand = 0; hand < kComboCount; ++hand)
                    sums[size_t(hand)] += record->strategy[hand];
            }
            // Hands that cannot reach the decision get no strategy.
            int reaching = 0;
            for (double sum : sums) {
                ASSERT_TRUE(std::abs(sum) < 1e-3 || std::abs(sum - 1.0) < 1e-3) << node->name.toStdString();
                reaching += sum > 0.5;
            }
            EXPECT_GT(reaching, 0) << node->name.toStdString();
        }
        for (GameNode* child : node->children)
            if (child->street == kPreflop)
                expectShared(child);
    };
    expectShared(NodeOfItem(top));
}

// With SaveFlops the engine runs in the named folder below the flop folder and saves every
// line's solved flops there, where "Merge Flops" finds them; a situation file of the main
// window beside them, though it holds the same tree, is passed over.
TEST_F(PreflopWindowCalculateTest, FlopsSavedByThePreflopEngineAreMerged)
{
    PreflopWindow& w = applySmallGame();
    w.saveFlops = 1;
    w.flopFolder = folder.path() + QStringLiteral("/PreflopFlops/");
    ui.dialogAnswers.push_back([](QDialog* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("flopFolderEdit"))->setText(QStringLiteral("run1"));
        return int(QDialog::Accepted);
    });
    w.PushLocalCalculate();
    for (const auto& message : ui.messages)
        ADD_FAILURE() << message.title.toStdString() << ": " << message.text.toStdString();
    ui.messages.clear();

    const QString top = w.flopFolder + QStringLiteral("run1");
    std::map<QString, int> savedPerFolder;
    for (QDirIterator it(top, {QStringLiteral("*.bin")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QFileInfo file(it.next());
        ++savedPerFolder[file.absolutePath()];
        // The main window's magic on the engine's own bytes; first in name order.
        QByteArray bytes = ReadAll(file.filePath());
        qToLittleEndian<quint32>(SituationFileMagic, bytes.data());
        WriteAll(file.absolutePath() + QStringLiteral("/0foreign.bin"), bytes);
    }
    ASSERT_FALSE(savedPerFolder.empty());
    ui.fileAnswers.push_back(top);
    w.PushMergeFlops();

    int flops = 0;
    int branches = 0;
    std::function<void(GameNode*)> count = [&](GameNode* node) {
        if (node->flopFiles) {
            ++branches;
            const QString lineFolder = QFileInfo(node->flopFiles->begin()->second).absolutePath();
            EXPECT_EQ(int(node->flopFiles->size()), savedPerFolder[lineFolder]) << lineFolder.toStdString();
            for (const auto& [flop, path] : *node->flopFiles) {
                EXPECT_FALSE(path.endsWith(QStringLiteral("0foreign.bin")));
                flops += 1;
            }
        }
        for (GameNode* child : node->children)
            if (child->street == kPreflop)
                count(child);
    };
    count(NodeOfItem(w.actionTree->topLevelItem(0)));
    EXPECT_GE(branches, 2);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              QStringLiteral("%1 situation(s) in %2 branch(es) were merged").arg(flops).arg(branches));
}
