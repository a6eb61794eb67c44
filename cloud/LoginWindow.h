#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;

// "Login to Cloud": trades an e-mail and the login digest of a password for an access token
// of the account host. The digest of a login made with "Save Password and Use Autologin"
// is kept in the desktop's secret store for the next start, never in the settings.
class LoginWindow : public QDialog {
    Q_OBJECT
public:
    // The secret store's key of the kept digest.
    static const QString kDigestKey;

    explicit LoginWindow(QWidget* parent);

    // Whether a start-up login can go without asking: a login and a credential are kept.
    static bool HasStoredCredential();

signals:
    void LoginSuccess(QString login, QString access_token);

public slots:
    void PushLogin();
    void CheckAutoLogin(bool flag);
    // One login request; spassword is the digest as 32 hex digits. The token, or an empty
    // text once the failure is reported.
    QString TryLogin(QString slogin, QString spassword);

private:
    // The digest this login goes with: of the typed password, else the kept one of this login.
    QString DigestFor(const QString& login) const;
    void KeepCredential(const QString& login, const QString& digest);

    QLineEdit* emailEdit_ = nullptr;
    QLineEdit* passwordEdit_ = nullptr;
    QCheckBox* autoLoginBox_ = nullptr;
    // The digest of a plain password an earlier installation left in the settings; the
    // password itself is removed as the dialog opens.
    QString legacyDigest_;
};
