#include "model/formats/SituationReader.h"

#include "model/formats/ByteStream.h"
#include "model/formats/SituationFile.h"
#include "model/formats/StrategiesBlock.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace {

bool IsAmount(float value)
{
    return std::isfinite(value) && value >= 0.0f;
}

bool IsPlayer(qint32 player)
{
    return player >= 0 && player < kPlayerCount;
}

bool IsNodeType(qint32 type)
{
    return type == kFoldTerminal || type == kEndOfStreet || type == kDecision || type == kShowdown;
}

// What a window indexes with or shows: the node's kind, its street (the street of its parent,
// or the next one below an end of street), its players and its amounts.
bool NodeIsSound(const GameNode* n, int street)
{
    if (!IsNodeType(n->type) || n->street != street || street > kRiver || !IsPlayer(n->curPlayer)
        || !IsPlayer(n->actor) || !std::isfinite(n->Bet) || !IsAmount(n->pot) || !std::isfinite(n->streetBet))
        return false;
    for (int p = 0; p < kPlayerCount; ++p)
        if ((n->folded[p] != 0 && n->folded[p] != 1) || !IsAmount(n->Bets[p]))
            return false;
    const int childStreet = n->type == kEndOfStreet ? street + 1 : street;
    for (const GameNode* child : n->children)
        if (!NodeIsSound(child, childStreet))
            return false;
    return true;
}

// Under ICM the two players sit on two different seats, and every amount is one.
bool PayIsSound(const ICMConfig& pay)
{
    if (pay.mode != ICMConfig::Icm)
        return true;
    if (pay.seatPlayer1 == pay.seatPlayer2 || !IsAmount(pay.pot))
        return false;
    for (const std::vector<float>* amounts : {&pay.stacks, &pay.prizes})
        for (float amount : *amounts)
            if (!IsAmount(amount))
                return false;
    return true;
}

bool HeaderIsSound(const TreeBuffer::Header& header)
{
    if (header.numCards < kFlopCardCount || header.numCards > kBoardCardCount || !IsAmount(header.startPot)
        || !PayIsSound(header.icmConfig))
        return false;
    for (float stack : header.playerStacks)
        if (!IsAmount(stack))
            return false;
    for (const auto& range : header.ranges)
        for (float weight : range)
            if (!IsAmount(weight))
                return false;
    return true;
}

// Three different cards.
bool IsFlop(const int (&flop)[kFlopCardCount])
{
    BoardMask seen = 0;
    for (int card : flop) {
        if (card < 0 || card >= kCardCount || (seen & CardBit(card)))
            return false;
        seen |= CardBit(card);
    }
    return true;
}

// A buffer without board whose root is on the flop becomes a tree on `flop`; any other
// buffer is refused.
bool TakeFlop(const int (&flop)[kFlopCardCount], ReadSituation& parsed)
{
    TreeBuffer::Header& header = *parsed.header;
    if (header.numCards != 0 || parsed.root->street != kFlop || !IsFlop(flop))
        return false;
    header.numCards = kFlopCardCount;
    std::fill(std::begin(header.cards), std::end(header.cards), kNoCard);
    std::copy(std::begin(flop), std::end(flop), header.cards);
    return true;
}

// `flop` null: the buffer's own board; otherwise the buffer has none and `flop` stands for it.
bool ReadBuffer(const SituationContext& current, const char* buff, int size, const int (*flop)[kFlopCardCount],
                ReadSituation& read)
{
    ReadSituation parsed;
    parsed.header->betSizings[0] = current.betSizings[0];
    parsed.header->betSizings[1] = current.betSizings[1];
    parsed.header->betSizings[2] = current.betSizings[2];
    parsed.header->icmConfig = current.icmConfig;
    parsed.root.reset(TreeBuffer(parsed.context).ReadTreeBufferWithHeader(buff, size, *parsed.header));
    if (!parsed.root || (flop && !TakeFlop(*flop, parsed)) || !HeaderIsSound(*parsed.header)
        || !NodeIsSound(parsed.root.get(), parsed.header->numCards - kFlopCardCount))
        return false;
    // The strategies readers shift EVs by the start pot under the buffer's pay mode.
    parsed.context.startPot = parsed.header->startPot;
    parsed.context.icmConfig = parsed.header->icmConfig;
    read = std::move(parsed);
    return true;
}

// The preflop engine stores a line's flop tree as the preflop window hands it over, with the
// solved flop in the board places and no card count; the merge compares it in that form.
bool ReadSolvedFlopTree(const SituationContext& current, const QByteArray& tree, ReadSituation& read)
{
    ByteReader in(tree);
    int flop[kFlopCardCount] = {};
    in.seek(kTreeBufferBoardCardsOffset);
    for (int& card : flop)
        in.getI32(card);
    return in.ok() && ReadBuffer(current, tree.constData(), tree.size(), &flop, read);
}

} // namespace

bool ReadSituationBuffer(const SituationContext& current, const char* buff, int size, ReadSituation& read)
{
    return ReadBuffer(current, buff, size, nullptr, read);
}

bool ReadHandedOverFlopTree(const SituationContext& current, const int (&flop)[kFlopCardCount], const char* buff,
                            int size, ReadSituation& read)
{
    return ReadBuffer(current, buff, size, &flop, read);
}

bool ReadSituationFile(const SituationContext& current, const QString& FilePath, ReadSituation& read,
                       qsizetype inflateCap)
{
    quint32 magic = 0;
    QByteArray tree;
    QByteArray strategies;
    ReadSituation parsed;
    if (!ReadSituationBlocks(FilePath, magic, tree, strategies, inflateCap))
        return false;
    const bool treeRead = magic == SituationDescriptionMagic
                              ? ReadSolvedFlopTree(current, tree, parsed)
                              : ReadSituationBuffer(current, tree.constData(), tree.size(), parsed);
    if (!treeRead)
        return false;
    if (!strategies.isEmpty()
        && !ReadStrategiesFromBuffer(parsed.context, strategies.constData(), strategies.size(), nullptr))
        return false;
    read = std::move(parsed);
    return true;
}
