/*
 * Exercises TreeGenerator's GenTree and GenTree2 entry points, which take two commitments, so only
 * two players act. The tests check fold payoffs with and without rake, river payoffs measured from
 * the start pot, and which player opens each street in each form. They also check that regrowing
 * one node of a three-player tree with GenTree yields a subtree where only two players act.
 */
#include "model/tree/TreeGenerator.h"

#include "model/tree/TreeContext.h"
#include "support/situations/GameTreeSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Every player gets a stack of 100 and the default plan, the pot is 10, and no starting bets are
// set.
TreeContext HeadsUpContext(int oopPlayer)
{
    TreeContext context;
    for (int p = 0; p < kPlayerCount; ++p) {
        context.playerStacks[p] = 100.0f;
        context.betSizings[p] = BetSizing::Default(p + 1);
    }
    context.startPot = 10.0f;
    context.oopPlayer = oopPlayer;
    return context;
}

// GenTree gets an empty name, both commitments at zero and no parent, and the caller takes
// ownership of the returned root.
std::unique_ptr<GameNode> GrowHeadsUp(const TreeContext& context, int street, int firstPlayer)
{
    const float bets[2] = {0.0f, 0.0f};
    return std::unique_ptr<GameNode>(
        TreeGenerator(context).GenTree(QString(), street, firstPlayer, bets, 0.0f, 0.0f, 0, nullptr, 0));
}

// Decides by the name's prefix alone.
bool ActsAsPlayer3(const GameNode* n)
{
    return n->name.startsWith(QStringLiteral("Player3"));
}

} // namespace

TEST(TreeGeneratorTwoPlayerTest, FoldTerminalHoldsPayoffsWithRakeOnlyInRakeMode)
{
    struct Case {
        const char* label;
        bool variant;
        qint32 mode;
        float cap;
        float winner;
        float folder;
    };
    // Player1 has 40 in, Player2 folds after putting in 20, and the start pot is 10. Without rake
    // Player1 wins 25 and Player2 loses 25: his 20 plus half the start pot. Rake at 5% cuts the
    // winner's payoff by 2.5 under a cap of 3, and by the cap itself when the cap is 1. The
    // folder's loss never changes, and both forms leave Bets[2] and pot at zero.
    const Case cases[] = {
        {"rake under the cap", false, ICMConfig::Rake, 3.0f, 22.5f, -25.0f},
        {"rake at the cap", false, ICMConfig::Rake, 1.0f, 24.0f, -25.0f},
        {"no rake", false, ICMConfig::NoIcm, 3.0f, 25.0f, -25.0f},
        {"the variant never takes rake", true, ICMConfig::Rake, 3.0f, 25.0f, -25.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TreeContext context = HeadsUpContext(0);
        context.icmConfig.mode = c.mode;
        context.icmConfig.rakePercent = 5.0f;
        context.icmConfig.rakeCap = c.cap;
        const TreeGenerator generator(context);
        const float bets[2] = {40.0f, 20.0f};   // Player2 folds after committing 20
        const std::unique_ptr<GameNode> fold(
            c.variant ? generator.GenTree2(QStringLiteral("Player2 Fold"), kFlop, 0, bets, 0.0f, 0.0f, -1, nullptr, 0)
                      : generator.GenTree(QStringLiteral("Player2 Fold"), kFlop, 0, bets, 0.0f, 0.0f, -1, nullptr, 0));
        EXPECT_EQ(fold->type, kFoldTerminal);
        EXPECT_FLOAT_EQ(fold->Bets[0], c.winner);
        EXPECT_FLOAT_EQ(fold->Bets[1], c.folder);
        EXPECT_EQ(fold->Bets[2], 0.0f);
        EXPECT_EQ(fold->pot, 0.0f);
    }
}

TEST(TreeGeneratorTwoPlayerTest, RiverTerminalsHoldPayoffsRelativeToTheStartPot)
{
    const auto root = GrowHeadsUp(HeadsUpContext(0), kRiver, 0);
    ASSERT_EQ(root->name.toStdString(), "River");

    // At a showdown, each player's Bets entry holds half the start pot plus his own street
    // commitment: 5 after two checks, and 5 + 10 = 15 after a bet of 10 is called.
    GameNode* checked = Follow(root.get(), {"Player1 Check", "Player2 Check"});
    ASSERT_NE(checked, nullptr);
    EXPECT_EQ(checked->type, kShowdown);
    EXPECT_FLOAT_EQ(checked->Bets[0], 5.0f);
    EXPECT_FLOAT_EQ(checked->Bets[1], 5.0f);

    GameNode* called = Follow(root.get(), {"Player1 Bet 10.00", "Player2 Call 10.00"});
    ASSERT_NE(called, nullptr);
    EXPECT_EQ(called->type, kShowdown);
    EXPECT_FLOAT_EQ(called->Bets[0], 15.0f);
    EXPECT_FLOAT_EQ(called->Bets[1], 15.0f);

    int folds = 0;
    // ForEachNode visits every node; each fold terminal must be zero-sum between the two players,
    // with the player at curPlayer ahead.
    ForEachNode(root.get(), [&folds](GameNode* n) {
        if (n->type != kFoldTerminal)
            return;
        ++folds;
        EXPECT_FLOAT_EQ(n->Bets[0] + n->Bets[1], 0.0f) << n->name.toStdString();
        EXPECT_GT(n->Bets[n->curPlayer], 0.0f) << n->name.toStdString();
    });
    EXPECT_GT(folds, 0);
}

TEST(TreeGeneratorTwoPlayerTest, OutOfPositionPlayerOpensEveryStreet)
{
    // For either out-of-position player, the flop starts with his check, and every turn and river
    // opened by an end-of-street node goes to him first.
    for (int oop : {0, 1}) {
        SCOPED_TRACE(oop);
        const auto root = GrowHeadsUp(HeadsUpContext(oop), kFlop, oop);
        const std::string checker = oop == 0 ? "Player1 Check" : "Player2 Check";
        EXPECT_EQ(root->name.toStdString(), "Flop");
        EXPECT_EQ(ChildNames(root.get()).front(), checker);
        int streetsOpened = 0;
        ForEachNode(root.get(), [&](GameNode* n) {
            if (n->type != kEndOfStreet)
                return;
            ++streetsOpened;
            const GameNode* next = n->children.front();
            EXPECT_EQ(next->curPlayer, oop);
            EXPECT_EQ(next->name.toStdString(), next->street == kTurn ? "Turn" : "River");
            EXPECT_EQ(ChildNames(next).front(), checker);
        });
        EXPECT_GT(streetsOpened, 0);
    }
}

TEST(TreeGeneratorTwoPlayerTest, VariantTakesPlayer1AsOutOfPosition)
{
    const TreeContext context = HeadsUpContext(1);
    const TreeGenerator generator(context);
    const float open[2] = {0.0f, 0.0f};
    // GenTree2 opens with Player1 even though oopPlayer is 1.
    const std::unique_ptr<GameNode> root(generator.GenTree2(QString(), kFlop, 0, open, 0.0f, 0.0f, 0, nullptr, 0));
    EXPECT_EQ(root->name.toStdString(), "Flop");
    EXPECT_EQ(ChildNames(root.get()).front(), "Player1 Check");

    // A closed street: the variant opens the next one with Player1, the regular form with oopPlayer.
    const float matched[2] = {10.0f, 10.0f};
    // Both forms get the same arguments, with commitments matched at 10, and both close the street
    // here; only the player who opens the next street differs.
    const std::unique_ptr<GameNode> variant(
        generator.GenTree2(QStringLiteral("x"), kFlop, 1, matched, 0.0f, 0.0f, 1, nullptr, 0));
    const std::unique_ptr<GameNode> regular(
        generator.GenTree(QStringLiteral("x"), kFlop, 1, matched, 0.0f, 0.0f, 1, nullptr, 0));
    ASSERT_EQ(variant->type, kEndOfStreet);
    ASSERT_EQ(regular->type, kEndOfStreet);
    EXPECT_EQ(variant->children.front()->curPlayer, 0);
    EXPECT_EQ(regular->children.front()->curPlayer, 1);
}

TEST(TreeGeneratorTwoPlayerTest, RebuiltBranchOfAThreePlayerTreeHasTwoPlayers)
{
    struct Case {
        const char* label;
        int oop;
        std::initializer_list<const char*> path;
    };
    // Each case grows a three-player flop, clears one node's children and regrows them with
    // GenTree from the node's own amounts. The node must be reused with its name kept, and all its
    // children must be actions of its curPlayer. No node from each child downward may have Player3
    // to act or lead to a Player3 action.
    const Case cases[] = {
        {"a Player1 node", 0, {}},
        {"a Player2 node facing a bet", 0, {"Player1 Bet 10.00"}},
        {"a Player3 node facing a bet, Player3 out of position", 2,
         {"Player3 Check", "Player1 Bet 10.00", "Player2 Call 10.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const TreeContext context = HeadsUpContext(c.oop);
        const auto tree = GrowStreet(context, kFlop, {});
        GameNode* n = Follow(tree->children.front(), c.path);
        ASSERT_NE(n, nullptr);
        const QString name = n->name;
        for (GameNode* child : n->children)
            delete child;
        n->children.clear();

        GameNode* result = TreeGenerator(context).GenTree(QStringLiteral("recreate"), n->street, n->curPlayer, n->Bets,
                                                          n->Bet, n->streetBet, n->numBets, n, 0);
        EXPECT_EQ(result, n);
        EXPECT_EQ(n->name, name);
        ASSERT_FALSE(n->children.empty());
        const QString actor = QStringLiteral("Player%1").arg(n->curPlayer + 1);
        for (GameNode* child : n->children) {
            EXPECT_TRUE(child->name.startsWith(actor)) << child->name.toStdString();
            ForEachNode(child, [](GameNode* below) {
                EXPECT_NE(below->curPlayer, 2) << below->name.toStdString();
                for (const GameNode* grandChild : below->children)
                    EXPECT_FALSE(ActsAsPlayer3(grandChild)) << grandChild->name.toStdString();
            });
        }
    }
}
