#pragma once

#include "model/boards/FlopSubset.h"
#include "model/cards/Cards.h"
#include "model/formats/SituationContext.h"
#include "model/preflop/PreflopTreeContext.h"
#include "model/preflop/PreflopTreeGenerator.h"
#include "model/tree/GameNode.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

// The preflop module's form of a tree buffer: the tree buffer's header (no board, the root's
// street, stacks behind at the root, the rake as pay mode), the node records and the three
// plans; after them, for a tree that does not start on the flop, the branches' plans, the
// weighted flop list and the lines' merged flop files, and for a flop tree its path-flops
// table (read, not written). Login and access token are always zero: cloud requests carry
// the credentials in their own fields.

// Branch-plan entries: node id, then the plans of Player1 and Player2.
constexpr int kBranchPlanEntrySize = 4 + 2 * (16 + 207);
constexpr int kFlopListEntrySize = 12;

// What the preflop window holds for its buffers and files beside the tree generator's
// context. `records` carries the node-id map ("nodeById"), the collected results
// ("lockedInfos") and their switch ("savingResults").
struct PreflopSituationContext : PreflopTreeContext {
    int oopPlayer = kPreflopOopPlayer;
    bool isRake = false;
    float rake = 0.0f;
    float cap = 0.0f;
    FlopWeightList flopList;
    SituationContext records;
};

// All 1755 flop classes at weight 1, the list of a situation that names none.
FlopWeightList AllFlops();

// Appends the buffer of the tree below nGameNode and returns its size; the buffer grows as
// needed. Rebuilds the node-id map, and collects every node's results while
// records.collectStrategies is set. A flop-file path longer than kMaxPathFlopLength bytes
// is left out.
int GenPreflopTreeBuffer(PreflopSituationContext& context, GameNode* nGameNode, QByteArray& buff);

// What a buffer holds, read in full before anything of it is used.
struct PreflopBufferContents {
    std::unique_ptr<GameNode> root;      // with branch plans and flop-file maps attached
    std::map<qint32, GameNode*> nodeById;
    qint32 rootStreet = kPreflop;
    float ranges[kPlayerCount][kComboCount] = {};
    float playerStacks[kPlayerCount] = {};
    float startPot = 0.0f;
    bool isRake = false;
    float rake = 0.0f;
    float cap = 0.0f;
    BetSizing betSizings[kPlayerCount];  // names empty when the buffer ends after its tree
    FlopWeightList flopList;             // the buffer's, or AllFlops()
};

// Reads a whole buffer of `size` bytes: a preflop tree buffer or a flop-tree buffer of the
// main window. Null on any damage: a length or count that does not fit what is left, a
// record cut short, bytes left over, a node name that could not be a folder's name. Flop
// files are kept only when they are regular files inside one of `flopFolders`; a branch
// entry's two plans become the branch's Player1 and Player2 plans, its Player3 plan is the
// buffer's own, named or not (branch entries follow the buffer's plans).
std::unique_ptr<PreflopBufferContents> ReadPreflopTreeBuffer(const char* buff, qsizetype size,
                                                             const QStringList& flopFolders);

// Makes read contents the context's situation: stacks, start pot, rake, flop list, the plans
// the buffer names, the node-id map; the read tree loses its decision nodes without actions
// (and their ids) and hangs below a new range chain. Returns the new whole tree, owned by
// its root.
PreflopTree AdoptPreflopBuffer(PreflopSituationContext& context, PreflopBufferContents&& contents);

// True for a node name that can name a folder of its own: not "." or "..", no path
// separator, no drive colon and no control character.
bool IsFolderSafeName(const QString& name);

// The path when it names an existing regular file inside one of `folders`; empty otherwise.
QString FlopFileInside(const QString& path, const QStringList& folders);
