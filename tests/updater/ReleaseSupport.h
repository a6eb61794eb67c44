#pragma once

#include "updater/UpdateList.h"
#include "updater/UpdateSignature.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <map>

// Files of a folder by relative path; a folder maps to kFolderMark.
using FolderContents = std::map<QString, QByteArray>;

inline const QByteArray kFolderMark = QByteArrayLiteral("<folder>");

// Writes `files` below `folder`, making the folders they need.
inline bool WriteFiles(const QString& folder, const FolderContents& files)
{
    for (const auto& [path, content] : files) {
        const QString filePath = QDir(folder).filePath(path);
        QFile file(filePath);
        if (!QDir().mkpath(QFileInfo(filePath).path()) || !file.open(QIODevice::WriteOnly)
            || file.write(content) != content.size())
            return false;
    }
    return true;
}

// Everything below `folder`, hidden files and folders included; links are not followed.
inline FolderContents ReadFolder(const QString& folder)
{
    FolderContents contents;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QFile file(path);
        QByteArray content = kFolderMark;
        if (info.isSymLink())
            content = "-> " + info.symLinkTarget().toUtf8();
        else if (!info.isDir() && file.open(QIODevice::ReadOnly))
            content = file.readAll();
        contents[QDir(folder).relativeFilePath(path)] = content;
    }
    return contents;
}

struct SignedList {
    QByteArray list;
    QByteArray signature;
};

// The list of a release folder holding `files`, signed with `secretKey`.
inline SignedList SignRelease(const FolderContents& files, const QByteArray& secretKey)
{
    QTemporaryDir release;
    QString failedPath;
    if (!release.isValid() || !WriteFiles(release.path(), files))
        return {};
    const QByteArray list = WriteUpdateList(release.path(), &failedPath);
    return {list, SignUpdateList(list, secretKey)};
}
