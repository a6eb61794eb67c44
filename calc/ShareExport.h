#pragma once

#include "model/tree/GameNode.h"
#include "model/tree/TreeContext.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <array>

// Per player of the shared spot (0: Player1, the hero; 1: Player2, the villain), per hand.
using ShareWeights = std::array<std::array<float, kComboCount>, 2>;
using ShareInRange = std::array<std::array<bool, kComboCount>, 2>;

// The solved street of the main window's tree as one JSON document for Player1 and Player2:
// their ranges, the board, and for every node of the street its action, pot, stacks, the
// acting player's hands with frequency and EV, the opponent's EVs, node values, Nash distance
// and reach frequencies, nested as the tree is. Reads the tree, never changes it.
class ShareExport {
public:
    ShareExport(const TreeContext& context, GameNode* treeRoot, float effStack);

    // The document's JSON text for the street and board of nGameNode; empty when some node
    // of the street has no usable results, so that nothing is exported in part.
    QString CreateJson(GameNode* nGameNode) const;
    // The node object of cNode, or an empty map. p: the reach weights reaching cNode;
    // bcards: the hands in range; sumAvg: the pair mass at the root; sumReal: at the parent.
    QVariantMap GetJsonNode(GameNode* cNode, const ShareWeights& p, const ShareInRange& bcards, float sumAvg,
                            float sumReal) const;

private:
    const TreeContext& context_;
    GameNode* treeRoot_;
    float effStack_;
};

// The document speaks of Player1 and Player2 only: true when no node of the street of
// `root` has Player3 to act.
bool SharesOnlyFirstTwoPlayers(GameNode* root);

// The weight mass of every pair of a hero hand and a villain hand without a common card.
double PairMass(const std::array<float, kComboCount>& hero, const std::array<float, kComboCount>& villain);

// The share upload: the text as Latin-1 bytes, zlib at level 9, behind its uncompressed length
// as a 4-byte big-endian integer.
QByteArray ShareUploadBody(const QString& json);
// The share endpoint on `host` ("name" or "name:port"); an invalid URL when `host` is none.
QUrl ShareUploadUrl(const QString& host);
