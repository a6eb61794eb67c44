/*
 * Signs and checks update lists with libsodium's detached Ed25519 signatures. Every key and
 * signature enters as base64 text and is decoded to an exact byte length before libsodium sees it.
 * Secret keys are stored as seeds and expanded into a key pair on each use. The seed copy and the
 * expanded secret key are zeroed after use. ReleasePublicKey picks the key the updater checks
 * with.
 */
#include "updater/UpdateSignature.h"

#include "model/settings/SettingsStore.h"

#include <sodium.h>

#include <optional>

const QString kUpdatePublicKeySetting = QStringLiteral("UpdatePublicKey");

namespace {

// The publisher's release key; its secret half never leaves the publisher.
const QByteArray kBuiltInReleaseKey = QByteArrayLiteral("W3aQA9hjj62G0v1nhgj/Lw+iGNGAQRolpQGiBjMpG20=");

// sodium_init returns 0 or 1 when ready and -1 on failure, so it can be called before each
// operation.
bool SodiumReady() { return sodium_init() >= 0; }

// The bytes of a base64 text of exactly `size` bytes (surrounding white space allowed).
std::optional<QByteArray> DecodeExactly(const QByteArray& text, int size)
{
    // Invalid base64 characters fail the decoding instead of being skipped; the size check then
    // rejects, for example, a signature that is not exactly 64 bytes.
    const auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != size)
        return std::nullopt;
    return decoded.decoded;
}

// The destructor zeroes the secret half on every return path of the functions that fill it.
struct KeyPairBytes {
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];

    ~KeyPairBytes() { sodium_memzero(secretKey, sizeof secretKey); }
};

// Expands a seed text into its key pair; false when the text is not a seed.
bool KeyPairFromSeed(const QByteArray& secretKeyText, KeyPairBytes* keys)
{
    std::optional<QByteArray> seed = DecodeExactly(secretKeyText, crypto_sign_SEEDBYTES);
    if (!seed || !SodiumReady())
        return false;
    // The same seed always expands to the same pair, which lets PublicKeyOf recover the public key
    // from the secret key file.
    crypto_sign_seed_keypair(keys->publicKey, keys->secretKey,
                             reinterpret_cast<const unsigned char*>(seed->constData()));
    sodium_memzero(seed->data(), size_t(seed->size()));
    return true;
}

QByteArray Base64Of(const unsigned char* bytes, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(bytes), int(size)).toBase64();
}

} // namespace

QByteArray ReleasePublicKey()
{
    // The setting is trimmed; an absent or blank setting falls back to the built-in key. Base64
    // text is ASCII, so Latin-1 keeps it unchanged.
    const QString stored = GetSettingString(kUpdatePublicKeySetting).trimmed();
    return stored.isEmpty() ? kBuiltInReleaseKey : stored.toLatin1();
}

ReleaseKeyPair NewReleaseKeyPair()
{
    if (!SodiumReady())
        return {};
    unsigned char seed[crypto_sign_SEEDBYTES];
    randombytes_buf(seed, sizeof seed);
    ReleaseKeyPair pair;
    pair.secretKeyText = Base64Of(seed, sizeof seed);
    sodium_memzero(seed, sizeof seed);
    // The public key is derived from the seed text just made, so a non-empty result shows the text
    // decodes back into a key.
    pair.publicKeyText = PublicKeyOf(pair.secretKeyText);
    return pair;
}

QByteArray PublicKeyOf(const QByteArray& secretKeyText)
{
    KeyPairBytes keys;
    if (!KeyPairFromSeed(secretKeyText, &keys))
        return {};
    return Base64Of(keys.publicKey, sizeof keys.publicKey);
}

QByteArray SignUpdateList(const QByteArray& listText, const QByteArray& secretKeyText)
{
    KeyPairBytes keys;
    if (!KeyPairFromSeed(secretKeyText, &keys))
        return {};
    unsigned char signature[crypto_sign_BYTES];
    // The signature length output is not needed, since a detached signature is always
    // crypto_sign_BYTES long.
    crypto_sign_detached(signature, nullptr,
                         reinterpret_cast<const unsigned char*>(listText.constData()),
                         size_t(listText.size()), keys.secretKey);
    return Base64Of(signature, sizeof signature);
}

bool VerifyUpdateSignature(const QByteArray& listText, const QByteArray& signatureText,
                           const QByteArray& publicKeyText)
{
    const std::optional<QByteArray> signature = DecodeExactly(signatureText, crypto_sign_BYTES);
    const std::optional<QByteArray> publicKey = DecodeExactly(publicKeyText, crypto_sign_PUBLICKEYBYTES);
    // Malformed signature or key text gives false without calling libsodium.
    if (!signature || !publicKey || !SodiumReady())
        return false;
    // libsodium returns 0 only for a valid signature over exactly these bytes.
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char*>(signature->constData()),
               reinterpret_cast<const unsigned char*>(listText.constData()),
               size_t(listText.size()),
               reinterpret_cast<const unsigned char*>(publicKey->constData()))
           == 0;
}
