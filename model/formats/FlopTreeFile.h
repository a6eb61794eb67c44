#pragma once

#include "model/formats/Zlib.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A saved tree: the magic, then one zlib stream of a tree buffer followed by its path-flops
// table, to the end of the file.
constexpr quint32 kFlopTreeFileMagic = 0x4d730d25u;
// The folder of saved trees, below the working folder.
constexpr char kTriesFolder[] = "Tries";
// What a saved tree may inflate to; anything larger is refused rather than read in part.
constexpr qsizetype kMaxFlopTreeSize = 20000000;

// True for a regular file of more than the magic's size that starts with the magic.
bool IsFlopTreeFile(const QString& path);
// Replaces the file at `path` with the saved form of `tree`; false (nothing changed) on failure.
bool WriteFlopTreeFile(const QString& path, const QByteArray& tree);
// The tree buffer and path-flops table a saved tree holds; nothing for a file that is not
// one, whose stream is damaged or empty, or that inflates beyond inflateCap.
std::optional<QByteArray> ReadFlopTreeFile(const QString& path, qsizetype inflateCap = kMaxFlopTreeSize);

// The strategies block of a restore file, which a saved tree may name for its street: i32 n,
// then n bytes of a zlib stream, no magic. Nothing when the path names no regular file, n
// does not fit the file, or the stream is damaged, empty or inflates beyond inflateCap.
std::optional<QByteArray> ReadRestoreFile(const QString& path, qsizetype inflateCap = kInflateCap);
