/*
 * Runs the program's self-update: at start it may fetch an update list and its signature from the
 * stored source, checks them, and asks the user before handing over to an external updater.
 * Control passes startUpdateCheck, UpdateCheckFiniched, fetchUpdateSignature, CheckUpdateXml,
 * handOverToUpdater, each network step going on in a finished slot; a failed check ends without a
 * message. networkManager is created in startUpdateCheck and used by fetchUpdateSignature, so the
 * check has to start first. The PushUpdate dialog edits the same source setting and rewrites the
 * batch file that restarts the updater by hand.
 */
#include "mainwindow/MainWindow.h"

#include "mainwindow/StoredSettings.h"
#include "model/formats/WholeFile.h"
#include "model/settings/SettingsStore.h"
#include "model/settings/UserInterface.h"
#include "platform/Platform.h"
#include "updater/HttpReply.h"
#include "updater/UpdateList.h"
#include "updater/UpdateSignature.h"
#include "widgets/controls/TableScrool.h"
#include "widgets/controls/WidgetPlacement.h"
#include "widgets/dialogs/MessageBoxes.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTextCodec>
#include <QUrl>

namespace {

// 1 checks at start, 0 does not; startUpdateCheck stores 1 when the key is missing.
const QString kAutoupdateSetting = QStringLiteral("Autoupdate");
// The list is asked at this base plus the list name, so the base needs the trailing slash that
// UpdateBase gives it.
const QString kUpdateUrlSetting = QStringLiteral("UpdateURL");
// The root of the update server: our own server beside the program unless set otherwise.
const QString kUpdateServerSetting = QStringLiteral("UpdateServer");
const QString kDefaultUpdateServer = QStringLiteral("http://127.0.0.1:3930/");
const QString kUpdateBatchFile = QStringLiteral("Update.bat");
// What the updater runs again when it has finished.
const QString kProgramCommand = QStringLiteral("Trelvik");

enum UpdateSource { kStableSource, kBetaSource, kCustomSource };

// Stores the default at first use, so later reads and the dialog see the same root.
QString UpdateServerRoot() { return StoredStringOrStore(kUpdateServerSetting, kDefaultUpdateServer); }

QString UpdateBase(UpdateSource source)
{
    // Stable and custom both give the stable folder; only beta differs.
    return UpdateServerRoot() + (source == kBetaSource ? QStringLiteral("trelvik_beta/") : QStringLiteral("trelvik/"));
}

// The base address in double quotes, fit to stand in a batch file; empty when it is no web
// address or holds a character a command line would read as more than text.
QString QuotedUpdateUrl(const QString& base)
{
    static const QRegularExpression plain(QStringLiteral("\\Ahttps?://[A-Za-z0-9._~:/?#@$&'()*+,;=\\[\\]-]+\\z"));
    const QUrl url(base, QUrl::StrictMode);
    if (!plain.match(base).hasMatch() || !url.isValid() || url.host().isEmpty())
        return {};
    return QLatin1Char('"') + base + QLatin1Char('"');
}

// "Update.bat" lets the user start the updater again by hand, as its failure messages ask.
bool WriteUpdateBatch(const QString& quotedUrl)
{
    // The line is "updater", the quoted base, then the program command, encoded in the locale's
    // code page and written into the current directory; the result of ReplaceFile is passed on.
    const QString line = QStringLiteral("updater ") + quotedUrl + QLatin1Char(' ') + kProgramCommand;
    return ReplaceFile(QDir::current().filePath(kUpdateBatchFile), QTextCodec::codecForLocale()->fromUnicode(line));
}

} // namespace

void TableWindow::startUpdateCheck()
{
    // The manager is created before the early return, so it exists whatever the setting.
    StoredIntOrStore(kAutoupdateSetting, 1);
    networkManager = new QNetworkAccessManager(this);
    if (GetSettingInt(kAutoupdateSetting) == 0)
        return;
    QString base = GetSettingString(kUpdateUrlSetting);
    // An empty source, or one holding the list's file name, is replaced by the stable base and
    // read back.
    if (base.isEmpty() || base.contains(kUpdateListName)) {
        SetSettingString(kUpdateUrlSetting, UpdateBase(kStableSource));
        base = GetSettingString(kUpdateUrlSetting);
    }
    // A source on another server is only ever asked when the user starts the updater.
    if (!base.startsWith(UpdateServerRoot()))
        return;
    // The reply is kept in updateReply so the finished slot can reach it.
    updateReply = networkManager->get(QNetworkRequest(QUrl(base + kUpdateListName)));
    connect(updateReply, &QNetworkReply::finished, this, &TableWindow::UpdateCheckFiniched);
}

void TableWindow::UpdateCheckFiniched()
{
    if (!updateReply)
        return;
    // deleteLater still lets the reply be read below; it is freed once control returns to the
    // event loop.
    updateReply->deleteLater();
    // Every failure of the check is silent: the program works as it is.
    if (!HttpReplyFailed(updateReply))
        fetchUpdateSignature(updateReply->url(), updateReply->readAll());
}

void TableWindow::fetchUpdateSignature(const QUrl& listUrl, const QByteArray& listText)
{
    // The signature name is resolved against the list's URL, so it is fetched from the list's
    // directory.
    QNetworkReply* reply = networkManager->get(QNetworkRequest(listUrl.resolved(QUrl(kUpdateSignatureName))));
    // listText is copied into the lambda so it can be checked together with the signature when the
    // second reply finishes.
    connect(reply, &QNetworkReply::finished, this, [this, reply, listText] {
        reply->deleteLater();
        if (HttpReplyFailed(reply) || !CheckUpdateXml(listText, reply->readAll()))
            return;
        const UserInterface::Button answer = UserInterface::instance().askButtonsInformed(
            UserInterface::Icon::Information, QStringLiteral("Update"), QStringLiteral("The new version is available"),
            QStringLiteral("Update version?"), UserInterface::Yes | UserInterface::No);
        if (answer == UserInterface::Yes)
            handOverToUpdater();
    });
}

bool TableWindow::CheckUpdateXml(const QByteArray& UpdateList, const QByteArray& Signature)
{
    // ReadUpdateList checks the list against the signature with the release key; an update is
    // offered only with no problem and a non-empty ChangedFiles result for the current directory.
    const ::UpdateList list = ReadUpdateList(UpdateList, Signature, ReleasePublicKey());
    // The updater decides by the same rule, so an update never prompts again and again.
    return list.problem == UpdateListProblem::None && !ChangedFiles(QDir::currentPath(), list.entries).empty();
}

void TableWindow::handOverToUpdater()
{
    // The stored source is read again here, so a setting changed since the check is what the
    // updater gets.
    const QString base = GetSettingString(kUpdateUrlSetting);
    const QString quotedUrl = QuotedUpdateUrl(base);
    if (quotedUrl.isEmpty()) {
        ShowError(QStringLiteral("The update source %1 is no usable address").arg(base));
        return;
    }
    if (!WriteUpdateBatch(quotedUrl)) {
        ShowError(kUpdateBatchFile + QStringLiteral(" can not be written"));
        return;
    }
    const QString updater = Platform::HelperProgramPath(QStringLiteral("updater"));
    // The updater gets the unquoted base and the program command and runs in the current
    // directory.
    if (!startDetached(updater, {base, kProgramCommand}, QDir::currentPath())) {
        ShowError(updater + QStringLiteral(" can not be started; Trelvik keeps running"));
        return;
    }
    // The updater replaces this program's files: quit only once it runs.
    scrollArea->close();
    QCoreApplication::exit(0);
}

void TableWindow::PushUpdate()
{
    QDialog* dialog = SmallDialog(QStringLiteral("Update config"), 330, 170);
    dialog->setWindowModality(Qt::ApplicationModal);
    PlaceWithText<QLabel>(dialog, QStringLiteral("Link to source updates"), {10, 10, 310, 20})
        ->setAlignment(Qt::AlignCenter);
    // Kept in a member so ChooseUpdate can fill it; before the dialog exists ChooseUpdate does
    // nothing.
    updateUrlEdit = Place<QLineEdit>(dialog, {10, 40, 310, 20}, QStringLiteral("updateUrlEdit"));
    updateUrlEdit->setAlignment(Qt::AlignCenter);
    updateUrlEdit->setText(GetSettingString(kUpdateUrlSetting));

    auto* sources = new QButtonGroup(dialog);
    // "Beta" is 5 pixels wider than drawn for the Windows style, whose radio mark is narrower.
    const struct {
        const char* text;
        QRect geometry;
    } buttons[] = {{"Stable", {10, 70, 50, 20}}, {"Beta", {70, 70, 45, 20}}, {"Custom", {120, 70, 60, 20}}};
    for (int source = kStableSource; source <= kCustomSource; ++source)
        sources->addButton(PlaceWithText<QRadioButton>(dialog, QLatin1String(buttons[source].text), buttons[source].geometry),
                           source);
    connect(sources, &QButtonGroup::idClicked, this, &TableWindow::ChooseUpdate);
    const QString stored = GetSettingString(kUpdateUrlSetting);
    // A stored source equal to neither built base counts as custom.
    int chosen = kCustomSource;
    if (stored == UpdateBase(kStableSource))
        chosen = kStableSource;
    else if (stored == UpdateBase(kBetaSource))
        chosen = kBetaSource;
    sources->button(chosen)->setChecked(true);
    // Called directly because setChecked does not emit idClicked, which follows only a click.
    ChooseUpdate(chosen);

    auto* checkAtStart =
        PlaceWithText<QCheckBox>(dialog, QStringLiteral("Check for updates at program start"), {10, 100, 310, 20});
    checkAtStart->setChecked(GetSettingInt(kAutoupdateSetting) == 1);
    PlaceOkCancel(dialog, {80, 130, 80, 30}, {170, 130, 80, 30});

    // Settings change only on OK; the trimmed text is stored even when it is no usable address,
    // and then only the batch file is skipped, with a message.
    if (UserInterface::instance().execDialog(dialog) == QDialog::Accepted) {
        SetSettingInt(kAutoupdateSetting, checkAtStart->isChecked() ? 1 : 0);
        const QString base = updateUrlEdit->text().trimmed();
        SetSettingString(kUpdateUrlSetting, base);
        const QString quotedUrl = QuotedUpdateUrl(base);
        if (quotedUrl.isEmpty())
            ShowError(QStringLiteral("The update source %1 is no usable address; %2 was not written")
                          .arg(base, kUpdateBatchFile));
        else if (!WriteUpdateBatch(quotedUrl))
            ShowError(kUpdateBatchFile + QStringLiteral(" can not be written"));
    }
    // deleteLater instead of delete, once execDialog has returned.
    dialog->deleteLater();
}

void TableWindow::ChooseUpdate(int type)
{
    if (!updateUrlEdit)
        return;
    // Stable and beta fill in their fixed base and lock the edit; custom keeps the current text
    // and unlocks it.
    if (type == kStableSource || type == kBetaSource)
        updateUrlEdit->setText(UpdateBase(UpdateSource(type)));
    updateUrlEdit->setEnabled(type != kStableSource && type != kBetaSource);
}
