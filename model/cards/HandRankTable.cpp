#include "model/cards/HandRankTable.h"

#include "model/cards/Cards.h"

#include <QtAlgorithms>

#include <algorithm>
#include <thread>

namespace {

constexpr int kHandSize = 7;
constexpr int kSixCards = kHandSize - 1;
constexpr size_t kMaxWorkers = 8;
constexpr int kFlushSize = 5;
constexpr int kRankBits = 3;
constexpr int kSuitBits = kRankCount;
constexpr int kAllRanks = (1 << kRankCount) - 1;

// A set of cards as far as it can still matter for the seven-card strength: the number
// of cards of each rank, and the ranks held in each suit that can still reach five cards
// with the cards to come. A suit that cannot is stored as 0 and stays 0, so sets that
// differ only in the suits of such cards share one row.
struct StateKey {
    quint64 rankCounts = 0; // 3 bits per rank
    quint64 suitRanks = 0;  // 13 bits per suit

    bool operator==(const StateKey& other) const
    {
        return rankCounts == other.rankCounts && suitRanks == other.suitRanks;
    }
};

int RankCount(const StateKey& key, int rank) { return int(key.rankCounts >> (kRankBits * rank)) & 7; }
int SuitRanks(const StateKey& key, int suit) { return int(key.suitRanks >> (kSuitBits * suit)) & kAllRanks; }
int PopCount(int bits) { return int(qPopulationCount(quint32(bits))); }

bool CanStillFlush(int cardsInSuit, int cardsSeen) { return cardsInSuit + (kHandSize - cardsSeen) >= kFlushSize; }

// A state with what every one of its transitions asks: which suits it still tracks.
class State {
public:
    State(const StateKey& key, int cardsSeen) : key_(key), cardsSeen_(cardsSeen)
    {
        for (int suit = 0; suit < kSuitCount; ++suit) {
            suitCounts_[suit] = PopCount(SuitRanks(key, suit));
            tracked_[suit] = CanStillFlush(suitCounts_[suit], cardsSeen);
            untracked_ += tracked_[suit] ? 0 : 1;
        }
    }

    // Whether the set certainly holds the card. For a suit no longer tracked this is known
    // only when every untracked suit must hold the card's rank.
    bool holds(int card) const
    {
        const int rank = CardRank(card);
        if (tracked_[CardSuit(card)])
            return SuitRanks(key_, CardSuit(card)) & (1 << rank);
        int trackedWithRank = 0;
        for (int suit = 0; suit < kSuitCount; ++suit)
            if (tracked_[suit] && (SuitRanks(key_, suit) & (1 << rank)))
                ++trackedWithRank;
        return RankCount(key_, rank) - trackedWithRank == untracked_;
    }

    bool tracks(int suit) const { return tracked_[suit]; }

    StateKey add(int card) const
    {
        StateKey next;
        next.rankCounts = key_.rankCounts + (quint64(1) << (kRankBits * CardRank(card)));
        for (int suit = 0; suit < kSuitCount; ++suit) {
            if (!tracked_[suit])
                continue;
            const bool inSuit = suit == CardSuit(card);
            if (CanStillFlush(suitCounts_[suit] + (inSuit ? 1 : 0), cardsSeen_ + 1)) {
                const int ranks = SuitRanks(key_, suit) | (inSuit ? 1 << CardRank(card) : 0);
                next.suitRanks |= quint64(ranks) << (kSuitBits * suit);
            }
        }
        return next;
    }

private:
    StateKey key_;
    int cardsSeen_;
    int suitCounts_[kSuitCount];
    bool tracked_[kSuitCount];
    int untracked_ = 0;
};

// Strength encoding: the category above five 4-bit ranks, most significant first.
enum Category {
    kHighCard = 1,
    kOnePair,
    kTwoPair,
    kThreeOfAKind,
    kStraight,
    kFlush,
    kFullHouse,
    kFourOfAKind,
    kStraightFlush,
};

class StrengthCode {
public:
    explicit StrengthCode(Category category) : code_(category), length_(0) {}

    StrengthCode& rank(int rank)
    {
        code_ = code_ << 4 | rank;
        ++length_;
        return *this;
    }
    // The highest `count` ranks of a rank mask.
    StrengthCode& highest(int ranks, int count)
    {
        for (int r = kRankCount - 1; r >= 0 && count > 0; --r) {
            if (ranks & (1 << r)) {
                rank(r);
                --count;
            }
        }
        return *this;
    }
    int value() const { return code_ << (4 * (kFlushSize - length_)); }

private:
    int code_;
    int length_;
};

// Top rank of the highest five-rank run (the five for A-2-3-4-5), -1 when there is none.
int StraightTop(int ranks)
{
    const int slots = ranks << 1 | ranks >> (kRankCount - 1); // the ace also plays below the deuce
    for (int top = kRankCount; top >= 4; --top)
        if ((slots >> (top - 4) & 0x1F) == 0x1F)
            return top - 1;
    return -1;
}

int HighestRank(int ranks) { return ranks ? 31 - int(qCountLeadingZeroBits(quint32(ranks))) : -1; }
// The ranks without one rank, or unchanged for no rank (-1).
int Without(int ranks, int rank) { return rank < 0 ? ranks : ranks & ~(1 << rank); }

// The ranks of a set of cards by how many cards of each it holds (index 0 unused).
struct RankGroups {
    int byCount[5] = {};

    explicit RankGroups(const StateKey& cards)
    {
        for (int r = 0; r < kRankCount; ++r)
            byCount[RankCount(cards, r)] |= 1 << r;
    }
    RankGroups withCard(int rank) const
    {
        RankGroups more = *this;
        for (int count = 3; count >= 0; --count) {
            if (more.byCount[count] & (1 << rank)) {
                more.byCount[count] &= ~(1 << rank);
                more.byCount[count + 1] |= 1 << rank;
                break;
            }
        }
        return more;
    }
};

// Poker value of five to seven cards given by their rank groups and the ranks of a suit
// that holds five or more of them (0 when none does).
int EvaluateHand(const RankGroups& ranks, int flushRanks)
{
    if (flushRanks && StraightTop(flushRanks) >= 0)
        return StrengthCode(kStraightFlush).rank(StraightTop(flushRanks)).value();

    const int* byCount = ranks.byCount;
    const int present = byCount[1] | byCount[2] | byCount[3] | byCount[4];
    const int quads = HighestRank(byCount[4]);
    const int trips = HighestRank(byCount[3]);
    const int pairsAndSpareTrips = Without(byCount[3], trips) | byCount[2];

    if (quads >= 0)
        return StrengthCode(kFourOfAKind).rank(quads).highest(Without(present, quads), 1).value();
    if (trips >= 0 && pairsAndSpareTrips)
        return StrengthCode(kFullHouse).rank(trips).rank(HighestRank(pairsAndSpareTrips)).value();
    if (flushRanks)
        return StrengthCode(kFlush).highest(flushRanks, 5).value();
    if (StraightTop(present) >= 0)
        return StrengthCode(kStraight).rank(StraightTop(present)).value();
    if (trips >= 0)
        return StrengthCode(kThreeOfAKind).rank(trips).highest(Without(present, trips), 2).value();
    if (PopCount(byCount[2]) >= 2) {
        const int high = HighestRank(byCount[2]);
        const int low = HighestRank(Without(byCount[2], high));
        return StrengthCode(kTwoPair).rank(high).rank(low)
            .highest(Without(Without(present, high), low), 1).value();
    }
    if (byCount[2]) {
        const int pair = HighestRank(byCount[2]);
        return StrengthCode(kOnePair).rank(pair).highest(Without(present, pair), 3).value();
    }
    return StrengthCode(kHighCard).highest(present, 5).value();
}

// The states of one level in order of first arrival, found by key through open addressing
// with linear probing; a slot holds a position in that order, or -1.
class LevelIndex {
public:
    explicit LevelIndex(size_t expected) { rehash(std::max<size_t>(64, expected * 2)); }

    // The key's position in arrival order; a new key is appended.
    int findOrAdd(const StateKey& key)
    {
        if ((states_.size() + 1) * 2 > slots_.size())
            rehash(slots_.size() * 2);
        qint32& slot = probe(key);
        if (slot < 0) {
            slot = qint32(states_.size());
            states_.push_back(key);
        }
        return slot;
    }

    std::vector<StateKey> takeStates() { return std::move(states_); }

private:
    // The slot that holds the key, or the empty slot where it belongs.
    qint32& probe(const StateKey& key)
    {
        const quint64 mixed = key.rankCounts * 0x9E3779B97F4A7C15ull ^ key.suitRanks * 0xC2B2AE3D27D4EB4Full;
        const size_t mask = slots_.size() - 1;
        for (size_t i = size_t(mixed ^ mixed >> 29) & mask;; i = (i + 1) & mask)
            if (slots_[i] < 0 || states_[size_t(slots_[i])] == key)
                return slots_[i];
    }

    void rehash(size_t capacity)
    {
        size_t powerOfTwo = 1;
        while (powerOfTwo < capacity)
            powerOfTwo *= 2;
        slots_.assign(powerOfTwo, -1);
        for (size_t i = 0; i < states_.size(); ++i)
            probe(states_[i]) = qint32(i);
    }

    std::vector<qint32> slots_;
    std::vector<StateKey> states_;
};

int RowOffset(int stateId) { return HandRankTable::kRowWidth * (stateId + 1); }

// Fills the row of a state below six cards with the rows of the states one card on.
// Cards of one rank in the suits no longer tracked all lead to one state, looked up once.
void LinkRow(const State& state, qint32* row, LevelIndex& nextLevel, int nextFirstId)
{
    for (int rank = 0; rank < kRankCount; ++rank) {
        qint32 untrackedNext = 0;
        for (int suit = 0; suit < kSuitCount; ++suit) {
            const int card = MakeCard(rank, suit);
            if (state.holds(card))
                continue;
            const bool shared = !state.tracks(suit);
            if (shared && untrackedNext) {
                row[card + 1] = untrackedNext;
                continue;
            }
            row[card + 1] = RowOffset(nextFirstId + nextLevel.findOrAdd(state.add(card)));
            if (shared)
                untrackedNext = row[card + 1];
        }
    }
}

// Fills the row of a six-card state with the strengths of the seven cards.
void FillStrengthRow(const StateKey& sixCards, qint32* row)
{
    const State state(sixCards, kSixCards);
    const RankGroups ranks(sixCards);
    for (int card = 0; card < kCardCount; ++card) {
        if (state.holds(card))
            continue;
        // With the seventh card in, only a suit holding five or more keeps its ranks.
        const StateKey hand = state.add(card);
        int flushRanks = 0;
        for (int suit = 0; suit < kSuitCount; ++suit)
            flushRanks |= SuitRanks(hand, suit);
        row[card + 1] = EvaluateHand(ranks.withCard(CardRank(card)), flushRanks);
    }
}

// Grows to `size` entries without the spare capacity of a growing vector.
void GrowTo(std::vector<qint32>& entries, size_t size)
{
    entries.reserve(size);
    entries.resize(size);
}

} // namespace

int SevenCardStrength(const int cards[kHandSize])
{
    StateKey key;
    int suitRanks[kSuitCount] = {};
    for (int i = 0; i < kHandSize; ++i) {
        key.rankCounts += quint64(1) << (kRankBits * CardRank(cards[i]));
        suitRanks[CardSuit(cards[i])] |= 1 << CardRank(cards[i]);
    }
    int flushRanks = 0;
    for (int ranks : suitRanks)
        if (PopCount(ranks) >= kFlushSize)
            flushRanks = ranks;
    return EvaluateHand(RankGroups(key), flushRanks);
}

const HandRankTable& HandRankTable::Instance()
{
    static const HandRankTable table;
    return table;
}

int HandRankTable::Walk(int value, const int* cards, int count) const
{
    for (int i = 0; i < count; ++i)
        value = Next(value, cards[i]);
    return value;
}

// Breadth first over the number of cards seen: every state of one level gets its row, whose
// entries name the rows of the next level; those states get their ids as they are first
// reached. The rows of six cards hold the strengths.
HandRankTable::HandRankTable()
{
    std::vector<StateKey> level{StateKey{}};
    int firstId = 0; // id of level[0]; ids run on consecutively through the levels
    for (int cardsSeen = 0; cardsSeen < kSixCards; ++cardsSeen) {
        const int nextFirstId = firstId + int(level.size());
        GrowTo(entries_, size_t(RowOffset(nextFirstId)));
        LevelIndex nextLevel(level.size() * 3);
        for (size_t s = 0; s < level.size(); ++s)
            LinkRow(State(level[s], cardsSeen), entries_.data() + RowOffset(firstId + int(s)),
                    nextLevel, nextFirstId);
        level = nextLevel.takeStates();
        firstId = nextFirstId;
    }

    // The strength rows are most of the work and independent of each other.
    GrowTo(entries_, size_t(RowOffset(firstId + int(level.size()))));
    const size_t workers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMaxWorkers);
    const size_t share = (level.size() + workers - 1) / workers;
    std::vector<std::thread> threads;
    for (size_t begin = 0; begin < level.size(); begin += share) {
        threads.emplace_back([this, &level, firstId, begin, end = std::min(begin + share, level.size())] {
            for (size_t s = begin; s < end; ++s)
                FillStrengthRow(level[s], entries_.data() + RowOffset(firstId + int(s)));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
}
