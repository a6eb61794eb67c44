#pragma once

#include <QtGlobal>

#include <vector>

// Seven-card hand strength as a walk through one table of 32-bit entries, one read per card.
// Cards are numbered 1..52 (CardIndex + 1). Each set of up to six cards seen so far has a
// row of 53 entries; the entry of the next card is the offset of the row of the larger set,
// and in a row of six cards it is the strength of the seven cards: larger is stronger, and
// hands of equal poker value have equal strength. The entry of a card the set is known to
// hold is 0. The walk starts at the row of the empty set, kStartState.
class HandRankTable {
public:
    static constexpr int kRowWidth = 53;
    static constexpr int kStartState = kRowWidth;

    // The process-wide table: built by the first caller (from any thread), read-only after.
    static const HandRankTable& Instance();

    // The value after one more card (a CardIndex): a row offset, or the strength once the
    // seventh card is in.
    int Next(int value, int card) const { return entries_[size_t(value + card + 1)]; }
    // Walks `count` cards on from `value`.
    int Walk(int value, const int* cards, int count) const;

    const std::vector<qint32>& Entries() const { return entries_; }

private:
    HandRankTable();

    std::vector<qint32> entries_;
};

// The strength the table gives seven distinct cards (CardIndex), computed without it: for
// callers that rank few enough hands not to need the table's 124 MiB in memory.
int SevenCardStrength(const int cards[7]);
