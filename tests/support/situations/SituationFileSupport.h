#pragma once

#include "model/formats/ByteStream.h"
#include "model/formats/SituationContext.h"
#include "model/formats/SituationFile.h"
#include "model/tree/GameNode.h"
#include "support/situations/GameTreeSupport.h"
#include "support/situations/TreeBufferSupport.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstring>
#include <array>
#include <limits>
#include <optional>

// A situation as the window holds it after a calculation: ranges of 50 %, 25 % and every
// hand, stacks of 100, 60 and 80, and results on every node of the root's street:
// strategy, EV, hand weights and the node-values block, an opponent EV on every third node,
// a locked entry with two hands outside its range on the root's first child, two restore
// rows and the restore flag on the root, three measured Nash levels and a Nash value of
// 0.25 + 0.5 on the root. Needs the hand tables.
struct SolvedSituation {
    using Board = std::array<int, kBoardCardCount>;
    static constexpr float kEffStack = 80.0f;
    static constexpr float kRangeWeights[kPlayerCount] = {0.5f, 0.25f, 1.0f};
    static constexpr Board kDefaultBoard = {MakeCard(0, 0), MakeCard(5, 1), MakeCard(11, 2), MakeCard(12, 3),
                                            MakeCard(7, 0)};   // 2h 7d Ks Ac 9h

    SituationContext context = DefaultSituationContext();
    AppliedSituation applied;
    BoardMask board = 0;    // of the root's street

    explicit SolvedSituation(int street, const Board& cards = kDefaultBoard, bool solved = true)
    {
        std::copy(cards.begin(), cards.end(), context.boardCards);
        context.playerStacks[1] = 60.0f;
        context.playerStacks[2] = 80.0f;
        float ranges[kPlayerCount][kComboCount];
        for (int p = 0; p < kPlayerCount; ++p)
            std::fill(std::begin(ranges[p]), std::end(ranges[p]), kRangeWeights[p]);
        applied = ApplySituation(context, street, ranges);
        board = applied.root->boardMask;
        if (solved)
            Solve();
    }

    GameNode* root() const { return applied.root; }

private:
    // Values are multiples of 1/64 well inside the float range, so that any shift and its
    // removal give them back exactly.
    void Solve()
    {
        int index = 0;
        ForEachNode(root(), [this, &index](GameNode* n) {
            if (n->street != root()->street)
                return;
            NodeInfo& entry = n->strategies[board];
            entry.boardMask = board;
            entry.hasStrategy = 1;
            entry.hasEV = 1;
            entry.hasNashBlock = 1;
            for (int hand = 0; hand < kComboCount; ++hand) {
                entry.strategy[hand] = float((hand + index) % 64) / 64.0f;
                entry.baseStrategy[hand] = entry.strategy[hand];
                entry.EV[hand] = float(hand % 128 - index % 32) / 8.0f;
                entry.baseEV[hand] = entry.EV[hand];
                entry.handWeights[hand] = float(hand % 3) / 2.0f;
            }
            entry.nodeValues[0] = float(index);
            entry.nashDistances[0] = 1.0f / float(index + 1);
            if (index % 3 == 0) {
                entry.hasOpponentEV = 1;
                for (int hand = 0; hand < kComboCount; ++hand)
                    entry.opponentEV[hand] = float(hand % 50) / 4.0f + 5.0f;
            }
            ++index;
        });
        NodeInfo& locked = root()->children[0]->strategies[board];
        locked.locked = 1;
        locked.handMask.assign(size_t(kComboCount), true);
        locked.handMask[7] = false;
        locked.handMask[1000] = false;

        NodeInfo& rootEntry = root()->strategies[board];
        rootEntry.hasNashValue = 1;
        rootEntry.nashDistances[0] = 0.25f;
        rootEntry.nashDistances[1] = 0.5f;

        root()->restoreFlag = 1;
        root()->restoreValues[0] = 7;
        root()->restoreValues[1] = 9;
        for (int row = 0; row < 2; ++row) {
            RestoreInfo& restore = root()->restores[board].emplace_back();
            restore.firstValue = row;
            restore.secondValue = 10 + row;
            std::fill(std::begin(restore.row), std::end(restore.row), 0.25f * float(row + 1));
        }

        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float levels[kNashLevelCount] = {0.5f, nan, 0.125f, nan, 0.03125f};
        std::copy(std::begin(levels), std::end(levels), context.nashTable[root()->street]);
    }
};

// What the description reader hands out, preset to values that no file holds.
struct DescriptionOut {
    float ranges[2] = {-1.0f, -1.0f};
    int cards[kBoardCardCount] = {-7, -7, -7, -7, -7};
    int numCards = -7;
    float effStack = -1.0f;
    float startPot = -1.0f;
    float epsilon = -1.0f;

    int read(const QString& path, qsizetype cap = kInflateCap)
    {
        return ReadTreeDescriptionFromFile(path, ranges, cards, numCards, effStack, startPot, epsilon, cap);
    }
    bool untouched() const
    {
        const DescriptionOut fresh;
        return std::memcmp(this, &fresh, sizeof fresh) == 0;
    }
};

// The fields of a situation file as the test reads them, independently of the readers.
struct SituationFileParts {
    quint32 magic = 0;
    QByteArray tree;          // as stored: compressed
    QByteArray results;
    std::optional<QByteArray> description;

    static SituationFileParts Read(const QString& path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        ByteReader in(bytes);
        SituationFileParts parts;
        in.getU32(parts.magic);
        parts.tree = Block(in);
        parts.results = Block(in);
        if (!in.atEnd())
            parts.description = Block(in);
        return parts;
    }

    QByteArray bytes() const
    {
        QByteArray out;
        ByteWriter writer(out);
        writer.putU32(magic);
        for (const QByteArray& block : {tree, results}) {
            writer.putI32(block.size());
            writer.putBytes(block);
        }
        if (description) {
            writer.putI32(description->size());
            writer.putBytes(*description);
        }
        return out;
    }

    void write(const QString& path) const
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes());
    }

private:
    static QByteArray Block(ByteReader& in)
    {
        qint32 length = 0;
        const char* view = nullptr;
        if (!in.getI32(length) || !in.getView(view, length))
            return QByteArray();
        return QByteArray(view, length);
    }
};
