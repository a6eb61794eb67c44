/*
 * Feeds pasted tournament hand histories to parse_flop_information and checks the stacks, the two
 * seat indexes and the pot it reports as the flop begins. Each sample is a preflop fragment joined
 * to one shared flop-and-summary tail, some rewritten with CRLF line ends, and the case comments
 * work out the expected numbers. The second test builds hands that must be refused, mostly by
 * replacing one action in a valid sample, and requires every output to keep its prior value when
 * the parser returns false.
 */
#include "model/handhistory/HandHistoryParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every hand continues past the flop; the parser must not read that part.
const char kFlopAndRest[] = R"(*** FLOP *** [7c 8d 2s]
East: bets 100
West: folds
Uncalled bet (100) returned to East
*** SUMMARY ***
Seat 2: East (button) collected (150)
)";

// Joins a preflop fragment to the shared flop tail, so each sample reaches the flop marker and
// carries text after it.
std::string Hand(const char* preflop) { return std::string(preflop) + kFlopAndRest; }

// Inserts a carriage return before each newline, so the same hand can be fed with CRLF line ends.
std::string WithCrLf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// Four-max with antes: the raiser's ante stays in the pot and out of his raise.
const char kFourMaxAntes[] = R"(PokerStars Hand #1001: Tournament #77, Hold'em No Limit - Level III (10/20) - 2026/12/01 20:00:00 ET
Table '77 1' 4-max Seat #2 is the button
Seat 1: North (800 in chips)
Seat 2: East (950 in chips)
Seat 3: South (640 in chips)
Seat 4: West (720 in chips)
North: posts the ante 5
East: posts the ante 5
South: posts the ante 5
West: posts the ante 5
South: posts small blind 10
West: posts big blind 20
*** HOLE CARDS ***
Dealt to North [Ah Kd]
North: folds
East: raises 40 to 60
South: folds
West: calls 40
)";

// Three-handed: the button limps, the small blind folds, the big blind checks.
const char kThreeHandedLimp[] = R"(Table 'T' 9-max Seat #1 is the button
Seat 1: Ann (1500 in chips)
Seat 2: Bob (2000 in chips)
Seat 3: Cid (1000 in chips)
Ann: posts the ante 2
Bob: posts the ante 2
Cid: posts the ante 2
Bob: posts small blind 10
Cid: posts big blind 20
*** HOLE CARDS ***
Ann: calls 20
Bob said, "calls 500 if you dare"
Bob: folds
Cid: checks
)";

// Six players on seats with gaps; the small blind moves all-in over a raise and is called.
const char kSixMaxAllIn[] = R"(Table 'T' 9-max Seat #5 is the button
Seat 1: Amy (3000 in chips)
Seat 2: Ben (1200 in chips)
Seat 3: Cat (2500 in chips)
Seat 5: Dan (4000 in chips)
Seat 6: Eve (900 in chips)
Seat 8: Fay (2200 in chips)
Amy: posts the ante 25
Ben: posts the ante 25
Cat: posts the ante 25
Dan: posts the ante 25
Eve: posts the ante 25
Fay: posts the ante 25
Eve: posts small blind 50
Fay: posts big blind 100
*** HOLE CARDS ***
Amy: folds
Ben: raises 100 to 200
Cat: folds
Dan: folds
Eve: raises 675 to 875 and is all-in
Fay: folds
Ben: calls 675
)";

// Heads-up: the button posts the small blind and acts first.
const char kHeadsUp[] = R"(PokerStars Hand #1002: Tournament #77 - Level X (100/200)
Table '77 3' 9-max Seat #2 is the button
Seat 1: Hero (5000 in chips)
Seat 2: Villain (3000 in chips)
Villain: posts small blind 100
Hero: posts big blind 200
*** HOLE CARDS ***
Dealt to Hero [Qs Qh]
Villain: raises 300 to 500
Hero: calls 300
)";

// The small blind shoves for less; the big blind's re-raise is partly returned.
const char kUncalledReturn[] = R"(Table 'T' 6-max Seat #4 is the button
Seat 1: Ann (800 in chips)
Seat 2: Bob (3000 in chips)
Seat 4: Cid (2000 in chips)
Ann: posts small blind 20
Bob: posts big blind 40
*** HOLE CARDS ***
Cid: raises 80 to 120
Ann: raises 680 to 800 and is all-in
Bob: raises 1200 to 2000
Cid: folds
Uncalled bet (1200) returned to Bob
)";

// The big blind re-raises and is four-bet: each raise adds only the chips above his bet.
const char kFourBet[] = R"(Table 'T' 4-max Seat #1 is the button
Seat 1: Avi (1000 in chips)
Seat 2: Bea (1000 in chips)
Seat 3: Col (1000 in chips)
Seat 4: Dov (1000 in chips)
Bea: posts small blind 10
Col: posts big blind 20
Dov: raises 20 to 40
Avi: folds
Bea: folds
Col: raises 80 to 120
Dov: raises 200 to 320
Col: calls 200
)";

// A hand that ended before the flop, copied together with the next one.
const char kEarlierHandThenFourBet[] = R"(Table 'T' 4-max Seat #4 is the button
Seat 1: Avi (1010 in chips)
Seat 2: Bea (1000 in chips)
Seat 3: Col (1000 in chips)
Seat 4: Dov (990 in chips)
Avi: posts small blind 10
Bea: posts big blind 20
Col: folds
Dov: folds
Avi: folds
Uncalled bet (10) returned to Bea
*** SUMMARY ***
Seat 1: Avi (small blind) folded before Flop

)";

// No button line and no blinds: the third seat line acts first.
const char kNoButtonNoBlinds[] = R"(Seat 1: Ann (500 in chips)
Seat 2: Bob (600 in chips)
Seat 3: Cid (700 in chips)
Seat 4: Dee (800 in chips)
Ann: bets 50
Bob: folds
Cid: folds
Dee: calls 50
)";

// One expected parse. Stacks and seat indexes follow preflop acting order, not seat numbers: in
// the heads-up case the button Villain acts first, so his 2500 comes before Hero's 4500.
struct ParsedCase {
    const char* label;
    std::string text;
    std::vector<float> stacks;
    // Indexes of the two players left at the flop, lower first in every case here; in the four-bet
    // hand Dov acts first (0) and the big blind Col last (3).
    int seats[2];
    // Everything put in before the flop, antes included, minus any bet returned uncalled.
    float pot;
};

} // namespace

TEST(HandHistoryParserTest, StacksSeatsAndPotAtTheFlop)
{
    // With no button line the order starts at the third seat line: Cid 700, Dee 800 - 50, Ann 500
    // - 50, Bob 600, and Dee and Ann (1, 2) see the flop.
    const ParsedCase cases[] = {
        // East 950 - 5 - 60, not 950 - 60; pot 4x5 + 10 + 20 + 60 + 40.
        {"four-max with antes", Hand(kFourMaxAntes), {795, 885, 625, 655}, {1, 3}, 150},
        {"four-max, CRLF line ends", WithCrLf(Hand(kFourMaxAntes)), {795, 885, 625, 655}, {1, 3}, 150},
        // Button, small blind, big blind; pot 3x2 + 10 + 20 + 20.
        {"three-handed limp", Hand(kThreeHandedLimp), {1478, 1988, 978}, {0, 2}, 56},
        // Eve: 900 - 25 - 50 - 825 = 0; Ben 1200 - 25 - 200 - 675; pot 6x25 + 50 + 100 + 200 + 825 + 675.
        {"six seats, all-in and call", Hand(kSixMaxAllIn), {2975, 300, 2475, 3975, 0, 2075}, {1, 4}, 2000},
        // Villain 3000 - 500, Hero 5000 - 500.
        {"heads-up, CRLF line ends", WithCrLf(Hand(kHeadsUp)), {2500, 4500}, {0, 1}, 1000},
        // Bob keeps 3000 - 2000 + 1200; pot 800 + 800 + 120.
        {"uncalled bet returned", Hand(kUncalledReturn), {1880, 0, 2200}, {1, 2}, 1720},
        // Col 1000 - 320 (his big blind counted once); pot 10 + 320 + 320.
        {"re-raise by the big blind", Hand(kFourBet), {680, 1000, 990, 680}, {0, 3}, 650},
        {"earlier hand pasted before", std::string(kEarlierHandThenFourBet) + Hand(kFourBet),
         {680, 1000, 990, 680}, {0, 3}, 650},
        {"no button and no blinds", Hand(kNoButtonNoBlinds), {700, 750, 450, 600}, {1, 2}, 100},
    };
    for (const ParsedCase& c : cases) {
        std::vector<float> stacks;
        // The seats start at -1 so a parse that reports success without writing them fails the
        // comparison.
        int seats[2] = {-1, -1};
        float pot = 0.0f;
        // ASSERT stops the test at the first case the parser refuses, so the label names the one
        // that failed.
        ASSERT_TRUE(parse_flop_information(QString::fromStdString(c.text), stacks, seats, pot)) << c.label;
        EXPECT_EQ(stacks, c.stacks) << c.label;
        EXPECT_EQ(seats[0], c.seats[0]) << c.label;
        EXPECT_EQ(seats[1], c.seats[1]) << c.label;
        // The pot is compared exactly; every expected value here is a whole number of chips.
        EXPECT_EQ(pot, c.pot) << c.label;
    }
}

TEST(HandHistoryParserTest, RefusedHandsLeaveTheOutputsAlone)
{
    std::string sixMaxBothAllIn = kSixMaxAllIn;
    // Each variant replaces exactly the matched text (14 characters for the call line) to break
    // one rule; with Ben's call also all-in, neither remaining player has chips behind for the
    // flop.
    sixMaxBothAllIn.replace(sixMaxBothAllIn.find("Ben: calls 675"), 14, "Ben: calls 675 and is all-in");
    std::string threeSeeTheFlop = kThreeHandedLimp;
    // Bob completing his small blind leaves three players for the flop instead of two.
    threeSeeTheFlop.replace(threeSeeTheFlop.find("Bob: folds"), 10, "Bob: calls 10");
    std::string oneSeesTheFlop = kThreeHandedLimp;
    // With Cid folding, Ann alone sees the flop.
    oneSeesTheFlop.replace(oneSeesTheFlop.find("Cid: checks"), 11, "Cid: folds");
    std::string duplicateName = kThreeHandedLimp;
    duplicateName.replace(duplicateName.find("Seat 3: Cid"), 11, "Seat 3: Ann");
    std::string unseatedName = kThreeHandedLimp;
    // Zed has no seat line.
    unseatedName.replace(unseatedName.find("Cid: checks"), 11, "Zed: checks");
    std::string raiseBelowBet = kFourBet;
    // Dov's raise to 30 is below the 120 Col already bet.
    raiseBelowBet.replace(raiseBelowBet.find("raises 200 to 320"), 17, "raises 200 to 30");
    std::string moreThanHisChips = kHeadsUp;
    // Hero has 4800 left after his big blind, so a call of 5300 cannot be paid.
    moreThanHisChips.replace(moreThanHisChips.find("Hero: calls 300"), 15, "Hero: calls 5300");

    // Also refused: a fragment with no flop marker, a flop with no seats before it, and chip
    // counts written with thousands separators.
    const struct {
        const char* label;
        std::string text;
    } cases[] = {
        {"no flop marker", kFourMaxAntes},
        {"empty text", ""},
        {"flop marker only", "*** FLOP *** [2c 3d 4h]\n"},
        {"no seat lines", Hand("Seat #1 is the button\nAnn: folds\n")},
        {"one seat line", Hand("Seat #1 is the button\nSeat 1: Ann (500 in chips)\n")},
        {"both remaining players all-in", Hand(sixMaxBothAllIn.c_str())},
        {"three players see the flop", Hand(threeSeeTheFlop.c_str())},
        {"one player sees the flop", Hand(oneSeesTheFlop.c_str())},
        {"two seat lines with one name", Hand(duplicateName.c_str())},
        {"action by a name without a seat", Hand(unseatedName.c_str())},
        {"raise below the bet already made", Hand(raiseBelowBet.c_str())},
        {"call of more than the chips", Hand(moreThanHisChips.c_str())},
        {"chip counts with separators", Hand("Seat 1: Ann (1,500 in chips)\nSeat 2: Bob (2,000 in chips)\n")},
    };
    for (const auto& c : cases) {
        // Values no refusal may overwrite; the one-element vector also shows the stacks are not
        // cleared on failure.
        std::vector<float> stacks = {7.0f};
        int seats[2] = {-1, -1};
        float pot = 3.0f;
        EXPECT_FALSE(parse_flop_information(QString::fromStdString(c.text), stacks, seats, pot)) << c.label;
        EXPECT_EQ(stacks, std::vector<float>{7.0f}) << c.label;
        EXPECT_EQ(seats[0], -1) << c.label;
        EXPECT_EQ(seats[1], -1) << c.label;
        EXPECT_EQ(pot, 3.0f) << c.label;
    }
}
