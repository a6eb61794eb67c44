// Size and speed of the tree buffer and the situation file for a large solved tree: about
// 20,000 nodes with a result on every node (strategy, EV, hand weights and node values, as a
// solver leaves them; random values, so zlib finds little to squeeze). Run by hand:
// situation_file_bench [folder for the file]

#include "model/formats/SituationContext.h"
#include "model/formats/SituationFile.h"
#include "model/formats/TreeBuffer.h"
#include "model/tree/GameNode.h"
#include "model/tree/TreeGenerator.h"
#include "model/tree/TreeWalks.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <random>
#include <vector>

namespace {

// Pre-order walk: a node is visited before its children, depth first, with recursion as deep as
// the tree.
void ForEachNode(GameNode* n, const std::function<void(GameNode*)>& visit)
{
    visit(n);
    for (GameNode* child : n->children)
        ForEachNode(child, visit);
}

// Every bet level of `street` is zero-filled and then gets `sizes` at its front. For example,
// {0.5, 1.0} gives 0.5, 1.0, 0, and so on. The list must not be longer than a level.
void SetSizes(BetSizing& plan, int street, std::initializer_list<float> sizes)
{
    for (auto& level : plan.sizes[street]) {
        std::fill(std::begin(level), std::end(level), 0.0f);
        std::copy(sizes.begin(), sizes.end(), level);
    }
}

// Three players on the turn, two sizes per level on the turn and three on the river.
SituationContext LargeSituation()
{
    SituationContext context;
    for (int p = 0; p < kPlayerCount; ++p) {
        context.playerStacks[p] = 100.0f;
        BetSizing& plan = context.betSizings[p];
        // Everything except the turn and river sizes comes from BetSizing::Default(p + 1).
        plan = BetSizing::Default(p + 1);
        SetSizes(plan, kTurn, {0.5f, 1.0f});
        SetSizes(plan, kRiver, {0.33f, 0.75f, 1.5f});
    }
    context.startPot = 10.0f;
    // Four board cards and kNoCard in the fifth slot, so the tree starts on the turn.
    const int board[kBoardCardCount] = {MakeCard(0, 0), MakeCard(5, 1), MakeCard(11, 2), MakeCard(12, 3), kNoCard};
    std::copy(std::begin(board), std::end(board), context.boardCards);
    return context;
}

// Fills the record of `board` on every node with random values. The fixed seed gives every run the
// same data, so sizes and times can be compared between runs. The base arrays hold the same values
// as the current ones.
void Solve(GameNode* root, BoardMask board)
{
    std::mt19937 random(20240611);
    std::uniform_real_distribution<float> share(0.0f, 1.0f);
    std::uniform_real_distribution<float> chips(-50.0f, 150.0f);
    ForEachNode(root, [&](GameNode* n) {
        NodeInfo& entry = n->strategies[board];
        entry.boardMask = board;
        entry.hasStrategy = 1;
        entry.hasEV = 1;
        entry.hasNashBlock = 1;
        for (int hand = 0; hand < kComboCount; ++hand) {
            entry.baseStrategy[hand] = entry.strategy[hand] = share(random);
            entry.baseEV[hand] = entry.EV[hand] = chips(random);
            entry.handWeights[hand] = share(random);
        }
        // Only the first Nash distance is set.
        entry.nashDistances[0] = share(random);
    });
}

template <typename Run>
double Seconds(Run&& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// With the default of -1 the size column is left out. The 13 blanks take the width of "%10.1f MB",
// so the seconds column stays aligned.
void Report(const char* what, double seconds, qint64 bytes = -1)
{
    if (bytes >= 0)
        std::printf("%-44s %10.1f MB %10.3f s\n", what, double(bytes) / (1024.0 * 1024.0), seconds);
    else
        std::printf("%-44s %13s %10.3f s\n", what, "", seconds);
}

} // namespace

int main(int argc, char** argv)
{
    // Always created, but used only when no folder is given on the command line.
    QTemporaryDir scratch;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.path();
    const QString path = QDir(folder).filePath(QStringLiteral("situation_file_bench.bin"));

    SituationContext context = LargeSituation();
    // The stub is a flop node passed to GenTree3 as the parent. It then gets the turn root as its
    // child, so the root has a parent.
    auto stub = std::make_unique<GameNode>();
    stub->street = kFlop;
    const float bets[kPlayerCount] = {};
    GameNode* root = TreeGenerator(context).GenTree3(QString(), kTurn, bets, 0.0f, 0.0f, 0, 0, stub.get(), 0, {0, 1, 2});
    stub->children.push_back(root);
    // The mask of the four board cards. It is the key under which Solve stores each node's record.
    const BoardMask board = CardBit(context.boardCards[0]) | CardBit(context.boardCards[1])
                            | CardBit(context.boardCards[2]) | CardBit(context.boardCards[3]);
    root->boardMask = board;
    int nodes = 0;
    ForEachNode(root, [&nodes](GameNode*) { ++nodes; });
    Solve(root, board);
    std::printf("%d nodes, one result each\n\n", nodes);

    QByteArray buff;
    const double writeSeconds = Seconds([&] { TreeBuffer(context).GenTreeBufferWithHeader(root, buff); });
    Report("write tree buffer", writeSeconds, buff.size());
    TreeBuffer::Header header;
    std::unique_ptr<GameNode> read;
    // The read-back tree is owned by `read`. A null result ends the run with 1.
    Report("read tree buffer", Seconds([&] {
               read.reset(TreeBuffer(context).ReadTreeBufferWithHeader(buff.constData(), buff.size(), header));
           }));
    if (!read)
        return 1;

    QString message;
    bool saved = false;
    // On failure, `message` holds the reason and the run ends with 1.
    const double saveSeconds =
        Seconds([&] { saved = SaveResultFile(context, root, 100.0f, path, message); });
    if (!saved) {
        std::printf("save failed: %s\n", qPrintable(message));
        return 1;
    }
    Report("save situation file", saveSeconds, QFileInfo(path).size());

    float ranges[2];
    int cards[kBoardCardCount];
    int numCards = 0;
    float effStack = 0.0f;
    float startPot = 0.0f;
    float epsilon = 0.0f;
    // Only the time matters here; the values read into these variables are not checked.
    Report("read description", Seconds([&] {
               ReadTreeDescriptionFromFile(path, ranges, cards, numCards, effStack, startPot, epsilon);
           }));
    bool opened = false;
    Report("open results (inflate and file)", Seconds([&] { opened = OpenResultFile(context, path, nullptr); }));
    // Standardized on a copy, so `buff` keeps its written form.
    QByteArray blanked = buff;
    StandartizationBuffer(blanked);
    BoardMask cmask = 0;
    bool same = false;
    // `cmask` is filled but not used afterwards.
    Report("compare tree with the file", Seconds([&] { same = CompareTrie(path, blanked, cmask); }));
    // Exits with 0 only when the file opened and matched the tree.
    return opened && same ? 0 : 1;
}
