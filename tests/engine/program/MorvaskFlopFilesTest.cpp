#include "engine/program/MorvaskFlopFiles.h"

#include "model/cards/HandTables.h"
#include "model/formats/SituationFile.h"
#include "model/formats/SituationReader.h"
#include "model/formats/StrategiesBlock.h"
#include "model/formats/Zlib.h"
#include "model/tree/StrategyLookup.h"
#include "support/engines/EngineSessionSupport.h"
#include "support/engines/MorvaskSaveFlops.h"
#include "support/engines/PreflopEngineSupport.h"
#include "support/environment/TemporaryWorkingFolder.h"
#include "support/situations/GameTreeSupport.h"
#include "support/situations/TreeBufferSupport.h"


#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class MorvaskFlopFilesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHandTables(); }
};

// Where the tree buffer keeps its card count.
constexpr int kCardCountOffset = 4;

// Player1 calls the big blind and Player2 folds his small blind: Player1 and Player3 see the
// flop with 10 each in a pot of 25.
bool IsLimpedPastTheSmallBlind(const GameNode* flopRoot)
{
    return flopRoot->folded[0] == 0 && flopRoot->folded[1] == 1 && flopRoot->folded[2] == 0
           && flopRoot->Bets[0] == 10.0f && flopRoot->Bets[1] == 5.0f && flopRoot->Bets[2] == 10.0f;
}

// Has the preflop engine solve the game with SaveFlops in the working folder, as the preflop
// window asks it; the path of the line's file.
QString SolvedLimpedFlop(PreflopGame& game)
{
    for (const QString& path : SolveAndSaveFlops(game)) {
        ReadSituation read;
        if (ReadSituationFile(SituationContext(), path, read) && IsLimpedPastTheSmallBlind(read.root.get()))
            return path;
    }
    return QString();
}

// The file's flop tree solved by the main window's engine, as the main window sends it once it
// has opened the file, read back into that tree.
bool SolvedByTheMainEngine(const QString& path, ReadSituation& read)
{
    quint32 magic = 0;
    QByteArray tree;
    QByteArray strategies;
    QByteArray compressed;
    if (!ReadSituationBlocks(path, magic, tree, strategies))
        return false;
    SetI32At(tree, kCardCountOffset, kFlopCardCount);
    if (!CompressBlock(tree, compressed) || !ReadSituationBuffer(SituationContext(), tree.constData(), tree.size(), read))
        return false;
    const std::vector<EngineExchange> exchanges = RunSession(RequestBytes(compressed));
    return exchanges.size() == 1 && !exchanges.front().block.isEmpty()
           && ReadStrategiesFromBuffer(read.context, exchanges.front().block.constData(),
                                       exchanges.front().block.size(), nullptr);
}

BoardMask RootBoard(const ReadSituation& read)
{
    BoardMask board = 0;
    for (int i = 0; i < kFlopCardCount; ++i)
        board |= CardBit(read.header->cards[i]);
    return board;
}

// A player's Nash EV as the node figures show it.
double Shown(const ReadSituation& read, const NodeInfo& entry, int player)
{
    const float noSeats[2] = {};
    return PlayerNodeValue(read.context, noSeats, player, entry.nodeValues[player]);
}

// The reach-weighted mean of a player's EV per hand at the root: his own range times the hand
// weights (the others' joint reach) that his record carries.
double MeanRootEv(ReadSituation& read, int player)
{
    const auto record = read.root->strategies.find(BoardMask(1) << (60 + player));
    EXPECT_NE(record, read.root->strategies.end());
    if (record == read.root->strategies.end())
        return NAN;
    double sum = 0.0;
    double weight = 0.0;
    for (int combo = 0; combo < kComboCount; ++combo) {
        const double w = double(read.header->ranges[player][combo]) * record->second.handWeights[combo];
        sum += w * record->second.EV[combo];
        weight += w;
    }
    return weight > 0.0 ? sum / weight : NAN;
}

} // namespace

// A solved flop of a preflop line is shown as the main window's engine values the same tree:
// the flop tree carries the chips put in before the flop, so every value counts from the
// hand's start (the players' values add up to the start pot, a player who folded before the
// flop keeps minus his blind), the EV arrays agree with the node values, and every figure is
// the one the main window's engine gives for that tree. Both lines check down or run out, so
// their values are fixed by the equities: AA against KK, with Player2's folded 32o only
// blocking cards.
TEST_F(MorvaskFlopFilesTest, AFlopIsValuedAsTheMainWindowsEngineValuesItsTree)
{
    struct Case {
        const char* what;
        float stack;
    };
    for (const Case& c : {Case{"the call is all in", 10.0f}, Case{"the flop is checked down", 30.0f}}) {
        SCOPED_TRACE(c.what);
        auto game = MakePreflopGame({c.stack, c.stack, c.stack}, {"AA", "32o", "KK"}, "Td7c2s");
        TemporaryWorkingFolder folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = SolvedLimpedFlop(*game);
        ASSERT_FALSE(path.isEmpty()) << "no file of the line";

        ReadSituation morvask;
        ReadSituation trelvik;
        ASSERT_TRUE(ReadSituationFile(SituationContext(), path, morvask));
        ASSERT_TRUE(SolvedByTheMainEngine(path, trelvik));
        const BoardMask board = RootBoard(morvask);
        for (ReadSituation* read : {&morvask, &trelvik}) {
            SCOPED_TRACE(read == &morvask ? "the flop file" : "the main engine");
            const NodeInfo* root = &FindStrategy(read->root.get(), board)->second;
            ASSERT_EQ(root->hasNashBlock, 1);
            const double shown[kPlayerCount] = {Shown(*read, *root, 0), Shown(*read, *root, 1), Shown(*read, *root, 2)};
            EXPECT_NEAR(shown[0] + shown[1] + shown[2], read->context.startPot, 1e-3);
            EXPECT_NEAR(shown[1], -read->root->Bets[1], 1e-3);
            for (int p : {0, 2})
                EXPECT_NEAR(MeanRootEv(*read, p), shown[p], 1e-2) << "Player" << p + 1;
        }

        // Node by node, the same figures in the same places.
        std::vector<GameNode*> theirs;
        ForEachNode(trelvik.root.get(), [&theirs](GameNode* n) { theirs.push_back(n); });
        size_t index = 0;
        int compared = 0;
        ForEachNode(morvask.root.get(), [&](GameNode* mine) {
            GameNode* other = theirs[index++];
            const auto own = FindStrategy(mine, board);
            if (own == mine->strategies.end())
                return;
            const auto main = FindStrategy(other, board);
            ASSERT_NE(main, other->strategies.end()) << mine->name.toStdString();
            ++compared;
            for (int p = 0; p < kPlayerCount; ++p)
                EXPECT_NEAR(Shown(morvask, own->second, p), Shown(trelvik, main->second, p), 2e-2)
                    << mine->name.toStdString() << " Player" << p + 1;
            for (int combo = 0; combo < kComboCount; ++combo) {
                if (own->second.hasEV == 1) {
                    ASSERT_NEAR(own->second.EV[combo], main->second.EV[combo], 2e-2) << combo;
                }
                if (own->second.hasOpponentEV == 1) {
                    ASSERT_NEAR(own->second.opponentEV[combo], main->second.opponentEV[combo], 2e-2) << combo;
                }
            }
        });
        EXPECT_GT(compared, 0);
    }
}
