// The publisher's tool: makes a release key, and writes "UpdateCheck.xml" with its signature
// for a folder of release files.
#include "updater/UpdateList.h"
#include "updater/UpdateSignature.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>

namespace {

const char kUsage[] =
    "usage: sign_release new-key <secret key file>\n"
    "         writes a new release key; prints its public key, the text of the setting\n"
    "         \"UpdatePublicKey\" (and of the built-in key) that checks its lists\n"
    "       sign_release sign <release folder> <secret key file>\n"
    "         writes UpdateCheck.xml and UpdateCheck.xml.sig into the release folder\n";

// Prints the reason to standard error and returns 1, so callers can return it straight as the exit
// status.
int Refuse(const QString& text)
{
    std::fprintf(stderr, "sign_release: %s\n", qPrintable(text));
    return 1;
}

// QSaveFile writes to a temporary file and replaces the path only on commit(), so any failed step
// leaves an earlier file untouched.
bool WriteWhole(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()
           && file.setPermissions(permissions) && file.commit();
}

int NewKey(const QString& keyPath)
{
    // Checked before a key is made, so an existing key file is never replaced.
    if (QFile::exists(keyPath))
        return Refuse(keyPath + QStringLiteral(" exists; a release key is never overwritten"));
    const ReleaseKeyPair pair = NewReleaseKeyPair();
    // An empty public key means libsodium could not start or the new seed did not turn back into a
    // key.
    if (pair.publicKeyText.isEmpty())
        return Refuse(QStringLiteral("no key could be made"));
    // The secret key file is readable and writable only by its owner.
    if (!WriteWhole(keyPath, pair.secretKeyText + '\n', QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return Refuse(keyPath + QStringLiteral(" can not be written"));
    std::printf("%s\n", pair.publicKeyText.constData());
    return 0;
}

int Sign(const QString& releaseFolder, const QString& keyPath)
{
    QFile keyFile(keyPath);
    if (!keyFile.open(QIODevice::ReadOnly))
        return Refuse(keyPath + QStringLiteral(" can not be read"));
    const QByteArray secretKey = keyFile.readAll();
    QString failedPath;
    // The list is built before the key is used; an empty list means failedPath names the file that
    // stopped it.
    const QByteArray list = WriteUpdateList(releaseFolder, &failedPath);
    if (list.isEmpty())
        return Refuse(failedPath + QStringLiteral(" can not be listed"));
    // An empty signature means the key file does not hold base64 text of a seed.
    const QByteArray signature = SignUpdateList(list, secretKey);
    if (signature.isEmpty())
        return Refuse(keyPath + QStringLiteral(" holds no release key"));
    const QDir release(releaseFolder);
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // The list and its signature are each written whole and readable by everyone, so they can be
    // published as they are.
    if (!WriteWhole(release.filePath(kUpdateListName), list, readable)
        || !WriteWhole(release.filePath(kUpdateSignatureName), signature + '\n', readable))
        return Refuse(releaseFolder + QStringLiteral(" can not be written"));
    // Prints the public key of the key used, so the publisher can compare it with the key the
    // updater checks with.
    std::printf("signed for %s\n", PublicKeyOf(secretKey).constData());
    return 0;
}

} // namespace

// Exits with 0 on success, 1 when a command was refused and 2 for a wrong command line.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() == 2 && arguments.at(0) == QLatin1String("new-key"))
        return NewKey(arguments.at(1));
    if (arguments.size() == 3 && arguments.at(0) == QLatin1String("sign"))
        return Sign(arguments.at(1), arguments.at(2));
    std::fputs(kUsage, stderr);
    return 2;
}
