/*
 * Handles the table window's cloud side: login and logout, shared with the preflop window; the
 * cloud menu; downloading situations and nodes; sending a tree to be queued; and calculations on
 * the calculation servers. runDownload clears downloadBuffer and workerMessage, runs a
 * CalculateThread in the given mode behind a progress dialog, and judges the outcome by
 * workerMessage. downloadRequest is the side that fills one of the two. The Download slots then
 * apply downloadBuffer to this window or hand it to the preflop window.
 */
#include "mainwindow/MainWindow.h"

#include "calc/CalculationStream.h"
#include "calc/CloudExchange.h"
#include "calc/RiverServerRunner.h"
#include "calc/StreamCalculation.h"
#include "calc/WorkerDialog.h"
#include "cloud/LoginWindow.h"
#include "cloud/PreflopSituationsWindow.h"
#include "cloud/SituationsWindow.h"
#include "mainwindow/StoredSettings.h"
#include "model/cloud/CloudRequest.h"
#include "model/formats/StrategiesBlock.h"
#include "model/formats/TreeBuffer.h"
#include "model/formats/Zlib.h"
#include "model/settings/SettingsStore.h"
#include "preflop/PreflopWindow.h"
#include "widgets/controls/LinkText.h"
#include "widgets/dialogs/MessageBoxes.h"

#include <QMenu>
#include <QPointer>
#include <QProgressDialog>
#include <QUrl>

#include <new>
#include <utility>

namespace {

constexpr int kProgressMaximum = 100;
constexpr int kConnectWaitMs = 5000;
// A failure with exactly this text logs the user out and opens a fresh login dialog.
const QString kAuthorizationError = QStringLiteral("Authorization error");

// One calculation on the calculation server in either of its exchanges, on the worker thread;
// the outcome is left in the window's worker message.
void RunOnCalculationServer(TableWindow& table, const CloudEndpoint& server, StreamCalculation::Solver solver,
                            GameNode* node)
{
    // The runner takes the window's login and access token, and the exchange options that match
    // the solver.
    RiverServerRunner runner(server.host, server.port, {table.login, table.accessToken},
                             StreamCalculation::ExchangeOptionsFor(solver), solver);
    // The shared stop flag and progress dialog let a cancel and progress reports pass between the
    // runner and the window.
    const RiverServerRunner::Window window{table.situation, table.calculateSetting, false, table.stopCalculation,
                                           table.progressDialog};
    runner.Run(window, node, table.workerMessage);
}

} // namespace

void TableWindow::createCloudWindows()
{
    // The endpoints are set before the situations window that uses them is created.
    accountServer = CloudEndpoint::AccountServer();
    situationsServer = CloudEndpoint::SituationsServer();
    calculationServer = CloudEndpoint::CalculationServer();
    legacyCalculationServer = CloudEndpoint::LegacyCalculationServer();
    situationsWindow = new SituationsWindow(this);
    connect(situationsWindow, &SituationsWindow::DownloadSituation, this,
            qOverload<int>(&TableWindow::DownloadSituation));
}

void TableWindow::autoLogin()
{
    // Only a stored value of 1, which is also the default, logs in by itself.
    if (StoredIntOrStore(QStringLiteral("Account->AutoLogin"), 1) != 1)
        return;
    // Without a stored credential the login dialog is shown for manual entry. Otherwise
    // LoginSuccess is connected before PushLogin, so the result reaches this window.
    if (!LoginWindow::HasStoredCredential()) {
        PushLogin();
        return;
    }
    auto* dialog = new LoginWindow(this);
    connect(dialog, &LoginWindow::LoginSuccess, this, &TableWindow::LoginSuccess);
    dialog->PushLogin();
}

void TableWindow::fillCloudMenu(bool loggedIn)
{
    // The menu is rebuilt from scratch on each call, so entries never repeat; Situations is always
    // present.
    cloudMenu->clear();
    QAction* situations = cloudMenu->addAction(tr("Situations"));
    situations->setShortcut(QKeySequence(Qt::SHIFT + Qt::Key_H));
    connect(situations, &QAction::triggered, this, &TableWindow::PushSituations);
    if (loggedIn) {
        connect(cloudMenu->addAction(tr("Logout")), &QAction::triggered, this, &TableWindow::PushLogout);
        return;
    }
    connect(cloudMenu->addAction(tr("Register")), &QAction::triggered, this, &TableWindow::PushRegister);
    connect(cloudMenu->addAction(tr("Login")), &QAction::triggered, this, &TableWindow::PushLogin);
}

void TableWindow::LoginSuccess(QString login, QString access_token)
{
    accessToken = access_token;
    // The login is cut to Cloud::kFieldSize characters.
    this->login = login.left(Cloud::kFieldSize);
    // The sender is closed only when the signal came from a dialog.
    if (auto* dialog = qobject_cast<QDialog*>(sender()))
        dialog->close();
    fillCloudMenu(true);
    preflopWindow->cloudMenu->menuAction()->setVisible(true);
    shareAccountWithPreflopWindow();
}

void TableWindow::PushLogin()
{
    auto* dialog = new LoginWindow(this);
    dialog->show();
    connect(dialog, &LoginWindow::LoginSuccess, this, &TableWindow::LoginSuccess);
}

void TableWindow::PushLogout()
{
    // The preflop window's cloud menu is hidden and the credentials are cleared before they are
    // shared with it.
    fillCloudMenu(false);
    preflopWindow->cloudMenu->menuAction()->setVisible(false);
    login.clear();
    accessToken.clear();
    shareAccountWithPreflopWindow();
}

void TableWindow::PushSituations()
{
    situationsWindow->login = login;
    situationsWindow->accessToken = accessToken;
    // A result of -1 from GetSituations skips drawing the list, but the window is shown anyway.
    if (situationsWindow->GetSituations() != -1)
        situationsWindow->DrawSituations();
    situationsWindow->show();
}

void TableWindow::PushRegister() { OpenWebLink(QUrl(AccountSiteUrl(QStringLiteral("/en/signup")))); }

void TableWindow::PushUrl(QString UrlHand) { FollowLinkText(UrlHand); }

void TableWindow::DownloadSituation(int situation_id)
{
    situationsWindow->close();
    // A whole-situation download uses node 0 and no card.
    if (runDownload(CalculateThread::kDownloadSituation, situation_id, 0, kNoCard))
        ApplyDownloadSituation();
}

void TableWindow::DownloadSituation(int situation_id, int node_id, int card)
{
    if (runDownload(CalculateThread::kDownloadNode, situation_id, node_id, card))
        ApplyDownloadSituation();
}

void TableWindow::DownloadPreflopSituation(int situation_id)
{
    preflopWindow->situationsWindow->close();
    if (runDownload(CalculateThread::kDownloadPreflopSituation, situation_id, 0, kNoCard))
        preflopWindow->ApplyDownloadSituation(std::exchange(downloadBuffer, {}));
}

bool TableWindow::runDownload(CalculateThread::Mode mode, int situation_id, int node_id, int card)
{
    stopCalculation = false;
    workerMessage.clear();
    downloadBuffer.clear();
    auto* dialog = new QProgressDialog(this, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Auto close and auto reset are off, so the dialog stays until its worker closes it or the
    // code below deletes it.
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setRange(0, kProgressMaximum);
    dialog->setValue(0);
    // The QPointer turns null if the dialog is deleted during the run, for instance by
    // downloadRequest's CloseAndDelete, so deleteLater runs only on a living dialog.
    const QPointer<QProgressDialog> owned(dialog);
    auto* worker = new CalculateThread(this, &engineProcess, mode);
    worker->situation_id = situation_id;
    worker->node_id = node_id;
    worker->card = card;
    // downloadRequest reaches the dialog through progressDialog, so it is set only while the
    // worker runs.
    progressDialog = dialog;
    // Returns once the worker is done, also after a cancel.
    WorkerDialog::Run(worker, *dialog, &stopCalculation);
    progressDialog = nullptr;
    stopCalculation = true;
    // A cancelled worker leaves its dialog alone.
    if (owned)
        owned->deleteLater();

    // Success is judged by workerMessage alone. A stopped download leaves both it and the buffer
    // empty and returns true, and ApplyDownloadSituation then returns on the empty buffer.
    if (workerMessage.isEmpty())
        return true;
    ShowError(workerMessage);
    if (workerMessage == kAuthorizationError) {
        PushLogout();
        PushLogin();
    }
    return false;
}

void TableWindow::RunDownloadSituation(int situation_id)
{
    // The request body is the situation id; the node form adds the node id and the card.
    downloadRequest(Cloud::DownloadSituationRequest, Cloud::Words({situation_id}));
}

void TableWindow::RunDownloadSituation(int situation_id, int node_id, int card)
{
    downloadRequest(Cloud::DownloadNodeRequest, Cloud::Words({situation_id, node_id, card}));
}

void TableWindow::RunDownloadPreflopSituation(int situation_id)
{
    downloadRequest(Cloud::DownloadPreflopRequest, Cloud::Words({situation_id}));
}

void TableWindow::downloadRequest(qint32 opcode, const QByteArray& data)
{
    WorkerDialog::SetLabelText(progressDialog, QStringLiteral("Connecting..."));
    CloudExchange::Options options;
    options.connectWaitMs = kConnectWaitMs;
    options.stop = &stopCalculation;
    options.dialog = progressDialog;
    CloudExchange exchange(options);
    QByteArray payload;
    const CloudExchange::Outcome outcome =
        exchange.Run(opcode == Cloud::DownloadPreflopRequest ? accountServer : situationsServer,
                     {opcode, login.toLocal8Bit(), accessToken.toLocal8Bit()}, data, payload);
    // A cancelled download ends without a word and without touching its dialog.
    if (outcome == CloudExchange::Outcome::Stopped)
        return;
    if (outcome == CloudExchange::Outcome::Payload)
        downloadBuffer = payload;
    else
        workerMessage = exchange.FailureText(
            outcome, {Cloud::InitializationError, Cloud::ServerBusy, Cloud::AuthorizationError, Cloud::SituationNotFound});
    // Reached only when the exchange was not stopped, so a cancelled run never touches the dialog
    // here.
    WorkerDialog::CloseAndDelete(progressDialog);
}

void TableWindow::ApplyDownloadSituation()
{
    // An empty buffer, as after a stop, applies nothing.
    if (downloadBuffer.isEmpty())
        return;
    const Cloud::DownloadedSituation download = Cloud::DecodeDownloadedSituation(std::exchange(downloadBuffer, {}));
    QByteArray tree, results;
    // A tree that does not decode applies nothing: its results would name other nodes.
    if (!download.tree.isEmpty()
        && (!InflateBlock(download.tree, tree) || !ReadTreeFromBuffer(tree.constData(), tree.size(), true))) {
        ShowError(Cloud::kDownloadError);
        return;
    }
    if (!download.results.isEmpty() && InflateBlock(download.results, results))
        ReadStrategiesFromBuffer(situation, results.constData(), results.size(), nullptr);
    // The tree view is rebuilt after the tree and its results are in place.
    UpdateTree(0);
}

void TableWindow::PushNodeDownload()
{
    CheckClients();
    bool fromMenu = false;
    const int street = streetOfCalculateSender(fromMenu);
    GameNode* first = firstNodeOfView(street);
    // Only a view whose first node is flagged with downloadFlag 1 can be downloaded, and only
    // while a tree exists.
    if (!first || first->downloadFlag != 1 || !treeRoot)
        return;
    // The card comes from board slot street + 2, the same slot that ChooseCard fills for a street.
    const int card = situation.boardCards[street + 2];
    // The server's node ids are the pre-order ids of the whole tree from its root.
    situation.nodeIdMap.clear();
    situation.nodeIdMap.emplace(0, treeRoot);
    for (GameNode* child : treeRoot->children)
        UpdateMapTree(child);
    DownloadSituation(first->downloadSituationId, first->downloadNodeId, card);
}

void TableWindow::RemoteRunCalculate(GameNode* cNode)
{
    // Both server calculations share one helper and differ only in the endpoint and solver.
    RunOnCalculationServer(*this, calculationServer, StreamCalculation::Solver::CalculationServer, cNode);
}

void TableWindow::RunCalculate(GameNode* cNode)
{
    RunOnCalculationServer(*this, legacyCalculationServer, StreamCalculation::Solver::LegacyCalculationServer, cNode);
}

void TableWindow::SendSituation(GameNode* cNode)
{
    QByteArray tree, packed;
    try {
        // The whole tree with its header and credentials is built before compression; an
        // allocation failure turns into an empty buffer.
        TreeBuffer(situation).GenServerTreeBufferWithHeader(cNode, tree, login, accessToken);
    } catch (const std::bad_alloc&) {
        tree.clear();
    }
    // An empty tree or a failed compression is reported as an unknown error and nothing is sent.
    if (tree.isEmpty() || !CompressBlock(tree, packed)) {
        ShowError(Cloud::kUnknownError);
        return;
    }
    CloudExchange::Options options;
    options.endOnQueued = true;
    CloudExchange exchange(options);
    QByteArray reply;
    const CloudExchange::Outcome outcome =
        exchange.Run(situationsServer, {Cloud::SendSituationRequest, login.toLocal8Bit(), accessToken.toLocal8Bit()},
                     Cloud::Words({qint32(packed.size())}) + packed, reply);
    // An empty failure text counts as success, and the situation is then reported as queued.
    workerMessage = exchange.FailureText(
        outcome, {Cloud::InitializationError, Cloud::ServerBusy, Cloud::AuthorizationError, Cloud::TreeTooLarge});
    if (workerMessage.isEmpty())
        ShowSuccess(CalculationText::kQueued);
    else
        ShowError(workerMessage);
}
