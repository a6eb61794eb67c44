/*
 * Builds the share document in two steps. CreateJson takes each player's range from the range
 * nodes of the given node's street and keeps only hands that have no card on the board and a
 * positive weight. GetJsonNode then walks the street from the tree root, recursing, and carries
 * down reach weights that each acting player's strategy narrows, along with the pair mass at the
 * parent. A node without usable results empties every node above it, so the document is either
 * whole or empty. Free helpers give the pair mass, the compressed upload body and the upload URL.
 */
#include "calc/ShareExport.h"

#include "model/cards/HandTables.h"
#include "model/formats/NodeInfo.h"
#include "model/tree/StrategyLookup.h"

#include <QJsonDocument>
#include <QStringList>
#include <QVariantList>

#include <algorithm>
#include <cmath>

namespace {

// Indices into Bets, into the weight arrays and into the in-range arrays; the document's first
// player is the hero.
constexpr int kHero = 0;
constexpr int kVillain = 1;

// What the document calls a player's figures: a stored value that is no number counts as 0.
float Number(float value) { return std::isnan(value) ? 0.0f : value; }

// Figures shown to three decimals are sent as such.
double Rounded(float value) { return QString::number(double(Number(value)), 'f', 3).toDouble(); }

// A zero whole gives 0 instead of a division by zero; a part of 5 in a whole of 20 gives 0.25.
double Share(double part, double whole) { return whole == 0.0 ? 0.0 : part / whole; }

// Null when the node has no entry for this board.
const NodeInfo* BoardEntry(GameNode* node, BoardMask board)
{
    const auto entry = FindStrategy(node, board);
    return entry == node->strategies.end() ? nullptr : &entry->second;
}

// Only street roots carry a Nash distance: either the tree's root or a node whose parent is on
// another street.
bool IsStreetRoot(const GameNode* node) { return !node->parent || node->parent->street != node->street; }

// An entry flagged as having opponent EVs still counts as having none when every value is NaN.
bool HasOpponentEV(const NodeInfo& entry)
{
    return entry.hasOpponentEV
        && std::any_of(std::begin(entry.opponentEV), std::end(entry.opponentEV),
                       [](float value) { return !std::isnan(value); });
}

// Where a node's figures come from: its own board entry, or for a node without one that is
// its parent's only child, the parent's entry seen from the other side.
struct NodeSource {
    const NodeInfo* entry = nullptr;
    bool own = false;
};

// The node's own entry wins. Borrowing the parent's entry is allowed only when the node is the
// parent's single child; otherwise the source is empty and the export fails.
NodeSource SourceOf(GameNode* node)
{
    if (const NodeInfo* own = BoardEntry(node, node->boardMask))
        return {own, true};
    GameNode* parent = node->parent;
    if (parent && parent->children.size() == 1)
        return {BoardEntry(parent, parent->boardMask), false};
    return {};
}

QString HandText(int hand) { return CardToString(ComboCards[hand][0]) + CardToString(ComboCards[hand][1]); }

// The hands of a player in range, and their weights to three decimals, each joined by ",".
void RangeTexts(const std::array<bool, kComboCount>& inRange, const std::array<float, kComboCount>& weights,
                QString* hands, QString* weightTexts)
{
    QStringList handList;
    QStringList weightList;
    // Hands run in combo order, so the two lists line up index by index.
    for (int hand = 0; hand < kComboCount; ++hand) {
        if (!inRange[size_t(hand)])
            continue;
        handList << HandText(hand);
        weightList << QString::number(double(weights[size_t(hand)]), 'f', 3);
    }
    *hands = handList.join(QLatin1Char(','));
    *weightTexts = weightList.join(QLatin1Char(','));
}

// At a showdown each stack gets half the starting pot back; effStack 100, bets 20 and 20 and
// startPot 10 give 85 and 85. A fold terminal with no parent gets an empty list.
QVariantList Stacks(const GameNode* node, float effStack, float startPot)
{
    if (node->type == kShowdown)
        return {double(effStack - node->Bets[kHero] + startPot / 2), double(effStack - node->Bets[kVillain] + startPot / 2)};
    if (node->type == kFoldTerminal && !node->parent)
        return {};
    return {double(effStack - node->Bets[kHero]), double(effStack - node->Bets[kVillain])};
}

} // namespace

ShareExport::ShareExport(const TreeContext& context, GameNode* treeRoot, float effStack)
    : context_(context), treeRoot_(treeRoot), effStack_(effStack)
{
}

QString ShareExport::CreateJson(GameNode* nGameNode) const
{
    ShareWeights weights{};
    ShareInRange inRange{};
    for (int player : {kHero, kVillain}) {
        // A missing range node, or a range node with no entry for this board, makes the whole
        // export empty.
        GameNode* rangeNode = context_.rangeNodes[nGameNode->street][player];
        const NodeInfo* range = rangeNode ? BoardEntry(rangeNode, nGameNode->boardMask) : nullptr;
        if (!range)
            return {};
        for (int hand = 0; hand < kComboCount; ++hand) {
            // A hand blocked by the board, or with weight 0, stays out of range with weight 0.
            const bool in = (ComboMasks[hand] & nGameNode->boardMask) == 0 && range->strategy[hand] > 0.0f;
            inRange[size_t(player)][size_t(hand)] = in;
            weights[size_t(player)][size_t(hand)] = in ? range->strategy[hand] : 0.0f;
        }
    }
    // The root's pair mass is the denominator of both the global and the relative frequency at the
    // root.
    const float rootMass = float(PairMass(weights[kHero], weights[kVillain]));
    const QVariantMap merged = GetJsonNode(treeRoot_, weights, inRange, rootMass, rootMass);
    if (merged.isEmpty())
        return {};

    QVariantMap spot;
    spot[QStringLiteral("merged")] = merged;
    QString hands;
    QString weightTexts;
    RangeTexts(inRange[kHero], weights[kHero], &hands, &weightTexts);
    spot[QStringLiteral("heroHands")] = hands;
    spot[QStringLiteral("heroWeights")] = weightTexts;
    RangeTexts(inRange[kVillain], weights[kVillain], &hands, &weightTexts);
    spot[QStringLiteral("villainHands")] = hands;
    spot[QStringLiteral("villainWeights")] = weightTexts;
    QString board;
    // Street 0 writes kFlopCardCount cards, and each later street writes one card more.
    for (int i = 0; i < treeRoot_->street + kFlopCardCount; ++i)
        board += CardToString(context_.boardCards[i]);
    spot[QStringLiteral("board")] = board;

    const QVariantMap document{{QStringLiteral("cRiverOut"), spot}};
    return QString::fromUtf8(QJsonDocument::fromVariant(document).toJson(QJsonDocument::Compact));
}

QVariantMap ShareExport::GetJsonNode(GameNode* cNode, const ShareWeights& p, const ShareInRange& bcards, float sumAvg,
                                     float sumReal) const
{
    const int opponent = cNode->curPlayer;   // to act at the node
    const int actor = 1 - opponent;          // acted into it
    if (opponent != kHero && opponent != kVillain)
        return {};   // the document has no place for Player3
    const float startPot = context_.startPot;

    QVariantMap node;
    node[QStringLiteral("action")] = cNode->name;
    node[QStringLiteral("prevStreetCommit")] = 0.0;
    // The document numbers streets from 1.
    node[QStringLiteral("street")] = cNode->street + 1;
    node[QStringLiteral("turn")] = -1;
    node[QStringLiteral("river")] = -1;
    node[QStringLiteral("pot")] = double(startPot + cNode->Bets[kHero] + cNode->Bets[kVillain]);
    node[QStringLiteral("stacks")] = Stacks(cNode, effStack_, startPot);
    node[QStringLiteral("committed")] = QVariantList{double(cNode->Bets[kHero]), double(cNode->Bets[kVillain])};
    // Describes the actor: it is 1 when the villain acted into the node and 0 when the hero did.
    node[QStringLiteral("isVillain")] = opponent == kVillain ? 0 : 1;
    node[QStringLiteral("numChildren")] = int(cNode->children.size());

    const NodeSource source = SourceOf(cNode);
    if (!source.entry)
        return {};
    const NodeInfo& entry = *source.entry;
    // A borrowed parent entry skips these checks; it gives no Nash distance.
    if (source.own) {
        if (IsStreetRoot(cNode))
            node[QStringLiteral("nashDist")] = Rounded(ShownNashDistance(entry));
        if (!HasOpponentEV(entry))
            return {};
    }

    // Seen from the parent, the actor's EVs are the parent's opponent EVs and the other way round.
    const float* actorEV = source.own ? entry.baseEV : entry.opponentEV;
    const float* opponentEV = source.own ? entry.opponentEV : entry.baseEV;
    ShareWeights q = p;
    QVariantList hands;
    for (int hand = 0; hand < kComboCount; ++hand) {
        if (!bcards[size_t(actor)][size_t(hand)])
            continue;
        const float reach = p[size_t(actor)][size_t(hand)];
        // With no strategy the frequency is the reach. With a strategy it is the node's own
        // strategy, or 1 for a borrowed entry. Reach is narrowed only by an own strategy, and a
        // NaN there narrows to 0.
        float frequency = reach;
        if (entry.hasStrategy)
            frequency = source.own ? entry.strategy[hand] : 1.0f;
        if (source.own && entry.hasStrategy)
            q[size_t(actor)][size_t(hand)] = Number(entry.strategy[hand]) * reach;
        hands.append(QVariantMap{{QStringLiteral("ev"), Rounded(actorEV[hand])},
                                 {QStringLiteral("relFreq"), Rounded(frequency)}});
    }
    node[QStringLiteral("hands")] = hands;

    QVariantList opponentRange;
    bool sameAsOwnEV = true;
    // Only the opponent's in-range hands are listed, in combo order.
    for (int hand = 0; hand < kComboCount; ++hand) {
        if (!bcards[size_t(opponent)][size_t(hand)])
            continue;
        sameAsOwnEV = sameAsOwnEV && opponentEV[hand] == actorEV[hand];
        opponentRange.append(QVariantMap{{QStringLiteral("ev"), Rounded(opponentEV[hand])}});
    }
    // Opponent EVs that merely repeat the actor's were never computed.
    if (source.own && sameAsOwnEV)
        return {};
    node[QStringLiteral("oppRange")] = opponentRange;

    // Node values are by player, whichever entry holds them.
    node[QStringLiteral("nodeEV")] = Rounded(Number(entry.nodeValues[actor]) + startPot / 2);
    node[QStringLiteral("nodeOppEV")] = Rounded(Number(entry.nodeValues[opponent]) + startPot / 2);

    // Parent mass 400, node mass 100 and root mass 1000 give avgRelFreq 0.25 and globalFreq 0.1;
    // the node's mass becomes its children's sumReal.
    const float mass = float(PairMass(q[kHero], q[kVillain]));
    node[QStringLiteral("avgRelFreq")] = Rounded(float(Share(mass, sumReal)));
    node[QStringLiteral("globalFreq")] = Rounded(float(Share(mass, sumAvg)));

    QVariantList children;
    // Children on the next street are left out. A failed child fails this node as well, so one gap
    // empties the whole document.
    for (GameNode* child : cNode->children) {
        if (child->street != cNode->street)
            continue;
        const QVariantMap childNode = GetJsonNode(child, q, bcards, sumAvg, mass);
        if (childNode.isEmpty())
            return {};
        children.append(childNode);
    }
    node[QStringLiteral("children")] = children;
    return node;
}

// Recursion stops at street boundaries, so only the root's own street is checked.
bool SharesOnlyFirstTwoPlayers(GameNode* root)
{
    if (root->curPlayer != kHero && root->curPlayer != kVillain)
        return false;
    return std::all_of(root->children.begin(), root->children.end(), [root](GameNode* child) {
        return child->street != root->street || SharesOnlyFirstTwoPlayers(child);
    });
}

// For a hero hand and a villain hand that are the same hand, each weighted 1, the product is 1 and
// the card sums take away 2. Adding the same-hand product of 1 back gives 0, as no such pair can
// exist.
double PairMass(const std::array<float, kComboCount>& hero, const std::array<float, kComboCount>& villain)
{
    // All pairs, less those that share a card; a pair of one hand shares two cards and so was
    // taken away twice.
    double heroTotal = 0.0;
    double villainTotal = 0.0;
    double sameHand = 0.0;
    double heroByCard[kCardCount] = {};
    double villainByCard[kCardCount] = {};
    for (int hand = 0; hand < kComboCount; ++hand) {
        const double h = hero[size_t(hand)];
        const double v = villain[size_t(hand)];
        heroTotal += h;
        villainTotal += v;
        sameHand += h * v;
        for (int card : ComboCards[hand]) {
            heroByCard[card] += h;
            villainByCard[card] += v;
        }
    }
    double sharingCard = 0.0;
    for (int card = 0; card < kCardCount; ++card)
        sharingCard += heroByCard[card] * villainByCard[card];
    return heroTotal * villainTotal - sharingCard + sameHand;
}

// Characters outside Latin-1 are not kept as they are by toLatin1.
QByteArray ShareUploadBody(const QString& json) { return qCompress(json.toLatin1(), 9); }

QUrl ShareUploadUrl(const QString& host)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    // In strict mode a malformed authority leaves the host empty. That case, and an authority with
    // user info, yields an invalid URL.
    url.setAuthority(host.trimmed(), QUrl::StrictMode);
    url.setPath(QStringLiteral("/grb/send.php"));
    if (url.host().isEmpty() || !url.userInfo().isEmpty())
        return QUrl();
    return url;
}
