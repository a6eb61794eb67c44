/*
 * Builds the cloud login dialog, exchanges a password digest for an access token with the account
 * server, and keeps the login, the autologin choice and the digest for the next start. On Login,
 * PushLogin picks a digest, either of the typed password or the kept one. TryLogin trades that
 * digest for a token. Only when a token comes back does KeepCredential store the choice, and only
 * then is LoginSuccess emitted. A plain password left in the settings is turned into a digest
 * once, in the constructor, and erased from the settings.
 */
#include "cloud/LoginWindow.h"

#include "calc/CloudExchange.h"
#include "calc/SecretStore.h"
#include "model/settings/SettingsStore.h"
#include "model/settings/UserInterface.h"

#include <QCheckBox>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

const QString LoginWindow::kDigestKey = QStringLiteral("Account->PasswordDigest");

namespace {

const QString kLoginKey = QStringLiteral("Account->Login");
const QString kAutoLoginKey = QStringLiteral("Account->AutoLogin");
const QString kLegacyPasswordKey = QStringLiteral("Account->Password");
// A login longer than this is cut to its first 16 characters before the digest and the request use
// it.
constexpr int kMaxLoginLength = 16;

template <typename Control>
Control* Place(QWidget* parent, const QRect& geometry, Control* control)
{
    control->setParent(parent);
    control->setGeometry(geometry);
    return control;
}

// Courier 12, narrowed where this system's Courier is wider than the caption's place.
QLabel* Caption(QWidget* parent, const QString& text, int y)
{
    constexpr int kWidth = 90;
    constexpr int kMargin = 4;
    constexpr int kSmallestPoints = 6;
    QFont font(QStringLiteral("Courier"), 12);
    font.setStyleHint(QFont::TypeWriter);
    // The point size drops by one while the caption is wider than 86 px, the width of 90 less the
    // margin of 4. It stops at 6 points even if the caption is still too wide.
    while (font.pointSize() > kSmallestPoints && QFontMetrics(font).horizontalAdvance(text) > kWidth - kMargin)
        font.setPointSize(font.pointSize() - 1);
    auto* label = Place(parent, {10, y, kWidth, 30}, new QLabel(text));
    label->setFont(font);
    return label;
}

QLineEdit* Field(QWidget* parent, const QString& text, int y)
{
    auto* edit = Place(parent, {110, y, 120, 30}, new QLineEdit(text));
    edit->setFont(QFont(QStringLiteral("Courier"), 10));
    edit->setAlignment(Qt::AlignCenter);
    return edit;
}

} // namespace

LoginWindow::LoginWindow(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Login to Cloud"));
    setFixedSize(240, 210);
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // A plain password of an earlier installation becomes a digest at once.
    const QString legacy = GetSettingString(kLegacyPasswordKey);
    // The digest exists only in legacyDigest_ for this dialog's lifetime. It is written to the
    // secret store only by a successful login made with the autologin box ticked.
    if (!legacy.isEmpty()) {
        legacyDigest_ = Cloud::LoginDigestText(legacy);
        SetSettingString(kLegacyPasswordKey, QString());
    }

    Caption(this, QStringLiteral("Email:"), 20);
    emailEdit_ = Field(this, GetSettingString(kLoginKey), 20);
    Caption(this, QStringLiteral("Password:"), 60);
    passwordEdit_ = Field(this, QString(), 60);
    passwordEdit_->setEchoMode(QLineEdit::Password);

    const QString nbsp = QStringLiteral("&nbsp;");
    auto* links = Place(this, {10, 100, 220, 20},
                        new QLabel(tr("<p>%1 <a href=\"%2\">Register</a> %3 <a href=\"%4\">Forgot your password?</a></p>")
                                       .arg(nbsp.repeated(8), AccountSiteUrl(QStringLiteral("/en/signup")),
                                            nbsp.repeated(4), AccountSiteUrl(QStringLiteral("/en/restore")))));
    links->setTextFormat(Qt::RichText);
    links->setOpenExternalLinks(true);

    autoLoginBox_ = Place(this, {10, 130, 210, 30}, new QCheckBox(QStringLiteral("Save Password and Use Autologin")));
    // The signal is connected before the box is set from the settings, so the toggle that setting
    // causes only writes the same value back.
    connect(autoLoginBox_, &QCheckBox::toggled, this, &LoginWindow::CheckAutoLogin);
    autoLoginBox_->setChecked(GetSettingInt(kAutoLoginKey) == 1);

    auto* login = Place(this, {110, 170, 120, 30}, new QPushButton(QStringLiteral("Login")));
    connect(login, &QPushButton::clicked, this, &LoginWindow::PushLogin);
}

bool LoginWindow::HasStoredCredential()
{
    // A plain password still in the settings counts as a credential here, because it is only
    // converted once a dialog is built.
    return !GetSettingString(kLoginKey).isEmpty()
           && (!GetSettingString(kLegacyPasswordKey).isEmpty() || !SecretStore::instance().Read(kDigestKey).isEmpty());
}

void LoginWindow::PushLogin()
{
    const QString login = emailEdit_->text().left(kMaxLoginLength);
    const QString digest = DigestFor(login);
    const QString token = TryLogin(login, digest);
    if (token.isEmpty())
        return;
    // The digest is kept before the signal closes this dialog.
    KeepCredential(login, digest);
    emit LoginSuccess(login, token);
}

QString LoginWindow::DigestFor(const QString& login) const
{
    // A kept digest is used only when the password field is empty and the typed login equals the
    // stored one. A different login always needs its password typed. The legacy digest is tried
    // before the secret store.
    if (passwordEdit_->text().isEmpty() && GetSettingString(kLoginKey) == login) {
        if (!legacyDigest_.isEmpty())
            return legacyDigest_;
        const QString kept = SecretStore::instance().Read(kDigestKey);
        // A stored value that is not digest text is not sent. The empty typed password is digested
        // instead.
        if (Cloud::IsDigestText(kept))
            return kept;
    }
    return Cloud::LoginDigestText(passwordEdit_->text());
}

void LoginWindow::KeepCredential(const QString& login, const QString& digest)
{
    SetSettingString(kLoginKey, login);
    const bool keep = autoLoginBox_->isChecked();
    SetSettingInt(kAutoLoginKey, keep ? 1 : 0);
    // Unticking removes the kept digest. Together with clearing the plain password below, this
    // makes HasStoredCredential false at the next start.
    if (keep)
        SecretStore::instance().Write(kDigestKey, digest);
    else
        SecretStore::instance().Remove(kDigestKey);
    SetSettingString(kLegacyPasswordKey, QString());
}

void LoginWindow::CheckAutoLogin(bool flag) { SetSettingInt(kAutoLoginKey, flag ? 1 : 0); }

QString LoginWindow::TryLogin(QString slogin, QString spassword)
{
    CloudExchange exchange{CloudExchange::Options()};
    QByteArray payload;
    const CloudExchange::Outcome outcome =
        exchange.Run(CloudEndpoint::AccountServer(),
                     {Cloud::LoginRequest, slogin.toLatin1(), QByteArray::fromHex(spassword.toLatin1())}, QByteArray(),
                     payload);
    // The token is read whatever the outcome, but it is used only when the outcome is Payload.
    const QString token = QString::fromUtf8(Cloud::FieldText(payload));
    if (outcome == CloudExchange::Outcome::Payload && !token.isEmpty())
        return token;
    // A wrong digest is refused as an initialization error; an empty token is none.
    const QString text = outcome == CloudExchange::Outcome::Payload ? Cloud::kDownloadError
                         : outcome == CloudExchange::Outcome::Refused && exchange.subCode() == Cloud::InitializationError
                             ? Cloud::ErrorText(Cloud::AuthorizationError)
                             : exchange.FailureText(outcome, {});
    UserInterface::instance().showMessage(UserInterface::Icon::Warning, QStringLiteral("Login Error"), text);
    // A silent start-up login turns into the dialog, unless the token came only in part.
    if (outcome != CloudExchange::Outcome::PayloadFailed && outcome != CloudExchange::Outcome::Payload)
        show();
    return QString();
}
