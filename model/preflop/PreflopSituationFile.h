#pragma once

#include "model/preflop/PreflopTreeBuffer.h"
#include "model/preflop/PreflopTreeGenerator.h"
#include "model/tree/GameNode.h"

#include <QString>
#include <QStringList>

#include <memory>

// A preflop situation file ("*.bin"): the magic, ante, small blind, big blind, the
// out-of-position player, then two blocks behind their i32 lengths: the zlib stream of the
// preflop tree's buffer and the zlib stream of its results (the typed preflop strategies
// block). Both blocks inflate to at most kInflateCap bytes, and the writer refuses anything
// larger, so every file it writes opens again.
constexpr quint32 PreflopSituationFileMagic = 0xbcb8c6e3u;

// Writes the situation whose preflop tree starts at preflopRoot, through a temporary file
// that replaces FilePath only when everything was written. Empties the collected results
// on every way out. False, with a text for the user in message and FilePath as it was, when
// anything fails.
bool SavePreflopSituationFile(PreflopSituationContext& context, GameNode* preflopRoot, const QString& FilePath,
                              QString& message);

// A whole file, read and checked before any of it is used; the results are already filed
// into the read tree.
struct PreflopSituationContents {
    float ante = 0.0f;
    float smallBlind = 0.0f;
    float bigBlind = 0.0f;
    qint32 oopPlayer = kPreflopOopPlayer;
    std::unique_ptr<PreflopBufferContents> tree;
};

// Reads the file at FilePath; null, with a text for the user in message, for anything that
// is not a regular file, carries another magic, or is damaged anywhere. Flop files named in
// the tree are kept only inside flopFolders.
std::unique_ptr<PreflopSituationContents> ReadPreflopSituationFile(const QString& FilePath,
                                                                   const QStringList& flopFolders, QString& message);

// Makes read contents the context's situation: the forced bets and out-of-position player,
// then the tree as AdoptPreflopBuffer makes it. Returns the new whole tree.
PreflopTree AdoptPreflopSituation(PreflopSituationContext& context, PreflopSituationContents&& contents);
