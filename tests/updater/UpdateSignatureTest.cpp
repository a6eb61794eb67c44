/*
 * Checks that the release public key is the built-in 32-byte key until the update-key setting
 * holds another, that the setting still holds after the settings store is closed and reopened, and
 * that PublicKeyOf derives the public key text from the secret one.
 */
#include "updater/UpdateSignature.h"

#include "model/settings/SettingsStore.h"
#include "support/environment/ScriptedUserInterface.h"
#include "support/environment/TemporaryWorkingFolder.h"

#include <gtest/gtest.h>

TEST(UpdateSignatureTest, TheSettingReplacesTheBuiltInReleaseKey)
{
    TemporaryWorkingFolder folder;
    ScriptedUserInterface ui;
    ASSERT_TRUE(folder.isValid());
    const QByteArray builtIn = ReleasePublicKey();
    EXPECT_EQ(QByteArray::fromBase64(builtIn).size(), 32);

    const ReleaseKeyPair own = NewReleaseKeyPair();
    OpenSettingsStore();
    SetSettingString(kUpdatePublicKeySetting, QString::fromLatin1(own.publicKeyText));
    CloseSettingsStore();
    ASSERT_TRUE(OpenExistingSettingsStore());
    const QByteArray configured = ReleasePublicKey();
    CloseSettingsStore();

    EXPECT_EQ(configured, own.publicKeyText);
    EXPECT_EQ(PublicKeyOf(own.secretKeyText), own.publicKeyText);
    EXPECT_NE(builtIn, own.publicKeyText);
}
