/*
 * Tests ShareExport, which turns a solved flop tree into a JSON document whose "cRiverOut" object
 * holds both ranges, the board and a "merged" tree of the flop's nodes. SharedFlop builds one
 * small tree with known results, and Export runs CreateJson on it and parses the text back. The
 * checks trace how each node's hands, opponent range, values and frequencies come out of that
 * tree. Other tests spoil one part of a fresh SharedFlop and expect empty text, call GetJsonNode
 * directly for stacks, check SharesOnlyFirstTwoPlayers, and compare PairMass with a brute-force
 * double loop.
 */
#include "calc/ShareExport.h"

#include "model/cards/HandTables.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>

namespace {

// Written into results to mark them as never filled; the tests expect such a figure to count as
// zero or to block the export.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Turns four-character text into a combo index by parsing two two-character cards and looking them
// up in ComboIndexOfCards; the tests call InitHandTables before using it.
int Hand(const char* text)
{
    const QString hand = QString::fromLatin1(text);
    // For "QsQd", left(2) gives "Qs" and mid(2) gives "Qd".
    return ComboIndexOfCards[ParseCard(hand.left(2))][ParseCard(hand.mid(2))];
}

// A value per hand that differs from hand to hand and from array to array.
float Figure(int hand, float offset) { return offset + float(hand % 97) / 10.0f; }

// A small solved heads-up flop on Ah Kd 2c, start pot 10, stacks 100, built by hand:
//   Flop (Player1 to act, own results, no strategy)
//     Check   (ends the flop; a turn node below it)   Player1 checks QsQd 1/4, JsJd always
//     Bet 10  (Player2 to act)                        Player1 bets QsQd 3/4, JsJd never
//       Call  (ends the flop; no results of its own, its parent's only child)
// Hero range QsQd 1, JsJd 0.5, AhQc 1 (blocked by the board); villain TsTd 1, QsJc 0.25.
class SharedFlop {
public:
    // The board mask is built before any node, because Node copies it into each node's boardMask
    // and EntryOf keys every result entry by it.
    SharedFlop()
    {
        // Sets up the hand tables before RangeEntry and Strategy look hands up through Hand.
        InitHandTables();
        for (const char* card : {"Ah", "Kd", "2c"})
            board |= CardBit(ParseCard(QString::fromLatin1(card)));
        context.startPot = 10.0f;
        // The two kNoCard entries leave the turn and river slots empty.
        const int cards[] = {ParseCard("Ah"), ParseCard("Kd"), ParseCard("2c"), kNoCard, kNoCard};
        std::copy(std::begin(cards), std::end(cards), context.boardCards);

        context.rangeNodes[kFlop][0] = &heroRange;
        context.rangeNodes[kFlop][1] = &villainRange;
        // AhQc shares the Ah with the board, so the export leaves it out of "heroHands" even
        // though its weight is 1.
        heroRange.strategies[board] = RangeEntry({{"QsQd", 1.0f}, {"JsJd", 0.5f}, {"AhQc", 1.0f}});
        villainRange.strategies[board] = RangeEntry({{"TsTd", 1.0f}, {"QsJc", 0.25f}});

        // The root uses the overload that takes an existing node, since the unique_ptr owns it;
        // with no parent it joins no children list.
        Node(root.get(), nullptr, "Flop Ah Kd 2c", kDecision, 0, {0, 0});
        // The export test expects the root's nodeEV from nodeValues[1] and its nodeOppEV from
        // nodeValues[0], each plus 5.
        NodeInfo& rootEntry = Results(root.get(), 1.0f, 2.0f, {4.0f, -3.0f});
        rootEntry.nashDistances[0] = 0.4f;
        // The export test expects the mean of these two, 0.3, as "nashDist".
        rootEntry.nashDistances[1] = 0.2f;

        check = Node(root.get(), "Check", kEndOfStreet, 1, {0, 0});
        // Results leaves hasStrategy unset, so each acting node sets it here.
        Results(check, 3.0f, 4.0f, {1.0f, 2.0f}).hasStrategy = 1;
        Strategy(check, {{"QsQd", 0.25f}, {"JsJd", 1.0f}});
        GameNode* turn = Node(check, "Turn", kDecision, 0, {0, 0});
        // On the turn, this child is counted in Check's "numChildren" but left out of its
        // "children".
        turn->street = kTurn;

        // Player1 puts in 10, so the test expects pot 20 and stacks 90 and 100.
        bet = Node(root.get(), "Bet 10", kDecision, 1, {10, 0});
        Results(bet, 5.0f, 6.0f, {7.0f, 8.0f}).hasStrategy = 1;
        Strategy(bet, {{"QsQd", 0.75f}, {"JsJd", 0.0f}});
        // Call gets no Results, so the export falls back to the results of its parent, Bet 10.
        call = Node(bet, "Call", kEndOfStreet, 0, {10, 10});
    }

    // CreateJson returns empty text when it refuses to export, and parsing that yields an empty
    // object, so tests can check isEmpty on the result.
    QJsonObject Export()
    {
        const QString text = ShareExport(context, root.get(), 100.0f).CreateJson(root.get());
        // Only the "cRiverOut" member is returned; the tests read everything else from inside it.
        return QJsonDocument::fromJson(text.toLatin1()).object().value("cRiverOut").toObject();
    }

    NodeInfo& EntryOf(GameNode* node) { return node->strategies[board]; }

    TreeContext context;
    BoardMask board = 0;
    GameNode heroRange;
    GameNode villainRange;
    std::unique_ptr<GameNode> root = std::make_unique<GameNode>();
    GameNode* check = nullptr;
    GameNode* bet = nullptr;
    GameNode* call = nullptr;

private:
    // Sets a weight for each listed hand only; every other combo keeps NodeInfo's default.
    NodeInfo RangeEntry(const std::map<const char*, float>& weights)
    {
        NodeInfo entry;
        entry.hasStrategy = 1;
        for (const auto& [hand, weight] : weights)
            entry.strategy[Hand(hand)] = weight;
        return entry;
    }

    // A node on the flop; with a parent, the parent owns it.
    GameNode* Node(GameNode* node, GameNode* parent, const char* name, NodeType type, int toAct,
                   std::array<float, 2> bets)
    {
        node->name = QString::fromLatin1(name);
        node->type = type;
        node->curPlayer = toAct;
        node->boardMask = board;
        node->Bets[0] = bets[0];
        node->Bets[1] = bets[1];
        node->parent = parent;
        if (parent)
            parent->children.push_back(node);
        return node;
    }
    GameNode* Node(GameNode* parent, const char* name, NodeType type, int toAct, std::array<float, 2> bets)
    {
        return Node(new GameNode, parent, name, type, toAct, bets);
    }

    // Fills every combo with its own figures, baseEV from evOffset and opponentEV from
    // opponentOffset; for hand 200 and offset 1, Figure gives 1 + 6 / 10 = 1.6. The entry is
    // returned so callers can add hasStrategy or Nash distances.
    NodeInfo& Results(GameNode* node, float evOffset, float opponentOffset, std::array<float, 2> values)
    {
        NodeInfo& entry = EntryOf(node);
        entry.hasOpponentEV = 1;
        for (int hand = 0; hand < kComboCount; ++hand) {
            entry.baseEV[hand] = Figure(hand, evOffset);
            entry.opponentEV[hand] = Figure(hand, opponentOffset);
        }
        entry.nodeValues[0] = values[0];
        entry.nodeValues[1] = values[1];
        return entry;
    }

    // Sets frequencies only for the listed hands, leaving the rest of the node's strategy as it
    // is.
    void Strategy(GameNode* node, const std::map<const char*, float>& frequencies)
    {
        for (const auto& [hand, frequency] : frequencies)
            EntryOf(node).strategy[Hand(hand)] = frequency;
    }
};

// Rounds to three decimals so expected figures compare exactly with the exported ones; for
// example, 0.75 / 1.625 = 0.4615… becomes 0.462.
double Rounded(double value) { return std::round(value * 1000.0) / 1000.0; }

// When no child has the action, it records a failure without ending the test and returns an empty
// object, so later checks fail instead of crashing.
QJsonObject ChildNamed(const QJsonObject& node, const QString& action)
{
    for (const QJsonValue& child : node.value("children").toArray())
        if (child.toObject().value("action").toString() == action)
            return child.toObject();
    ADD_FAILURE() << "no child " << action.toStdString();
    return {};
}

// "ev" of each entry of a "hands" or "oppRange" list, and "relFreq" where there is one.
std::vector<std::pair<double, double>> Figures(const QJsonArray& list)
{
    std::vector<std::pair<double, double>> figures;
    for (const QJsonValue& item : list)
        figures.emplace_back(item.toObject().value("ev").toDouble(), item.toObject().value("relFreq").toDouble(-1));
    return figures;
}

} // namespace

TEST(ShareExportTest, TheDocumentHoldsRangesBoardAndEveryFlopNodeNestedAsTheTreeIs)
{
    SharedFlop flop;
    const QJsonObject spot = flop.Export();
    ASSERT_FALSE(spot.isEmpty());
    // Hands come out with their cards reordered ("JsJd" as "JdJs") and with the board-blocked AhQc
    // left out, each weight with three decimals.
    EXPECT_EQ(spot.value("heroHands").toString(), "JdJs,QdQs");
    EXPECT_EQ(spot.value("heroWeights").toString(), "0.500,1.000");
    EXPECT_EQ(spot.value("villainHands").toString(), "TdTs,JcQs");
    EXPECT_EQ(spot.value("villainWeights").toString(), "1.000,0.250");
    EXPECT_EQ(spot.value("board").toString(), "AhKd2c");

    // Combo indices of the range hands, used to rebuild each expected EV with Figure.
    const int jj = Hand("JsJd"), qq = Hand("QsQd"), tt = Hand("TsTd"), qj = Hand("QsJc");
    // Pairs without a common card: QQ-TT 1, JJ-TT 0.5, JJ-QJ 0.125 (QQ and QJ share the Qs).
    const double rootMass = 1.625;

    const QJsonObject root = spot.value("merged").toObject();
    EXPECT_EQ(root.value("action").toString(), "Flop Ah Kd 2c");
    EXPECT_EQ(root.value("street").toInt(), 1);
    EXPECT_EQ(root.value("turn").toInt(), -1);
    EXPECT_EQ(root.value("river").toInt(), -1);
    EXPECT_EQ(root.value("prevStreetCommit").toDouble(), 0.0);
    EXPECT_EQ(root.value("isVillain").toInt(), 1);
    EXPECT_EQ(root.value("numChildren").toInt(), 2);
    EXPECT_DOUBLE_EQ(root.value("nashDist").toDouble(), 0.3);
    EXPECT_EQ(root.value("pot").toDouble(), 10.0);
    // Nothing is committed at the root, so both stacks are the full 100.
    EXPECT_EQ(root.value("stacks").toArray(), (QJsonArray{100.0, 100.0}));
    // Player2 acted into the root: its hands, reached with their range weights.
    EXPECT_EQ(Figures(root.value("hands").toArray()),
              (std::vector<std::pair<double, double>>{{Rounded(Figure(tt, 1)), 1.0}, {Rounded(Figure(qj, 1)), 0.25}}));
    // Player1's hands carry the root's opponentEV (offset 2) and no relFreq.
    EXPECT_EQ(Figures(root.value("oppRange").toArray()),
              (std::vector<std::pair<double, double>>{{Rounded(Figure(jj, 2)), -1}, {Rounded(Figure(qq, 2)), -1}}));
    EXPECT_DOUBLE_EQ(root.value("nodeEV").toDouble(), -3.0 + 5.0);
    EXPECT_DOUBLE_EQ(root.value("nodeOppEV").toDouble(), 4.0 + 5.0);
    EXPECT_EQ(root.value("avgRelFreq").toDouble(), 1.0);
    EXPECT_EQ(root.value("globalFreq").toDouble(), 1.0);

    // The turn node below Check is counted but not listed.
    const QJsonObject check = ChildNamed(root, "Check");
    EXPECT_EQ(check.value("numChildren").toInt(), 1);
    EXPECT_TRUE(check.value("children").toArray().isEmpty());
    EXPECT_FALSE(check.contains("nashDist"));
    EXPECT_EQ(check.value("isVillain").toInt(), 0);
    EXPECT_EQ(Figures(check.value("hands").toArray()),
              (std::vector<std::pair<double, double>>{{Rounded(Figure(jj, 3)), 1.0}, {Rounded(Figure(qq, 3)), 0.25}}));
    EXPECT_DOUBLE_EQ(check.value("nodeEV").toDouble(), 1.0 + 5.0);
    // QQ checks 1/4 against a pair mass of 1, which gives 0.25; JJ always checks against 0.5 +
    // 0.125; so 0.875 / 1.625 = 0.538.
    EXPECT_DOUBLE_EQ(check.value("avgRelFreq").toDouble(), Rounded((0.25 + 0.5 + 0.125) / rootMass));

    const QJsonObject bet = ChildNamed(root, "Bet 10");
    EXPECT_EQ(bet.value("pot").toDouble(), 20.0);
    EXPECT_EQ(bet.value("stacks").toArray(), (QJsonArray{90.0, 100.0}));
    EXPECT_EQ(bet.value("committed").toArray(), (QJsonArray{10.0, 0.0}));
    // Only QQ bets, 3/4 of its pair mass of 1, so 0.75 / 1.625 = 0.462.
    EXPECT_DOUBLE_EQ(bet.value("globalFreq").toDouble(), Rounded(0.75 / rootMass));

    // Call has no results of its own: its parent's, seen from Player2, who acted into it.
    const QJsonObject call = ChildNamed(bet, "Call");
    // Player2's hands take Bet 10's opponentEV (offset 6), each with relFreq 1.
    EXPECT_EQ(Figures(call.value("hands").toArray()),
              (std::vector<std::pair<double, double>>{{Rounded(Figure(tt, 6)), 1.0}, {Rounded(Figure(qj, 6)), 1.0}}));
    EXPECT_EQ(Figures(call.value("oppRange").toArray()),
              (std::vector<std::pair<double, double>>{{Rounded(Figure(jj, 5)), -1}, {Rounded(Figure(qq, 5)), -1}}));
    // Bet 10's nodeValues, swapped from Call's point of view, each plus 5.
    EXPECT_DOUBLE_EQ(call.value("nodeEV").toDouble(), 8.0 + 5.0);
    EXPECT_DOUBLE_EQ(call.value("nodeOppEV").toDouble(), 7.0 + 5.0);
    EXPECT_EQ(call.value("avgRelFreq").toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(call.value("globalFreq").toDouble(), Rounded(0.75 / rootMass));
    // After the call of 10, both stacks stand at 90.
    EXPECT_EQ(call.value("stacks").toArray(), (QJsonArray{90.0, 90.0}));
}

TEST(ShareExportTest, NothingIsExportedWhenANodeOfTheStreetHasNoUsableResults)
{
    const struct {
        const char* label;
        std::function<void(SharedFlop&)> spoil;
    } cases[] = {
        {"opponent EVs never filled",
         [](SharedFlop& f) { std::fill(std::begin(f.EntryOf(f.check).opponentEV), std::end(f.EntryOf(f.check).opponentEV), kNaN); }},
        {"opponent EVs not sent", [](SharedFlop& f) { f.EntryOf(f.bet).hasOpponentEV = 0; }},
        {"opponent EVs that repeat the actor's",
         [](SharedFlop& f) {
             NodeInfo& entry = f.EntryOf(f.check);
             std::copy(std::begin(entry.baseEV), std::end(entry.baseEV), entry.opponentEV);
         }},
        {"no results under a parent with two children", [](SharedFlop& f) { f.check->strategies.clear(); }},
        {"no results under a parent without results",
         [](SharedFlop& f) { f.bet->strategies.clear(); }},
        {"a range without an entry for the board", [](SharedFlop& f) { f.villainRange.strategies.clear(); }},
    };
    // Each case gets a fresh SharedFlop, so each spoil is tested alone.
    for (const auto& c : cases) {
        SharedFlop flop;
        c.spoil(flop);
        EXPECT_TRUE(ShareExport(flop.context, flop.root.get(), 100.0f).CreateJson(flop.root.get()).isEmpty()) << c.label;
    }
}

TEST(ShareExportTest, WithoutPairsEveryShareBelowTheRootIsZeroAndMissingFiguresCountZero)
{
    SharedFlop flop;
    // The villain holds only a hand that every hero hand blocks.
    flop.villainRange.strategies.begin()->second.strategy[Hand("TsTd")] = 0.0f;
    flop.villainRange.strategies.begin()->second.strategy[Hand("QsJc")] = 0.0f;
    flop.villainRange.strategies.begin()->second.strategy[Hand("QsJs")] = 1.0f;
    flop.heroRange.strategies.begin()->second.strategy[Hand("JsJd")] = 0.0f;
    // A NaN node value for Player2 at Check counts as zero, so the test expects its nodeEV to be 0
    // + 5.
    flop.EntryOf(flop.check).nodeValues[0] = kNaN;
    const QJsonObject root = flop.Export().value("merged").toObject();
    ASSERT_FALSE(root.isEmpty());
    // With no pairs, the shares come out as 0 rather than a failed export.
    EXPECT_EQ(root.value("globalFreq").toDouble(), 0.0);
    EXPECT_EQ(ChildNamed(root, "Bet 10").value("avgRelFreq").toDouble(), 0.0);
    EXPECT_EQ(ChildNamed(ChildNamed(root, "Bet 10"), "Call").value("globalFreq").toDouble(), 0.0);
    EXPECT_EQ(ChildNamed(root, "Check").value("nodeEV").toDouble(), 5.0);
}

// Calls GetJsonNode on a single node, with the same node's results under every node type.
TEST(ShareExportTest, ShowdownStacksGetHalfTheStartPotAndAnOrphanFoldHasNone)
{
    TreeContext context;
    context.startPot = 10.0f;
    // One hand each, and results whose opponent EVs are their own.
    ShareInRange inRange{};
    ShareWeights weights{};
    // Player1 holds combo 0 and Player2 holds combo 1, each with weight 1, and they share no card.
    inRange[0][0] = inRange[1][1] = true;
    weights[0][0] = weights[1][1] = 1.0f;
    GameNode node;
    // From stacks of 100, a decision node shows 70 and 80; a showdown adds 5 to each, giving 75
    // and 85.
    node.Bets[0] = 30.0f;
    node.Bets[1] = 20.0f;
    NodeInfo& entry = node.strategies[0];
    entry.hasOpponentEV = 1;
    std::fill(std::begin(entry.opponentEV), std::end(entry.opponentEV), 1.0f);
    const struct {
        NodeType type;
        QVariantList stacks;
    } cases[] = {
        {kShowdown, {75.0, 85.0}},
        {kFoldTerminal, {}},
        {kDecision, {70.0, 80.0}},
    };
    for (const auto& c : cases) {
        node.type = c.type;
        const QVariantMap object = ShareExport(context, &node, 100.0f).GetJsonNode(&node, weights, inRange, 1.0f, 1.0f);
        EXPECT_EQ(object.value("stacks").toList(), c.stacks) << c.type;
    }
}

TEST(ShareExportTest, OnlyTreesWherePlayer3NeverActsAreShared)
{
    SharedFlop flop;
    EXPECT_TRUE(SharesOnlyFirstTwoPlayers(flop.root.get()));
    // A child under Call is set on the turn with Player3 to act; the check only covers the flop,
    // so the result stays true.
    flop.root->children.back()->children.back()->children.push_back(new GameNode);
    flop.root->children.back()->children.back()->children.back()->street = kTurn;
    flop.root->children.back()->children.back()->children.back()->curPlayer = 2;   // another street
    EXPECT_TRUE(SharesOnlyFirstTwoPlayers(flop.root.get()));
    // Player3 acting on the flop makes the tree unshareable.
    flop.bet->curPlayer = 2;
    EXPECT_FALSE(SharesOnlyFirstTwoPlayers(flop.root.get()));
    // Asked anyway, the export gives nothing rather than a wrong player.
    EXPECT_TRUE(ShareExport(flop.context, flop.root.get(), 100.0f).CreateJson(flop.root.get()).isEmpty());
}

TEST(ShareExportTest, PairMassCountsEveryPairOfHandsWithoutACommonCard)
{
    InitHandTables();
    // A fixed seed keeps the sparse ranges the same on every run.
    QRandomGenerator random(7);
    std::array<float, kComboCount> hero{};
    std::array<float, kComboCount> villain{};
    // Steps of 1 to 5 leave gaps in both ranges, and the villain's weights are mirrored to the far
    // end of the combo list.
    for (int hand = 0; hand < kComboCount; hand += 1 + int(random.bounded(5))) {
        hero[size_t(hand)] = float(random.generateDouble());
        villain[size_t(kComboCount - 1 - hand)] = float(random.generateDouble());
    }
    // Sums the weight product of every hero and villain combo whose card masks do not overlap;
    // PairMass must match this to a relative 1e-9.
    double naive = 0.0;
    for (int h = 0; h < kComboCount; ++h)
        for (int v = 0; v < kComboCount; ++v)
            if ((ComboMasks[h] & ComboMasks[v]) == 0)
                naive += double(hero[size_t(h)]) * double(villain[size_t(v)]);
    EXPECT_NEAR(PairMass(hero, villain), naive, 1e-9 * naive);
}
