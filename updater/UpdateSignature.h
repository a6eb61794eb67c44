#pragma once

#include <QByteArray>
#include <QString>

// Update lists are signed with an Ed25519 release key. Keys and signatures travel as base64
// text: a public key of 32 bytes, a secret key file holding the 32-byte seed, and the
// detached signature of 64 bytes in "UpdateCheck.xml.sig".

// The setting that replaces the built-in release key.
extern const QString kUpdatePublicKeySetting;   // "UpdatePublicKey"

// The key lists are checked with: the setting when the open settings store holds one, else
// the built-in release key.
QByteArray ReleasePublicKey();

struct ReleaseKeyPair {
    QByteArray secretKeyText;
    QByteArray publicKeyText;
};

ReleaseKeyPair NewReleaseKeyPair();

// The public key text that belongs to a secret key text; empty when it is not a key.
QByteArray PublicKeyOf(const QByteArray& secretKeyText);

// The signature text of `listText`; empty when `secretKeyText` is not a key.
QByteArray SignUpdateList(const QByteArray& listText, const QByteArray& secretKeyText);

// True only when `signatureText` is a signature of exactly `listText` by `publicKeyText`.
bool VerifyUpdateSignature(const QByteArray& listText, const QByteArray& signatureText,
                           const QByteArray& publicKeyText);
