#include "engine/program/MorvaskFlopFiles.h"

#include "engine/program/ResultBlock.h"
#include "engine/program/TreeBufferSituation.h"
#include "model/cards/Cards.h"
#include "model/formats/ByteStream.h"
#include "model/formats/SituationFile.h"
#include "model/formats/TreeBuffer.h"
#include "model/formats/Zlib.h"
#include "model/preflop/PreflopFlopTree.h"
#include "model/preflop/PreflopStrategiesBlock.h"
#include "model/tree/TreeWalks.h"

#include <QDir>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace {

// The flop's cards in the header's board places, the only header figures a flop tree of the
// window leaves open; the merge blanks them again before it compares.
void PutFlopCards(QByteArray& tree, const std::vector<int>& cards)
{
    QByteArray words;
    ByteWriter out(words);
    for (int place = 0; place < kBoardCardCount; ++place)
        out.putI32(place < int(cards.size()) ? cards[size_t(place)] : kNoCard);
    tree.replace(kTreeBufferBoardCardsOffset, words.size(), words);
}

QString FlopFileName(const std::vector<int>& cards)
{
    QString name;
    for (int card : cards)
        name += CardToString(card);
    return name + QStringLiteral(".bin");
}

// The nodes of two trees of the same shape, in pre-order.
void PairNodes(const GameNode* from, const GameNode* to, std::map<const GameNode*, const GameNode*>& pairs)
{
    pairs[from] = to;
    for (size_t c = 0; c < from->children.size() && c < to->children.size(); ++c)
        PairNodes(from->children[c], to->children[c], pairs);
}

// The preflop game values a flop from the hand's start: what the pot pays a player back less
// all he put in, before the flop too, so the players' values add up to nothing. The main
// window's files count from the start of their situation, here the flop: each player's share
// of what the pot pays out, adding up to the pot. The chips each put in before the flop (the
// flop root's commitments) are given back to every value of his; a player who folded before
// the flop has then none.
void CountFromTheFlop(SolverEntry& entry, const GameNode* flopRoot)
{
    for (int p = 0; p < kPlayerCount; ++p) {
        const float beforeTheFlop = flopRoot->Bets[p];
        entry.nodeValues[p] += beforeTheFlop;
        for (float& ev : entry.ev[size_t(p)])
            ev += beforeTheFlop;
    }
}

// The result with its nodes taken from the tree that `situation` read, which the flop tree it
// was solved on was written into, and its values in the main window's terms.
SolverResult OnSituationTree(const SolverResult& solved, const GameNode* solvedRoot,
                             const TreeBufferSituation& situation)
{
    std::map<const GameNode*, const GameNode*> pairs;
    PairNodes(solvedRoot, situation.Root(), pairs);
    SolverResult result;
    result.iterations = solved.iterations;
    result.seconds = solved.seconds;
    result.nashDistance = solved.nashDistance;
    result.nashDistances = solved.nashDistances;
    result.hands = solved.hands;
    for (SolverEntry entry : solved.entries) {
        const auto paired = pairs.find(entry.node);
        if (paired == pairs.end())
            continue;
        entry.node = paired->second;
        CountFromTheFlop(entry, solvedRoot);
        result.AddEntry(std::move(entry));
    }
    return result;
}

// What the description shows of a player's range: his reach into the flop, as the buffer's
// header holds it.
std::unique_ptr<GameNode> RangeStub(const float* range, BoardMask board)
{
    auto stub = std::make_unique<GameNode>();
    std::copy(range, range + kComboCount, stub->strategies[board].strategy);
    return stub;
}

QByteArray FlopDescription(const TreeBufferSituation& situation, const DealtFlop& flop)
{
    SituationContext describing;
    std::copy(flop.cards.begin(), flop.cards.end(), describing.boardCards);
    describing.startPot = situation.StartPot();
    std::unique_ptr<GameNode> stubs[2];
    for (int p = 0; p < 2; ++p) {
        stubs[p] = RangeStub(situation.Range(p), situation.Root()->boardMask);
        describing.rangeNodes[kFlop][p] = stubs[p].get();
    }
    float effStack = std::numeric_limits<float>::max();
    for (int p = 0; p < kPlayerCount; ++p)
        if (situation.InHand(p))
            effStack = std::min(effStack, situation.Header().playerStacks[p]);
    QByteArray description;
    GameNode* root = const_cast<GameNode*>(situation.Root());
    GenDesription(describing, root, effStack, description);
    return description;
}

} // namespace

MorvaskFlopFiles::MorvaskFlopFiles(const QByteArray& treeBuffer, const QByteArray& strategies)
{
    std::unique_ptr<PreflopBufferContents> contents
        = ReadPreflopTreeBuffer(treeBuffer.constData(), treeBuffer.size(), QStringList());
    if (!contents) {
        error_ = QStringLiteral("The tree buffer cannot be read for the flop files");
        return;
    }
    // The window's plans are the buffer's, named or not: the window wrote the buffer with them.
    std::copy(std::begin(contents->betSizings), std::end(contents->betSizings), context_.betSizings);
    tree_ = AdoptPreflopBuffer(context_, std::move(*contents));
    // The window writes a line's flop tree with the ranges the result leaves at the flop.
    if (!ReadPreflopStrategies(context_.records.nodeIdMap, strategies.constData(), strategies.size()))
        error_ = QStringLiteral("The result cannot be filed for the flop files");
}

MorvaskFlopFiles::~MorvaskFlopFiles()
{
    if (tree_.root)
        DeleteTree(tree_.root);
}

QStringList MorvaskFlopFiles::Save(PreflopSolver& solver, const QString& topFolder,
                                   const std::function<void()>& flopDone)
{
    if (!error_.isEmpty())
        return {error_};
    QStringList errors;
    solver.ForEachSolvedFlop([&](const GameNode* flopRoot, const DealtFlop& flop, const SolverResult& result) {
        const QString error = SaveFlop(flopRoot, flop, result, topFolder);
        if (!error.isEmpty())
            errors << error;
        if (flopDone)
            flopDone();
    });
    return errors;
}

// The reason it failed; empty when it was written or has nothing to be written for: no folder
// to go to, or no play left on the flop, where "Merge Flops" never looks.
QString MorvaskFlopFiles::SaveFlop(const GameNode* flopRoot, const DealtFlop& flop, const SolverResult& result,
                                   const QString& topFolder)
{
    GameNode* closing = AdoptedClosing(flopRoot);
    if (!closing || !HasFlopPlay(closing, context_.playerStacks, context_.playerBets))
        return QString();
    const QString folder = LineFolder(topFolder, closing);
    if (folder.isEmpty())
        return QString();
    if (!QDir().mkpath(folder))
        return QStringLiteral("Cannot create %1").arg(QDir::toNativeSeparators(folder));
    QString error;
    WriteFlop(flopRoot, closing, flop, result, folder, error);
    return error;
}

// The line's closing node in the adopted tree: the same names from the preflop root down.
GameNode* MorvaskFlopFiles::AdoptedClosing(const GameNode* flopRoot) const
{
    QStringList names;
    for (const GameNode* node = flopRoot->parent; node && node->parent; node = node->parent)
        names.prepend(node->name);
    GameNode* node = tree_.preflopRoot;
    for (const QString& name : names) {
        const auto child = std::find_if(node->children.begin(), node->children.end(),
                                        [&name](const GameNode* c) { return c->name == name; });
        if (child == node->children.end())
            return nullptr;
        node = *child;
    }
    return FlopTreeOf(node) ? node : nullptr;
}

// Empty when a node's name cannot name a folder.
QString MorvaskFlopFiles::LineFolder(const QString& topFolder, const GameNode* closing) const
{
    QStringList names;
    for (const GameNode* node = closing; node; node = node->parent) {
        if (!IsFolderSafeName(node->name))
            return QString();
        names.prepend(node->name);
        if (node == tree_.preflopRoot) {
            if (!node->parent || !IsFolderSafeName(node->parent->name))
                return QString();
            names.prepend(node->parent->name);
            break;
        }
    }
    QDir folder(topFolder);
    return folder.filePath(names.join(QLatin1Char('/')));
}

bool MorvaskFlopFiles::WriteFlop(const GameNode* solvedRoot, const GameNode* closing, const DealtFlop& flop,
                                 const SolverResult& result, const QString& folder, QString& error)
{
    QByteArray tree = FlopTreeBuffer(context_, closing);
    PutFlopCards(tree, flop.cards);
    SituationBlocks blocks;
    TreeBufferSituation situation;
    if (!CompressBlock(tree, blocks.packedTree) || !situation.Load(blocks.packedTree)) {
        error = QStringLiteral("The flop tree of %1 cannot be stored: %2").arg(closing->name, situation.Error());
        return false;
    }
    const SolverResult onTree = OnSituationTree(result, solvedRoot, situation);
    ResultBlock block(situation, onTree);
    // The rounded distances are not measured for a flop of a preflop solve.
    std::array<double, kNashLevelCount> levels;
    levels.fill(std::numeric_limits<double>::quiet_NaN());
    block.Build(levels);
    if (!block.Compress(blocks.packedStrategies)) {
        error = QStringLiteral("The strategies of %1 do not compress").arg(closing->name);
        return false;
    }
    blocks.description = FlopDescription(situation, flop);
    return WriteSituationBlocks(QDir(folder).filePath(FlopFileName(flop.cards)), SituationDescriptionMagic, blocks,
                                error);
}
