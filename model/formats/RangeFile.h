#pragma once

#include "model/cards/Cards.h"

#include <QString>

#include <array>
#include <optional>

// A range file: the magic, then one f32 weight per hand. Only a regular file of exactly
// this size that starts with the magic counts as one.
constexpr quint32 kRangeFileMagic = 0x5246754Du;   // the bytes "MuFR"
constexpr int kRangeFileSize = 4 + 4 * kComboCount;
// The folder of saved ranges, below the working folder.
constexpr char kRangesFolder[] = "Ranges";

using RangeWeights = std::array<float, kComboCount>;

// The weights of a range file, each within 0..1 (a weight that is not a finite number reads
// as 0); nothing when the file is not a range file.
std::optional<RangeWeights> ReadRangeFile(const QString& path);

// The caption of a range file in a range menu: its base name, then the mean of its weights
// over the hands the board leaves, in percent: "wide (12.50%)". Empty when the file is not a
// range file. Needs the hand tables.
QString RangeFileCaption(const QString& path, BoardMask board);

// Replaces the file at `path` as a whole; false (the old file intact) when that fails.
bool WriteRangeFile(const QString& path, const float weights[kComboCount]);

// `path` when it names a file inside the ranges folder (or one of its sub-folders) of the
// working folder, else an empty text: a name typed for saving must not lead elsewhere.
// The folder is created when it is missing.
QString PathInRangesFolder(const QString& path);
