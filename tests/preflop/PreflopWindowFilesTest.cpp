#include "preflop/PreflopWindow.h"

#include "preflop/PreflopWindowFixture.h"
#include "widgets/tables/TreeViewItems.h"

#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>

#include <algorithm>
#include <iterator>

namespace {

// Every item of the view with its depth, in view order: the shape of the shown tree.
QStringList ViewTexts(const QTreeWidget* tree)
{
    QStringList texts;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it) {
        int depth = 0;
        for (const QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent())
            ++depth;
        texts << QString(depth, QLatin1Char(' ')) + (*it)->text(0);
    }
    return texts;
}

// Everything of the set-up block that a read situation fills.
QStringList SetupTexts(const PreflopWindow& w)
{
    QStringList texts;
    for (const QDoubleSpinBox* spin : {w.anteSpin, w.smallBlindSpin, w.bigBlindSpin})
        texts << spin->text();
    for (int p = 0; p < kPlayerCount; ++p)
        texts << w.stackSpins[p]->text() << w.betSizingButtons[p]->text() << w.rangeButtons[p]->text();
    texts << w.applyButton->text();
    return texts;
}

// Player1 plays half the combos: a range share that only the file can bring back.
void HalveFirstRange(PreflopWindow& w)
{
    NodeInfo& range = w.rangeNodes[0]->strategies.at(0);
    for (int combo = 0; combo < kComboCount; combo += 2)
        range.strategy[combo] = 0.0f;
    float weights[kPlayerCount][kComboCount];
    std::fill(&weights[0][0], &weights[0][0] + kPlayerCount * kComboCount, 1.0f);
    w.UpdateTree(w.root, weights);
}

} // namespace

class PreflopWindowFilesTest : public PreflopWindowTest {
protected:
    // Ante 1, blinds 2/4, stacks 60/80/100, nine flops, Player1 on half his hands.
    PreflopWindow& applySmallSituation()
    {
        PreflopWindow& w = start();
        w.anteSpin->setValue(1);
        w.smallBlindSpin->setValue(2);
        w.bigBlindSpin->setValue(4);
        for (int p = 0; p < kPlayerCount; ++p)
            w.stackSpins[p]->setValue(60 + 20 * p);
        w.applyButton->click();
        EXPECT_NE(w.root, nullptr);
        w.flopList.resize(9);
        HalveFirstRange(w);
        return w;
    }

    QString save(PreflopWindow& w, const QString& answer)
    {
        ui.fileAnswers.push_back(answer);
        w.PushSave();
        return answer;
    }
};

// Save, then open in a fresh window: the same tree, forced bets, stacks, plans, ranges and
// flops; both dialogs start in the folder they last used and remember the new one.
TEST_F(PreflopWindowFilesTest, SavedSituationOpensInAFreshWindow)
{
    PreflopWindow& first = applySmallSituation();
    const QStringList tree = ViewTexts(first.actionTree);
    const QStringList setup = SetupTexts(first);
    ASSERT_EQ(setup.at(5), "50.00%");
    QDir().mkdir("saved");
    save(first, folder.path() + "/saved/small");   // the suffix comes with the save
    ASSERT_TRUE(ui.messages.empty()) << ui.messages.front().text.toStdString();
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].caption, "Save Situation");
    EXPECT_EQ(ui.fileRequests[0].filter, "*.bin");
    const QString file = folder.path() + "/saved/small.bin";
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(GetSettingString("Preflop->LastSaveDir"), folder.path() + "/saved");

    PreflopWindow& second = start();
    EXPECT_EQ(second.lastSaveDir, folder.path() + "/saved");
    ui.fileAnswers.push_back(file);
    second.PushOpen();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.fileRequests.back().caption, "Open Situation");
    EXPECT_EQ(GetSettingString("Preflop->LastOpenDir"), folder.path() + "/saved");
    ASSERT_NE(second.root, nullptr);
    EXPECT_EQ(ViewTexts(second.actionTree), tree);
    EXPECT_EQ(SetupTexts(second), setup);
    EXPECT_EQ(second.ante, 1.0f);
    EXPECT_EQ(second.bigBlind, 4.0f);
    EXPECT_EQ(second.playerStacks[2], 100.0f);
    EXPECT_EQ(second.oopPlayer, 1);
    EXPECT_EQ(second.flopList.size(), 9u);
    EXPECT_EQ(second.flopsButton->text(), "9 flops");
    EXPECT_EQ(NodeOfItem(second.actionTree->topLevelItem(0))->parent, second.rangeNodes[2]);
}

// A file that cannot be read leaves the applied situation whole, even when the file's own
// forced bets and stacks could have been read before its damage; the message says why.
TEST_F(PreflopWindowFilesTest, FailedOpenLeavesTheWindowAsItWas)
{
    PreflopWindow& w = applySmallSituation();
    const QString good = save(w, folder.path() + "/good.bin");
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();

    // The window now holds another situation: 200 big, no ante, blinds 5/10.
    w.applyButton->click();
    w.anteSpin->setValue(0);
    w.smallBlindSpin->setValue(5);
    w.bigBlindSpin->setValue(10);
    for (QDoubleSpinBox* spin : w.stackSpins)
        spin->setValue(200);
    w.applyButton->click();
    const GameNode* root = w.root;
    const QStringList tree = ViewTexts(w.actionTree);
    const QStringList setup = SetupTexts(w);

    QByteArray flipped = bytes;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x5a);
    QByteArray oversized = bytes;
    oversized[20] = char(0x7f);   // the tree block's length far past the end
    const struct {
        const char* name;
        QByteArray contents;
        QString message;
    } cases[] = {
        {"cut.bin", bytes.left(bytes.size() - 7), "The situation file %1 is damaged"},
        {"flipped.bin", flipped, "The situation file %1 is damaged"},
        {"oversized.bin", oversized, "The situation file %1 is damaged"},
        {"other.bin", QByteArray("not a preflop situation"), "This file is not situation"},
        {"missing.bin", QByteArray(), "Cannot open %1"},
    };
    for (const auto& c : cases) {
        const QString path = folder.path() + "/" + c.name;
        if (!c.contents.isEmpty()) {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.contents);
        }
        ui.messages.clear();
        EXPECT_FALSE(w.OpenResultFile(path)) << c.name;
        EXPECT_EQ(w.root, root) << c.name;
        EXPECT_EQ(ViewTexts(w.actionTree), tree) << c.name;
        EXPECT_EQ(SetupTexts(w), setup) << c.name;
        EXPECT_EQ(w.ante, 0.0f) << c.name;
        EXPECT_EQ(w.playerStacks[0], 200.0f) << c.name;
        ASSERT_EQ(ui.messages.size(), 1u) << c.name;
        EXPECT_EQ(ui.messages[0].title, "Error");
        const QString expected = c.message.contains("%1") ? c.message.arg(QDir::toNativeSeparators(path)) : c.message;
        EXPECT_EQ(ui.messages[0].text, expected) << c.name;
    }

    // The good file still opens over the applied situation and replaces it.
    EXPECT_TRUE(w.OpenResultFile(good));
    EXPECT_EQ(w.ante, 1.0f);
    EXPECT_EQ(w.rangeButtons[0]->text(), "50.00%");
}

// Save refuses without a situation and says so when the file cannot be written; neither
// changes the remembered folder.
TEST_F(PreflopWindowFilesTest, SaveSaysWhyItDidNotSave)
{
    PreflopWindow& w = start();
    w.PushSave();
    EXPECT_TRUE(ui.fileRequests.empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Error");
    EXPECT_EQ(ui.messages[0].text, "Not found situation for save");

    w.applyButton->click();
    ui.messages.clear();
    const QString path = folder.path() + "/no such folder/x.bin";
    save(w, path);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Error");
    EXPECT_TRUE(ui.messages[0].text.startsWith("Cannot write " + QDir::toNativeSeparators(path)))
        << ui.messages[0].text.toStdString();
    EXPECT_TRUE(w.lastSaveDir.isEmpty());
    EXPECT_TRUE(GetSettingString("Preflop->LastSaveDir").isEmpty());

    // A cancelled dialog saves nothing and says nothing.
    ui.messages.clear();
    save(w, QString());
    EXPECT_TRUE(ui.messages.empty());
}

// A situation file dropped on the window opens; the first of several is the one, and a
// file that is not on this machine is left alone.
TEST_F(PreflopWindowFilesTest, DroppedFileOpens)
{
    PreflopWindow& saved = applySmallSituation();
    const QString file = save(saved, folder.path() + "/dropped.bin");
    const QStringList tree = ViewTexts(saved.actionTree);

    PreflopWindow& w = start();
    auto drop = [&w](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        // The window takes every drag; what it does with the drop is its own choice.
        QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &drop);
    };
    drop({QUrl("http://example.invalid/dropped.bin")});
    EXPECT_EQ(w.root, nullptr);
    EXPECT_TRUE(ui.messages.empty());

    drop({QUrl::fromLocalFile(file), QUrl::fromLocalFile(folder.path() + "/missing.bin")});
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_NE(w.root, nullptr);
    EXPECT_EQ(ViewTexts(w.actionTree), tree);
}
