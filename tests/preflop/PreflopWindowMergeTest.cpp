#include "preflop/PreflopWindow.h"

#include "model/formats/SituationFile.h"
#include "model/formats/TreeBuffer.h"
#include "model/formats/Zlib.h"
#include "model/preflop/PreflopFlopTree.h"
#include "model/preflop/PreflopTreeBuffer.h"
#include "model/preflop/PreflopTreeGenerator.h"
#include "preflop/PreflopWindowFixture.h"
#include "widgets/tables/TreeViewItems.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtEndian>

#include <algorithm>
#include <iterator>

namespace {

// The lines of the view that close the preflop; `folded` picks those with or without a fold.
std::vector<GameNode*> ClosingLines(const PreflopWindow& w)
{
    std::vector<GameNode*> lines;
    for (QTreeWidgetItemIterator it(w.actionTree); *it; ++it) {
        GameNode* node = NodeOfItem(*it);
        if (node->type == kEndOfStreet && node->children.size() == 1)
            lines.push_back(node);
    }
    return lines;
}

bool AnyFolded(const GameNode* node) { return std::any_of(std::begin(node->folded), std::end(node->folded), [](int f) { return f; }); }

// How the preflop engine saves a line's solved flop: the line's flop tree as its flop-tree
// files carry it, the flop's cards in the header, in the first block of a file of the
// second magic; what follows that block is not read and not written here.
void WriteSolvedFlop(const PreflopWindow& w, GameNode* closing, const QString& path, const int (&cards)[3],
                     quint32 magic = SituationDescriptionMagic)
{
    PreflopSituationContext context;
    std::copy(std::begin(w.betSizings), std::end(w.betSizings), context.betSizings);
    std::copy(std::begin(w.playerStacks), std::end(w.playerStacks), context.playerStacks);
    context.ante = w.ante;
    context.smallBlind = w.smallBlind;
    context.bigBlind = w.bigBlind;
    context.flopList = w.flopList;
    context.startPot = w.startPot;
    QByteArray tree = FlopTreeBuffer(context, closing);
    for (int k = 0; k < 3; ++k)
        qToLittleEndian<qint32>(cards[k], tree.data() + kTreeBufferBoardCardsOffset + 4 * k);

    QByteArray packed;
    ASSERT_TRUE(CompressBlock(tree, packed));
    QByteArray file(8, '\0');
    qToLittleEndian<quint32>(magic, file.data());
    qToLittleEndian<qint32>(qint32(packed.size()), file.data() + 4);
    file += packed;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file);
}

BoardMask Flop(const int (&cards)[3]) { return CardBit(cards[0]) | CardBit(cards[1]) | CardBit(cards[2]); }

// A line as the names of its preflop actions, the same in every window that holds it.
QStringList NamePath(const GameNode* closing)
{
    QStringList names;
    for (const GameNode* node = closing; node && node->treeItem; node = node->parent)
        names.prepend(node->name);
    return names;
}

GameNode* LineNamed(const PreflopWindow& w, const QStringList& names)
{
    for (GameNode* line : ClosingLines(w))
        if (NamePath(line) == names)
            return line;
    return nullptr;
}

} // namespace

class PreflopWindowMergeTest : public PreflopWindowTest {
protected:
    // Stacks of two big blinds: a handful of lines, some of them all in before the flop.
    PreflopWindow& applyShallow()
    {
        PreflopWindow& w = start();
        for (QDoubleSpinBox* spin : w.stackSpins)
            spin->setValue(20);
        w.applyButton->click();
        EXPECT_NE(w.root, nullptr);
        return w;
    }

    // The folder a line's files lie in below `top`: one folder per node from the range
    // chain's last "Play" node down.
    static QString LineFolder(const QString& top, const GameNode* closing)
    {
        QStringList names;
        for (const GameNode* node = closing; node && node->treeItem; node = node->parent)
            names.prepend(node->name);
        const GameNode* preflop = NodeOfItem(closing->treeItem);
        while (preflop->parent && preflop->parent->treeItem)
            preflop = preflop->parent;
        names.prepend(preflop->parent->name);
        return top + "/" + names.join("/");
    }

    QString merge(PreflopWindow& w, const QString& top)
    {
        ui.messages.clear();
        ui.fileAnswers.push_back(top);
        w.PushMergeFlops();
        EXPECT_EQ(ui.messages.size(), 1u);
        return ui.messages.empty() ? QString() : ui.messages.back().title + ": " + ui.messages.back().text;
    }
};

// A line's folder with its flop tree on two flops (one flop twice), a restore file, another
// line's tree, its own tree in a main-window situation file and a stray file: the line gets
// its two flops and the restore file, nothing else; the other line's folder stays without files, and so does a line all in preflop.
TEST_F(PreflopWindowMergeTest, EachLineGetsTheFilesOfItsOwnFlopTree)
{
    PreflopWindow& w = applyShallow();
    const std::vector<GameNode*> lines = ClosingLines(w);
    const auto played = std::find_if(lines.begin(), lines.end(), [&w](const GameNode* n) {
        return !AnyFolded(n) && n->Bets[0] < w.playerStacks[0];
    });
    const auto foldedLine = std::find_if(lines.begin(), lines.end(), [&w](const GameNode* n) {
        return AnyFolded(n) && n->Bets[0] < w.playerStacks[0];
    });
    const auto allIn = std::find_if(lines.begin(), lines.end(), [&w](const GameNode* n) {
        return !AnyFolded(n) && n->Bets[0] >= w.playerStacks[0];
    });
    ASSERT_TRUE(played != lines.end() && foldedLine != lines.end() && allIn != lines.end());
    GameNode* a = *played;
    GameNode* b = *foldedLine;

    const QString top = folder.path() + "/solved";
    const QString aFolder = LineFolder(top, a);
    const int f1[3] = {0, 5, 10};
    const int f2[3] = {51, 30, 12};
    const int f3[3] = {1, 2, 3};
    WriteSolvedFlop(w, a, aFolder + "/a.bin", f1);
    WriteSolvedFlop(w, a, aFolder + "/B.bin", f2);   // name order ignores case
    WriteSolvedFlop(w, a, aFolder + "/c.bin", f1);   // the same flop again: the first file keeps it
    WriteSolvedFlop(w, b, aFolder + "/d.bin", f3);   // another line's tree
    // The line's own tree, but saved as a situation of the main window: not the engine's.
    WriteSolvedFlop(w, a, aFolder + "/f.bin", f3, SituationFileMagic);
    for (const char* name : {"restore.bin", "e.bin"}) {
        QFile stray(aFolder + "/" + name);
        ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
        stray.write("not a solved flop");
    }
    QDir().mkpath(LineFolder(top, b));
    // Nothing is left to play after everybody is all in: such a line takes no files.
    WriteSolvedFlop(w, *allIn, LineFolder(top, *allIn) + "/a.bin", f1);

    EXPECT_EQ(merge(w, top), "Success: 2 situation(s) in 1 branch(es) were merged");
    EXPECT_EQ(ui.fileRequests.back().caption, "Choose situations directory");
    ASSERT_NE(a->flopFiles, nullptr);
    const std::map<BoardMask, QString> expected = {
        {Flop(f1), aFolder + "/a.bin"}, {Flop(f2), aFolder + "/B.bin"}, {-1, aFolder + "/restore.bin"}};
    EXPECT_EQ(*a->flopFiles, expected);
    EXPECT_EQ(b->flopFiles, nullptr);
    EXPECT_EQ((*allIn)->flopFiles, nullptr);
    EXPECT_EQ(w.lastMergeDir, top);
    EXPECT_EQ(GetSettingString("Preflop->LastMergeDir"), top);
}

// Nothing to merge says so and keeps the earlier maps and the remembered folder; a closed
// dialog does nothing at all.
TEST_F(PreflopWindowMergeTest, NothingFoundKeepsWhatWasMerged)
{
    PreflopWindow& w = applyShallow();
    GameNode* a = ClosingLines(w).front();
    const QString top = folder.path() + "/solved";
    const int f1[3] = {0, 5, 10};
    WriteSolvedFlop(w, a, LineFolder(top, a) + "/a.bin", f1);
    ASSERT_EQ(merge(w, top), "Success: 1 situation(s) in 1 branch(es) were merged");

    QDir().mkpath(folder.path() + "/empty/Preflop");
    EXPECT_EQ(merge(w, folder.path() + "/empty"), "Error: Situations for merge were not found");
    EXPECT_EQ(w.lastMergeDir, top);
    ASSERT_NE(a->flopFiles, nullptr);
    EXPECT_EQ(a->flopFiles->size(), 1u);

    ui.messages.clear();
    w.PushMergeFlops();   // no folder chosen
    EXPECT_TRUE(ui.messages.empty());
}

// What a merge and the branch-plan editor attached to the lines is saved with the situation
// and comes back in a fresh window: the merged flop files of each line and a branch's plans.
TEST_F(PreflopWindowMergeTest, MergedFilesAndBranchPlansSurviveSaveAndOpen)
{
    PreflopWindow& w = applyShallow();
    GameNode* merged = ClosingLines(w).front();
    const QString top = folder.path() + "/solved";
    const QString lineFolder = LineFolder(top, merged);
    const int f1[3] = {0, 5, 10};
    const int f2[3] = {51, 30, 12};
    WriteSolvedFlop(w, merged, lineFolder + "/a.bin", f1);
    WriteSolvedFlop(w, merged, lineFolder + "/b.bin", f2);
    QFile restore(lineFolder + "/restore.bin");
    ASSERT_TRUE(restore.open(QIODevice::WriteOnly));
    restore.write("restore");
    restore.close();
    ASSERT_EQ(merge(w, top), "Success: 2 situation(s) in 1 branch(es) were merged");
    const std::map<BoardMask, QString> files = *merged->flopFiles;
    ASSERT_EQ(files.size(), 3u);

    GameNode* planned = ClosingLines(w).back();
    ASSERT_NE(planned, merged);
    std::vector<BetSizing> plans(std::begin(w.betSizings), std::end(w.betSizings));
    plans[0].name = "Wide";
    plans[0].maxBets = 3;
    plans[1].name = "Narrow";
    plans[1].maxBets = 1;
    planned->branchBetSizings = std::make_unique<std::vector<BetSizing>>(plans);
    const QStringList mergedLine = NamePath(merged);
    const QStringList plannedLine = NamePath(planned);
    ASSERT_TRUE(w.SaveResultFile(folder.path() + "/merged.bin"));

    PreflopWindow& second = start();
    ASSERT_TRUE(second.OpenResultFile(folder.path() + "/merged.bin"));
    GameNode* reopened = LineNamed(second, mergedLine);
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened->flopFiles, nullptr);
    EXPECT_EQ(*reopened->flopFiles, files);
    GameNode* replanned = LineNamed(second, plannedLine);
    ASSERT_NE(replanned, nullptr);
    ASSERT_NE(replanned->branchBetSizings, nullptr);
    ASSERT_EQ(replanned->branchBetSizings->size(), 3u);
    for (int p = 0; p < kPlayerCount; ++p) {
        EXPECT_EQ((*replanned->branchBetSizings)[size_t(p)].name, plans[size_t(p)].name) << p;
        EXPECT_EQ((*replanned->branchBetSizings)[size_t(p)].maxBets, plans[size_t(p)].maxBets) << p;
    }
    EXPECT_EQ(replanned->flopFiles, nullptr);
    EXPECT_EQ(reopened->branchBetSizings, nullptr);
}
