/*
 * Reads, checks and writes the signed update list and decides which local files differ from it.
 * ReadUpdateList accepts a list only after its signature verifies over the raw bytes. Every listed
 * path goes through ResolveListedPath before it is touched, both when comparing (ChangedFiles) and
 * when placing. WriteUpdateList builds the list the release tool signs, from a sorted walk of the
 * release folder.
 */
#include "updater/UpdateList.h"

#include "updater/ContentHasher.h"
#include "updater/UpdateSignature.h"

#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamWriter>

#include <algorithm>

const QString kUpdateListName = QStringLiteral("UpdateCheck.xml");
const QString kUpdateSignatureName = QStringLiteral("UpdateCheck.xml.sig");

namespace {

const QString kFilesElement = QStringLiteral("Files");
const QString kFileElement = QStringLiteral("File");
const QString kSizeAttribute = QStringLiteral("FileSize");
const QString kPathElement = QStringLiteral("FilePath");
const QString kHashElement = QStringLiteral("FileHash");
const QString kSha256Element = QStringLiteral("FileSha256");

// The pattern accepts any number of lowercase hex digits; the size test fixes the count, so an
// empty or uppercase digest fails.
bool IsLowercaseHex(const QString& text, int digits)
{
    static const QRegularExpression hex(QStringLiteral("\\A[0-9a-f]*\\z"));
    return text.size() == digits && hex.match(text).hasMatch();
}

// A missing, non-numeric or negative size becomes 0.
qint64 SizeAttribute(const QDomElement& file)
{
    bool ok = false;
    const qint64 size = file.attribute(kSizeAttribute).toLongLong(&ok);
    return ok && size >= 0 ? size : 0;
}

// Text-only check of a listed path; links are followed by ResolveListedPath.
bool IsConfinedPathText(const QString& path)
{
    // Rejects absolute paths, backslash separators and any colon, so "C:/x" or "a\b" never count
    // as confined.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\'))
        || path.contains(QLatin1Char(':')))
        return false;
    // The split keeps empty segments, so "a//b" and a trailing "/" are rejected along with "." and
    // "..".
    const QStringList segments = path.split(QLatin1Char('/'));
    return std::none_of(segments.begin(), segments.end(), [](const QString& segment) {
        return segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..");
    });
}

// The added slash stops "/opt/app2" from counting as inside "/opt/app".
bool IsInside(const QString& path, const QString& root)
{
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

} // namespace

UpdateList ReadUpdateList(const QByteArray& listText, const QByteArray& signatureText,
                          const QByteArray& publicKeyText)
{
    UpdateList list;
    // The signature is checked on the exact bytes before parsing, so unsigned text never reaches
    // the XML parser.
    if (!VerifyUpdateSignature(listText, signatureText, publicKeyText)) {
        list.problem = UpdateListProblem::NotSigned;
        return list;
    }
    QDomDocument document;
    if (!document.setContent(listText, false)) {
        list.problem = UpdateListProblem::Damaged;
        return list;
    }
    QSet<QString> paths;
    // Only the first "Files" element is read; when it is missing the loop never runs and the list
    // has no entries.
    const QDomElement files = document.documentElement().firstChildElement(kFilesElement);
    // Every child element is taken as an entry, whatever its tag name.
    for (QDomElement file = files.firstChildElement(); !file.isNull();
         file = file.nextSiblingElement()) {
        UpdateFileEntry entry;
        entry.path = file.firstChildElement(kPathElement).text();
        entry.size = SizeAttribute(file);
        entry.hash = file.firstChildElement(kHashElement).text();
        entry.sha256 = file.firstChildElement(kSha256Element).text();
        // Paths are compared as exact strings; one bad or repeated entry clears every entry read
        // so far.
        if (!IsLowercaseHex(entry.hash, 32) || !IsLowercaseHex(entry.sha256, 64)
            || paths.contains(entry.path)) {
            list.problem = UpdateListProblem::Damaged;
            list.entries.clear();
            return list;
        }
        paths.insert(entry.path);
        list.entries.push_back(std::move(entry));
    }
    return list;
}

QString ResolveListedPath(const QString& folder, const QString& listedPath)
{
    // The canonical root is empty when the folder does not exist, which makes every path
    // unresolvable.
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty() || !IsConfinedPathText(listedPath))
        return {};
    const QString target = root + QLatin1Char('/') + listedPath;
    // The deepest part of the path that exists decides where the rest would land.
    for (QString part = target; part != root; part = QFileInfo(part).path()) {
        const QFileInfo info(part);
        if (info.exists() || info.isSymLink())
            return IsInside(info.canonicalFilePath(), root) ? target : QString();
    }
    // Nothing below the root exists yet, so everything would be created under it.
    return target;
}

std::vector<UpdateFileEntry> ChangedFiles(const QString& folder,
                                          const std::vector<UpdateFileEntry>& entries)
{
    std::vector<UpdateFileEntry> changed;
    for (const UpdateFileEntry& entry : entries) {
        const QString localPath = ResolveListedPath(folder, entry.path);
        if (localPath.isEmpty())
            continue;
        ContentHasher local;
        // A missing or unreadable local file counts as changed, as do differing digests.
        if (!local.addFile(localPath) || !local.matches(entry))
            changed.push_back(entry);
    }
    return changed;
}

QByteArray WriteUpdateList(const QString& releaseFolder, QString* failedPath)
{
    // An absolute release path keeps the relative paths computed from it consistent with the
    // iterator's results.
    const QDir release(QDir(releaseFolder).absolutePath());
    QStringList paths;
    // Hidden files are listed; symbolic links to files are not.
    QDirIterator files(release.path(), QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = release.relativeFilePath(files.next());
        // Only the list and signature at the top of the release are left out; files with those
        // names in subfolders are still listed.
        if (path != kUpdateListName && path != kUpdateSignatureName)
            paths.append(path);
    }
    // Sorting gives the same bytes for the same folder contents, whatever order the iterator
    // returns.
    paths.sort();

    QByteArray text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("UpdateCheck"));
    xml.writeStartElement(kFilesElement);
    for (const QString& path : paths) {
        const QString filePath = release.filePath(path);
        ContentHasher content;
        // A path the readers would refuse, such as one containing a colon, stops the whole list
        // rather than being skipped.
        if (!IsConfinedPathText(path) || !content.addFile(filePath)) {
            *failedPath = path;
            return {};
        }
        xml.writeStartElement(kFileElement);
        xml.writeAttribute(kSizeAttribute, QString::number(QFileInfo(filePath).size()));
        xml.writeTextElement(kPathElement, path);
        xml.writeTextElement(kHashElement, content.md5Hex());
        xml.writeTextElement(kSha256Element, content.sha256Hex());
        xml.writeEndElement();
    }
    xml.writeEndDocument();
    return text;
}
