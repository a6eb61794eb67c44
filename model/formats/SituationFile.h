#pragma once

#include "model/cards/Cards.h"
#include "model/formats/SituationContext.h"
#include "model/formats/Zlib.h"
#include "model/tree/GameNode.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// A situation file ("*.bin") stores one situation with its tree and its solved results: the
// magic, then three blocks, each behind its i32 length: the zlib stream of the tree buffer of
// the street root, the zlib stream of the typed strategies block, and a short description
// that folder views list without inflating anything.
constexpr quint32 SituationFileMagic = 0xEFF021A8;
// Files of the same three-block shape that this program does not write: the solved flops
// that the preflop engine saves for each preflop line. The description reader and the main
// window's situation reader accept them, and the preflop window's merge compares their trees;
// the main window saves every situation under its own magic.
constexpr quint32 SituationDescriptionMagic = 0xEC2D9ACA;
// The description: Player1's and Player2's range in percent, the five board cards, the card
// count, effective stack, start pot, and (in the long form) the root's Nash distance.
constexpr int kShortDescriptionSize = 40;
constexpr int kDescriptionSize = 44;

// Writes the situation of the street view whose root is nGameNode (not null) to FilePath,
// through a temporary file that replaces FilePath only when everything was written:
// the tree buffer of nGameNode over the context (followed by the path-flops table when the
// context has stored flops or a restore file), the Nash levels of the root's street from
// the nashTable with every result the tree holds, and the description with effStack, the
// window's effective stack. Empties the collected strategies on every way out. On failure
// returns false with a text for the user in workerMessage (empty on success), and whatever
// was at FilePath stays as it was.
bool SaveResultFile(SituationContext& context, GameNode* nGameNode, float effStack, const QString& FilePath,
                    QString& workerMessage);

// The three blocks of a situation file, the first two zlib streams.
struct SituationBlocks {
    QByteArray packedTree;
    QByteArray packedStrategies;
    QByteArray description;
};

// Writes magic and the three blocks, each behind its length, to FilePath through a temporary
// file that replaces FilePath only when everything was written. On failure returns false
// with a text for the user in workerMessage (empty on success).
bool WriteSituationBlocks(const QString& FilePath, quint32 magic, const SituationBlocks& blocks,
                          QString& workerMessage);

// Appends the description of the tree rooted at nGameNode; returns its size, 40 when the
// root's entry for its board has no Nash value, else 44 (epsilon not-a-number without an entry).
int GenDesription(const SituationContext& context, GameNode* nGameNode, float effStack, QByteArray& buff);

// Files the results of a situation file into the tree that the context's nodeIdMap names,
// relabelling suits through suitmaps (null: as stored); its tree is not read, so the file
// must come from a tree with the same node ids. Blocks are inflated up to inflateCap bytes.
// False, with nothing filed, for a file that is not a regular file, has another magic, has
// no results or any damage.
bool OpenResultFile(SituationContext& context, const QString& FilePath, const int* suitmaps,
                    qsizetype inflateCap = kInflateCap);

// The magic, inflated tree buffer and strategies block of a situation file or of a solved
// flop of the preflop engine; `strategies` is empty for a file without results. False, with
// all three as they were, when the file begins with neither magic, or either block is cut
// short or does not inflate within inflateCap. The description is not read.
bool ReadSituationBlocks(const QString& FilePath, quint32& magic, QByteArray& tree, QByteArray& strategies,
                         qsizetype inflateCap = kInflateCap);

// Fills the out-parameters from a file's description, or, for a file that ends after its
// results, from its tree buffer (effective stack: the smallest stack) and its first
// fixed-form result; a 40-byte description leaves epsilon as the caller set it. Returns 0,
// or -1, with nothing filled, when the file is not accepted.
int ReadTreeDescriptionFromFile(const QString& FilePath, float (&ranges)[2], int (&ncards)[kBoardCardCount],
                                int& nnumCards, float& nEffStack, float& nStartPot, float& epsilon,
                                qsizetype inflateCap = kInflateCap);

// True when the tree buffer stored in the file, blanked with StandartizationBuffer, equals
// the first bytes of cbuff, the caller's tree buffer blanked the same way; cbuff may be
// longer than the file's buffer by exactly 446 bytes. Only files that begin with `magic`
// are compared: the main window's situation files, or with SituationDescriptionMagic the
// preflop engine's solved flops. Whenever the lengths match, cmask gets the file's flop,
// also when the contents differ.
bool CompareTrie(const QString& FilePath, const QByteArray& cbuff, BoardMask& cmask,
                 quint32 magic = SituationFileMagic, qsizetype inflateCap = kInflateCap);
