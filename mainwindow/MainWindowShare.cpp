/*
 * Sends the applied flop situation to a share server. PushShare checks, in order, that a situation
 * is applied (the apply button reads "Save Tree"), that the flop is the chosen street, that the
 * tree is new enough, that only Player1 and Player2 are in it, that it yields JSON and that no ICM
 * is used. It then posts the encoded JSON, and ShareFinished reports a failed reply.
 * shareAvailable asks the same questions without building the JSON.
 */
#include "mainwindow/MainWindow.h"

#include "calc/ShareExport.h"
#include "mainwindow/StoredSettings.h"
#include "updater/HttpReply.h"
#include "widgets/dialogs/MessageBoxes.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Settings key of the host that ShareUploadUrl turns into the upload address.
const QString kShareHostSetting = QStringLiteral("ShareHost");
// The share endpoint of our own server, beside the program.
const QString kDefaultShareHost = QStringLiteral("127.0.0.1:3930");
// Trees written before results carried opponent EVs cannot be shared.
constexpr int kLastVersionWithoutShare = 104;

const QString kStandaloneOnly =
    QStringLiteral("Now you can share only standalone calculations (available since version 1.05)");

} // namespace

QString TableWindow::CreateJson(GameNode* nGameNode)
{
    // A fresh ShareExport over the current situation, tree root and effective stack builds the
    // JSON for the given node.
    return ShareExport(situation, treeRoot, effStack).CreateJson(nGameNode);
}

bool TableWindow::shareAvailable() const
{
    return applySituationButton->text() == QLatin1String("Save Tree") && streetGroup->checkedId() == kFlop
        && treeVersion > kLastVersionWithoutShare && treeRoot && SharesOnlyFirstTwoPlayers(treeRoot)
        && situation.icmConfig.mode == ICMConfig::NoIcm;
}

void TableWindow::PushShare()
{
    if (applySituationButton->text() != QLatin1String("Save Tree")) {
        ShowError(QStringLiteral("Not found situation for share"));
        return;
    }
    for (QAbstractButton* button : streetGroup->buttons())
        button->setEnabled(false);
    // The checked street id is added to the flop's card count, so only the flop button leaves
    // boardCardCount equal to kFlopCardCount.
    boardCardCount = kFlopCardCount + streetGroup->checkedId();
    if (boardCardCount != kFlopCardCount) {
        ShowError(QStringLiteral("Only flop situation is available for share"));
        return;
    }
    if (treeVersion <= kLastVersionWithoutShare) {
        ShowError(kStandaloneOnly);
        return;
    }
    GameNode* node = NodeOfItem(streetControls[kFlop].tree->topLevelItem(0));
    // The shared document knows two players, Player1 and Player2.
    if (node && treeRoot && !SharesOnlyFirstTwoPlayers(treeRoot)) {
        ShowError(QStringLiteral("Only heads-up situations of Player1 and Player2 are available for share"));
        return;
    }
    // An empty text, whether no node or root was found or the export produced nothing, is reported
    // with the version message.
    const QString text = node && treeRoot ? CreateJson(node) : QString();
    if (text.isEmpty()) {
        ShowError(kStandaloneOnly);
        return;
    }
    if (situation.icmConfig.mode != ICMConfig::NoIcm) {
        ShowError(QStringLiteral("ICM calculation is not available for share"));
        return;
    }
    const QString host = StoredStringOrStore(kShareHostSetting, kDefaultShareHost);
    const QUrl url = ShareUploadUrl(host);
    if (!url.isValid()) {
        ShowError(QStringLiteral("The share address %1 is not usable").arg(host));
        return;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    QNetworkReply* reply = networkManager->post(request, ShareUploadBody(text));
    // The reply is not kept here; ShareFinished finds it again through sender().
    connect(reply, &QNetworkReply::finished, this, &TableWindow::ShareFinished);
}

void TableWindow::ShareFinished()
{
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply)
        return;
    // Deferred deletion keeps the reply readable for errorString below.
    reply->deleteLater();
    if (HttpReplyFailed(reply))
        ShowError(QStringLiteral("The share could not be sent: %1").arg(reply->errorString()));
}
