#include "preflop/PreflopWindow.h"

#include "model/formats/FlopTreeFile.h"
#include "model/tree/TreeWalks.h"
#include "preflop/PreflopWindowFixture.h"
#include "widgets/tables/TreeViewItems.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

namespace {

// The amounts of a flop tree that saving must leave as they were, node by node in pre-order.
std::vector<float> Amounts(const GameNode* flop)
{
    std::vector<float> amounts;
    std::function<void(const GameNode*)> walk = [&](const GameNode* n) {
        amounts.insert(amounts.end(), std::begin(n->Bets), std::end(n->Bets));
        amounts.push_back(n->pot);
        amounts.push_back(n->streetBet);
        for (const GameNode* child : n->children)
            walk(child);
    };
    walk(flop);
    return amounts;
}

// Ante 1, blinds 5/10, Player1 short with 30: limped and all-in lines, two- and three-way.
struct Line {
    const char* name;
    std::function<bool(const GameNode*)> picks;
};

const std::vector<Line>& Lines()
{
    static const std::vector<Line> lines = {
        {"three-way limped", [](const GameNode* n) { return n->Bets[0] == 11 && n->Bets[1] == 11 && n->Bets[2] == 11; }},
        {"two-way limped, Player1 folded",
         [](const GameNode* n) { return n->folded[0] && n->Bets[1] == 11 && n->Bets[2] == 11; }},
        {"three-way, Player1 all in and called",
         [](const GameNode* n) { return n->Bets[0] == 30 && n->Bets[1] == 30 && n->Bets[2] == 30; }},
        {"two-way, Player1 all in, Player2 folded",
         [](const GameNode* n) { return n->Bets[0] == 30 && n->folded[1] && n->Bets[2] == 30; }},
    };
    return lines;
}

} // namespace

class PreflopWindowFlopTreesTest : public PreflopWindowTest {
protected:
    PreflopWindow& apply(float player1Stack = 30)
    {
        PreflopWindow& w = start();
        w.stackSpins[0]->setValue(double(player1Stack));
        w.anteSpin->setValue(1);
        w.applyButton->click();
        EXPECT_NE(w.root, nullptr);
        return w;
    }

    // The line of the view that closes the preflop as `picks` wants it.
    static GameNode* closing(const PreflopWindow& w, const std::function<bool(const GameNode*)>& picks)
    {
        for (QTreeWidgetItemIterator it(w.actionTree); *it; ++it) {
            GameNode* node = NodeOfItem(*it);
            if (node->type == kEndOfStreet && picks(node))
                return node;
        }
        ADD_FAILURE() << "no such line";
        return nullptr;
    }

    QString save(PreflopWindow& w, GameNode* line, const QString& name)
    {
        const QString path = QDir(folder.path()).filePath(name);
        w.currentNode = line;
        ui.fileAnswers.push_back(path);
        w.PushSaveFlopTree();
        return path;
    }

    // Opens `path` on `line`; the message shown, or empty.
    QString open(PreflopWindow& w, GameNode* line, const QString& path)
    {
        ui.messages.clear();
        w.currentNode = line;
        ui.fileAnswers.push_back(path);
        w.PushOpenFlopTree();
        EXPECT_LE(ui.messages.size(), 1u);
        return ui.messages.empty() ? QString() : ui.messages[0].title + ": " + ui.messages[0].text;
    }
};

// Every kind of line, a pot in each: saving leaves window and tree as they were, the file is
// the magic and a zlib stream, and it opens back into its line with the same amounts.
TEST_F(PreflopWindowFlopTreesTest, SavedFlopTreeOpensBackIntoItsLine)
{
    PreflopWindow& w = apply();
    for (const Line& line : Lines()) {
        SCOPED_TRACE(line.name);
        GameNode* branch = closing(w, line.picks);
        ASSERT_NE(branch, nullptr);
        const std::vector<float> before = Amounts(branch->children.front());
        const QString path = save(w, branch, QString(line.name) + ".bin");
        EXPECT_EQ(w.startPot, 0.0f);
        EXPECT_EQ(Amounts(branch->children.front()), before);

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ASSERT_GT(bytes.size(), 6);
        EXPECT_EQ(bytes.left(4), QByteArray("\x25\x0d\x73\x4d", 4));
        EXPECT_EQ(quint8(bytes[4]), 0x78);   // a zlib stream follows the magic

        const GameNode* replaced = branch->children.front();
        EXPECT_EQ(open(w, branch, path), QString());
        ASSERT_EQ(branch->children.size(), 1u);
        EXPECT_NE(branch->children.front(), replaced);
        EXPECT_EQ(branch->children.front()->parent, branch);
        EXPECT_EQ(Amounts(branch->children.front()), before);
    }
}

// A file that is no flop tree, or the tree of other stacks, another line or another rake, is
// refused with its reason, and the line keeps its own tree.
TEST_F(PreflopWindowFlopTreesTest, AFlopTreeThatDoesNotFitItsLineIsRefused)
{
    // Saved from a window of other stacks, and with rake.
    PreflopWindow& other = apply(40);
    const QString deeper = save(other, closing(other, Lines()[0].picks), "deeper.bin");
    PreflopWindow& raked = apply();
    raked.isRake = true;
    raked.rake = 5;
    raked.cap = 3;
    const QString withRake = save(raked, closing(raked, Lines()[0].picks), "rake.bin");
    raked.cap = 4;
    const QString otherCap = save(raked, closing(raked, Lines()[0].picks), "cap.bin");

    PreflopWindow& w = apply();
    GameNode* limped = closing(w, Lines()[0].picks);
    const QString otherLine = save(w, closing(w, Lines()[1].picks), "other line.bin");
    auto write = [this](const QString& name, const QByteArray& bytes) {
        QFile file(QDir(folder.path()).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    struct Case {
        QString path;
        QString message;
    };
    const QString notTree = "Error: This file is not tree";
    const QString notFitting = "Error: Incorrect EffStack or StartPot for current branch";
    const QString otherRake = "Error: Incorrect Rake configuration for current branch";
    const std::vector<Case> cases = {
        {write("empty.bin", QByteArray()), notTree},
        {write("magic only.bin", QByteArray("\x25\x0d\x73\x4d", 4)), notTree},
        {write("other magic.bin", QByteArray("\x26\x0d\x73\x4dxxxx", 8)), notTree},
        {write("no stream.bin", QByteArray("\x25\x0d\x73\x4dxxxx", 8)), QString()},
        {deeper, notFitting},
        {otherLine, notFitting},
        {withRake, otherRake},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        GameNode* own = limped->children.front();
        EXPECT_EQ(open(w, limped, c.path), c.message);
        EXPECT_EQ(limped->children.front(), own);
    }
    // The same rake, but another cap.
    w.isRake = true;
    w.rake = 5;
    w.cap = 3;
    GameNode* own = limped->children.front();
    EXPECT_EQ(open(w, limped, otherCap), otherRake);
    EXPECT_EQ(limped->children.front(), own);
    EXPECT_EQ(open(w, limped, withRake), QString());
    EXPECT_NE(limped->children.front(), own);
}

// A line that has lost its flop tree has nothing to save, replace or hand over: each command
// says so before any dialog, and nothing is written or sent.
TEST_F(PreflopWindowFlopTreesTest, ALineWithoutFlopTreeIsRefusedClearly)
{
    PreflopWindow& w = apply();
    GameNode* line = closing(w, Lines()[0].picks);
    DeleteTree(line->children.front());
    line->children.clear();
    bool sent = false;
    QObject::connect(&w, &PreflopWindow::SendTree, [&sent] { sent = true; });
    w.show();
    for (auto command : {&PreflopWindow::PushSaveFlopTree, &PreflopWindow::PushOpenFlopTree, &PreflopWindow::PushSendTree}) {
        ui.messages.clear();
        w.currentNode = line;
        (w.*command)();
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, "Error");
        EXPECT_EQ(ui.messages[0].text, "This branch has no flop tree");
    }
    EXPECT_TRUE(ui.fileRequests.empty());
    EXPECT_FALSE(sent);
    EXPECT_TRUE(w.localBuffer.isEmpty());
    EXPECT_TRUE(w.isVisible());
}

// A file that cannot be written is reported, and nothing is left where it was to go.
TEST_F(PreflopWindowFlopTreesTest, AFlopTreeThatCannotBeWrittenIsReported)
{
    PreflopWindow& w = apply();
    const QString path = QDir(folder.path()).filePath("missing folder/line.bin");
    ui.messages.clear();
    save(w, closing(w, Lines()[0].picks), "missing folder/line.bin");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Error");
    EXPECT_EQ(ui.messages[0].text, "The flop tree could not be written to " + path);
    EXPECT_FALSE(QFile::exists(path));
}
