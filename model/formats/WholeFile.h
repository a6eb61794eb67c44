#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Small files that are read and written in one piece.

// The contents of a regular file of exactly `size` bytes; nothing for anything else, so a
// pipe or device in a folder never blocks or floods the read.
std::optional<QByteArray> ReadExactFile(const QString& path, qint64 size);

// Replaces the file at `path` with `contents` as a whole; false (the old file intact) when
// that fails.
bool ReplaceFile(const QString& path, const QByteArray& contents);
