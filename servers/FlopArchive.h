#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The solved flops of a preflop situation as one download: a POSIX tar archive (ustar) of
// every regular file under a folder, named by its path inside the folder (a long path split
// into the header's prefix and name at a "/"). False when the
// folder holds no file, a file cannot be read, a name does not fit the header, or the
// archive would pass `maxBytes`.
bool WriteFlopArchive(const QString& folder, qint64 maxBytes, QByteArray& archive);

// The solved flop files under a folder: every regular file below it.
int CountFlopFiles(const QString& folder);
