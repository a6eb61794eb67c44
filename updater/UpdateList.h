#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <vector>

// The update list "UpdateCheck.xml": which files a release holds, and how to tell whether a
// local copy is that release's. Both the main program's update check and the updater decide
// "this file differs" through ChangedFiles, so an update never prompts again and again.

// The list and, beside it under the same base address, its detached signature.
extern const QString kUpdateListName;            // "UpdateCheck.xml"
extern const QString kUpdateSignatureName;       // "UpdateCheck.xml.sig"

struct UpdateFileEntry {
    QString path;     // "FilePath": relative to the program folder, "/"-separated
    qint64 size = 0;  // "FileSize" in bytes; 0 when missing or not a number
    QString hash;     // "FileHash": MD5, 32 lowercase hexadecimal digits
    QString sha256;   // "FileSha256": SHA-256, 64 lowercase hexadecimal digits
};

enum class UpdateListProblem {
    None,
    NotSigned,   // no valid signature of these exact bytes by the release key
    Damaged,     // signed, but not a list this program can act on
};

struct UpdateList {
    UpdateListProblem problem = UpdateListProblem::None;
    std::vector<UpdateFileEntry> entries;   // in document order; empty unless problem is None
};

// Checks `signatureText` over the exact bytes of `listText` with `publicKeyText`, then reads
// the list. A signed document without "Files" has no entries. A list is damaged as a whole
// when it does not parse, when an entry's "FileHash" or "FileSha256" is missing or not a
// lowercase digest, or when two entries name the same path.
UpdateList ReadUpdateList(const QByteArray& listText, const QByteArray& signatureText,
                          const QByteArray& publicKeyText);

// The absolute path `listedPath` names inside `folder`; empty when it could leave the folder:
// an empty, absolute or drive path, a backslash, an empty, "." or ".." segment, or a part
// that exists and, with symbolic links followed, lies outside the folder.
QString ResolveListedPath(const QString& folder, const QString& listedPath);

// The entries of `entries` to download into `folder`, in list order: those whose local file
// is missing, unreadable or has other digests. Entries whose path is not confined to the
// folder are left out.
std::vector<UpdateFileEntry> ChangedFiles(const QString& folder,
                                          const std::vector<UpdateFileEntry>& entries);

// An update list of every regular file below `releaseFolder` (the list and its signature
// excepted), sorted by path; what the release tool signs. Empty, with `*failedPath` set, when
// a file cannot be read or its path could not be listed.
QByteArray WriteUpdateList(const QString& releaseFolder, QString* failedPath);
