#include "preflop/PreflopWindow.h"

#include "analysis/StrategyWindow.h"
#include "boards/BoardWeightWindow.h"
#include "model/formats/ByteStream.h"
#include "model/formats/RangeFile.h"
#include "preflop/PreflopWindowFixture.h"
#include "widgets/sizing/EditTreeWindow.h"

#include <QAction>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <vector>

namespace {

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray SizingFileBytes(const BetSizing& plan, quint32 magic = kBetSizingFileMagic)
{
    QByteArray bytes;
    ByteWriter out(bytes);
    out.putU32(magic);
    bytes += GetBufferFromBetSizing(plan);
    return bytes;
}

QStringList EntryTexts(const QMenu* menu)
{
    QStringList texts;
    if (menu)
        for (const QAction* action : menu->actions())
            texts << action->text();
    return texts;
}

QAction* Entry(const QMenu* menu, const QString& prefix)
{
    for (QAction* action : menu->actions())
        if (action->text().startsWith(prefix))
            return action;
    ADD_FAILURE() << "no entry " << prefix.toStdString();
    return nullptr;
}

} // namespace

// The plan menus list whole sizing files only; an entry sets its button's plan.
TEST_F(PreflopWindowTest, PlanMenusListSizingFilesAndChooseTheButtonsPlan)
{
    ASSERT_TRUE(QDir().mkpath("BetSizings"));
    BetSizing deep = BetSizing::Default(1);
    deep.maxBets = 2;
    const QByteArray whole = SizingFileBytes(deep);
    ASSERT_TRUE(WriteBytes("BetSizings/deep.bin", whole));
    ASSERT_TRUE(WriteBytes("BetSizings/short.bin", whole.left(210)));
    ASSERT_TRUE(WriteBytes("BetSizings/long.bin", whole + '\0'));
    ASSERT_TRUE(WriteBytes("BetSizings/other.bin", SizingFileBytes(deep, 0x12345678u)));
    PreflopWindow& w = start();

    for (QToolButton* button : w.betSizingButtons)
        EXPECT_EQ(EntryTexts(button->menu()), QStringList({"deep"}));
    Entry(w.betSizingButtons[1]->menu(), "deep")->trigger();
    EXPECT_EQ(w.betSizings[1].maxBets, 2);
    EXPECT_EQ(w.betSizingButtons[1]->text(), "deep");
    EXPECT_EQ(w.betSizings[0].maxBets, 4);

    // Pressing Player3's button edits Player3's plan; every button then lists the files again.
    QString shown;
    ui.dialogAnswers.push_back([&shown](QDialog* dialog) {
        auto* editor = qobject_cast<EditTreeWindow*>(dialog);
        auto* name = editor->findChild<QLineEdit*>("name");
        shown = name->text();
        name->setText("edited");
        editor->PushApplyButton();
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(WriteBytes("BetSizings/added.bin", whole));
    w.betSizingButtons[2]->click();
    EXPECT_EQ(shown, "Player3");
    EXPECT_EQ(w.betSizings[2].name, "edited");
    EXPECT_EQ(w.betSizingButtons[2]->text(), "edited");
    for (QToolButton* button : w.betSizingButtons)
        EXPECT_EQ(EntryTexts(button->menu()), QStringList({"added", "deep"}));
}

// After Apply the range buttons list the range files with their share; an entry becomes the
// player's starting range, what he does not play going to his "Fold" node.
TEST_F(PreflopWindowTest, RangeEntriesReplaceAStartingRange)
{
    ASSERT_TRUE(QDir().mkpath("Ranges/Tight"));
    std::vector<float> weights(kComboCount, 0.0f);
    for (int hand = 0; hand < kComboCount; hand += 8)
        weights[size_t(hand)] = 1.0f;   // 166 hands, and half of one more below
    weights[1] = 0.5f;
    ASSERT_TRUE(WriteRangeFile("Ranges/Tight/open.bin", weights.data()));
    PreflopWindow& w = start();
    EXPECT_EQ(w.rangeButtons[0]->menu(), nullptr) << "no menu before Apply";
    w.PushRange();
    EXPECT_TRUE(ui.dialogAnswers.empty() && ui.messages.empty());

    w.applyButton->click();
    QMenu* menu = w.rangeButtons[1]->menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(EntryTexts(menu), QStringList({"Tight"}));
    QMenu* folder = menu->actions().at(0)->menu();
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(EntryTexts(folder), QStringList({"open (12.56%)"}));

    Entry(folder, "open")->trigger();
    const GameNode* play = w.rangeNodes[1];
    const GameNode* fold = play->parent->children.at(1);
    EXPECT_EQ(play->strategies.at(0).strategy[0], 1.0f);
    EXPECT_EQ(play->strategies.at(0).strategy[1], 0.5f);
    EXPECT_EQ(play->strategies.at(0).strategy[2], 0.0f);
    EXPECT_EQ(fold->strategies.at(0).strategy[1], 0.5f);
    EXPECT_EQ(fold->strategies.at(0).strategy[2], 1.0f);
    EXPECT_EQ(w.rangeButtons[1]->text(), "12.56%");
    EXPECT_EQ(w.rangeButtons[0]->text(), "100.00%");

    // The range button opens the range editor on its player's node.
    GameNode* edited = nullptr;
    ui.dialogAnswers.push_back([&edited](QDialog* dialog) {
        auto* editor = qobject_cast<StrategyWindow*>(dialog);
        edited = editor ? editor->currentNode() : nullptr;
        return int(QDialog::Rejected);
    });
    w.rangeButtons[2]->click();
    EXPECT_EQ(edited, w.rangeNodes[2]);
}

// The flop list comes from a subset file or from the board weights dialog.
TEST_F(PreflopWindowTest, FlopListComesFromSubsetFilesAndTheWeightsDialog)
{
    ASSERT_TRUE(QDir().mkpath("FlopSubset"));
    ASSERT_TRUE(WriteBytes("FlopSubset/three.txt", "AhKd7c\n2h2d5s:2\nQsJsTs\n"));
    PreflopWindow& w = start();
    w.applyButton->click();

    QAction* entry = Entry(w.flopsButton->menu(), "three");
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    EXPECT_EQ(w.flopList.size(), 3u);
    EXPECT_EQ(w.flopsButton->text(), "3 flops");

    // A cancelled dialog leaves the list; an applied one gives its own.
    w.flopsButton->click();
    EXPECT_EQ(w.flopList.size(), 3u);
    ui.dialogAnswers.push_back([](QDialog* dialog) {
        auto* weights = qobject_cast<BoardWeightWindow*>(dialog);
        EXPECT_EQ(weights->resultFlops().size(), 3u) << "the dialog opens on the list";
        weights->PushGenerateAllButton();
        weights->PushApplyButton();
        return int(QDialog::Accepted);
    });
    w.flopsButton->click();
    EXPECT_EQ(w.flopsButton->text(), "1755 flops");

    // A file emptied since the menu was built gives an empty list.
    ASSERT_TRUE(WriteBytes("FlopSubset/three.txt", ""));
    entry->trigger();
    EXPECT_EQ(w.flopsButton->text(), "0 flops");
}
