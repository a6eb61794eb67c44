#pragma once

#include "model/formats/SituationContext.h"
#include "model/formats/TreeBuffer.h"
#include "model/formats/Zlib.h"
#include "model/tree/GameNode.h"

#include <QString>

#include <memory>

// A situation read into a tree of its own and checked whole, so that a window takes it over
// only once nothing in it can fail: the header, the tree, and the node-id map, Nash table and
// path flops that belong to them.
struct ReadSituation {
    std::unique_ptr<TreeBuffer::Header> header = std::make_unique<TreeBuffer::Header>();
    std::unique_ptr<GameNode> root;
    SituationContext context;
};

// Reads a tree buffer of `size` bytes. `current` gives the plans and pay fields that stand
// where the buffer carries none. Besides what the tree-buffer reader refuses, refuses a card
// count outside 3..5 or another street at the root, a node whose kind, street, players or
// amounts a window cannot show, and ranges, stacks or pot that are not numbers of 0 or more.
// False, with `read` as it was, on any of these.
bool ReadSituationBuffer(const SituationContext& current, const char* buff, int size, ReadSituation& read);

// Reads the flop tree the preflop window hands over: a buffer without board cards whose root
// is on the flop, with `flop` (the receiving window's board) as its board; refused as above,
// and when the buffer has a board, its root is on another street or `flop` is not three
// different cards. Files never carry this form.
bool ReadHandedOverFlopTree(const SituationContext& current, const int (&flop)[kFlopCardCount], const char* buff,
                            int size, ReadSituation& read);

// Reads a situation file whole: its tree buffer as above (with the stored flops and restore
// file of its path-flops table, if any), then its results into that tree. A solved flop of
// the preflop engine holds a handed-over flop tree with its flop in the board places: it is
// read as that flop tree on that flop.
// False, with `read` as it was, when the file is no situation file or any block it uses is
// damaged, cut short or inflates past inflateCap.
bool ReadSituationFile(const SituationContext& current, const QString& FilePath, ReadSituation& read,
                       qsizetype inflateCap = kInflateCap);
