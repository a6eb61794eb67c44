#pragma once

#include "model/cards/Cards.h"
#include "model/cloud/CloudRequest.h"

#include <QByteArray>
#include <QString>

#include <set>
#include <vector>

// A solved situation of the cloud as its downloads hand it out. The solver's block holds
// the street of the tree's root and the street after it; a download of the situation gets
// the root's street with a download reference on each first node of the next street, and a
// download of such a node gets that node's subgame for one next card.
class SolvedSituation {
public:
    // Reads the stored zlib tree buffer and zlib strategies block; false when either is damaged.
    bool Load(const QByteArray& tree, const QByteArray& results, qint32 situationId);

    // The mean Nash distance at the root, three times over, as the situation list carries it;
    // empty when the block has none.
    QString NashDistanceText() const;
    Cloud::DownloadedSituation Situation() const;
    // False when the node is not a first node of the next street or the card is on the board.
    bool Node(qint32 nodeId, qint32 card, Cloud::DownloadedSituation& download) const;

private:
    struct Record {
        qint32 type = 0;
        qint32 id = 0;
        BoardMask board = 0;
        qint32 cardCount = 0;   // of a Nash-level record
        QByteArray bytes;
    };

    bool Split(const QByteArray& block);
    bool InNextStreet(qint32 id) const;
    // The zlib typed block of the records `keep` admits, then `extra` records.
    template <typename Keep>
    QByteArray Block(Keep keep, const QByteArray& extra = QByteArray(), qint32 extraCount = 0) const;

    QByteArray tree_;
    qint32 situationId_ = 0;
    BoardMask board_ = 0;
    int cardCount_ = 0;
    std::vector<Record> records_;
    // Each first node of the next street, with the ids of its subtree.
    std::vector<std::pair<qint32, std::set<qint32>>> nextStreetRoots_;
};

// The tree buffer with its login and access-token fields zero, compressed again; empty when
// the zlib stream or the buffer is damaged.
QByteArray WithoutCredentials(const QByteArray& compressedTree);
