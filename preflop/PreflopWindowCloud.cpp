/*
 * Sends the preflop situation on show to the account server and applies a situation downloaded
 * from it. Sending asks for a name, packs the stakes, the OOP player and the serialized tree into
 * a payload, compresses it, and runs one exchange whose failure text decides between a warning, an
 * error and the success note. A download is parsed whole into ReadDownload before the window
 * changes. A full situation then replaces the shown one through adoptSituation. Strategies alone
 * are filed into the shown tree's nodes, and the tree is walked again at full reach. The
 * situations window gets the current login and token each time it opens.
 */
#include "preflop/PreflopWindow.h"

#include "calc/CloudExchange.h"
#include "cloud/PreflopSituationsWindow.h"
#include "model/cloud/PreflopCloud.h"
#include "model/formats/Zlib.h"
#include "model/preflop/PreflopSituationFile.h"
#include "model/preflop/PreflopStrategiesBlock.h"
#include "widgets/dialogs/MessageBoxes.h"
#include "widgets/dialogs/NameDialog.h"
#include "widgets/tables/TreeViewItems.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <new>

namespace {

// One limit serves both the connect wait and the reply wait of a send.
constexpr int kSendWaitMs = 15000;
// Shown once the server has queued the situation, since the exchange ends on queueing rather than
// on a finished calculation.
const QString kSentText = QStringLiteral("The situation has been successfully sent to the server, expect the calculation");

// What a whole, good download holds, read before any of it touches the window.
struct ReadDownload {
    std::unique_ptr<PreflopSituationContents> situation;   // null when the download holds strategies only
    QByteArray strategies;                                 // inflated; empty when there are none
};

bool InflateDownloadBlock(const QByteArray& packed, QByteArray& block)
{
    // An empty packed block is not an error: it leaves block untouched, so a download may leave
    // out either the payload or the strategies.
    return packed.isEmpty() || InflateBlock(packed, block);
}

// Parses a download whole; false when anything in it is damaged.
bool ParseDownload(const PreflopSituationContext& context, const QByteArray& bytes, ReadDownload& read)
{
    Cloud::DownloadedPreflopSituation download;
    QByteArray payloadBytes;
    // Strategies are inflated straight into read.strategies; if any step fails, the caller throws
    // the whole download away.
    if (!Cloud::DecodeDownloadedPreflopSituation(bytes, download) || !InflateDownloadBlock(download.payload, payloadBytes)
        || !InflateDownloadBlock(download.strategies, read.strategies))
        return false;
    // With no payload, the download is good only if it carries strategies; when both blocks are
    // empty, it is rejected.
    if (payloadBytes.isEmpty())
        return !read.strategies.isEmpty();
    Cloud::PreflopSituationPayload payload;
    // oopPlayer must lie in 0..kPlayerCount-1 before it is stored, because it later indexes
    // per-player arrays.
    if (!Cloud::DecodePreflopSituationPayload(payloadBytes, payload) || payload.oopPlayer < 0
        || payload.oopPlayer >= kPlayerCount)
        return false;
    auto situation = std::make_unique<PreflopSituationContents>();
    situation->ante = payload.ante;
    situation->smallBlind = payload.smallBlind;
    situation->bigBlind = payload.bigBlind;
    situation->oopPlayer = payload.oopPlayer;
    // A download names no flop files of this machine.
    situation->tree = ReadPreflopTreeBuffer(context, payload.tree.constData(), payload.tree.size(), QStringList());
    // The tree must both parse and start on the preflop street.
    if (!situation->tree || situation->tree->rootStreet != kPreflop)
        return false;
    // Strategies are checked against the new tree's own node ids; one bad block rejects the
    // situation with it.
    if (!read.strategies.isEmpty()
        && !ReadPreflopStrategies(situation->tree->nodeById, read.strategies.constData(), read.strategies.size()))
        return false;
    // Set only after every check, so a non-null situation always means a fully parsed download.
    read.situation = std::move(situation);
    return true;
}

// Strategies alone belong to the tree on show: the ids of its buffer name its nodes, and the
// block is checked whole before any of it is filed.
bool FileIntoTree(PreflopSituationContext& context, GameNode* top, const QByteArray& strategies)
{
    // With no tree on show, a strategies-only download has nothing to be filed into.
    if (!top)
        return false;
    QByteArray buffer;
    // The buffer is dropped. This pass is run so that context.records.nodeIdMap matches the ids a
    // buffer of this tree carries, and the strategies are then read against that map.
    GenPreflopTreeBuffer(context, top, buffer);
    return ReadPreflopStrategies(context.records.nodeIdMap, strategies.constData(), strategies.size());
}

} // namespace

void PreflopWindow::createCloudRequests()
{
    // The cloud menu goes just before the standalone menu in the menu bar.
    situationsWindow = new PreflopSituationsWindow(this);
    menuBar()->insertMenu(standaloneMenu->menuAction(), cloudMenu);
    connect(cloudMenu->addAction(QStringLiteral("Preflop Situations")), &QAction::triggered, this,
            &PreflopWindow::PushPreflopSituations);
    connect(sendButton, &QToolButton::clicked, this, &PreflopWindow::PushSendSituation);
}

void PreflopWindow::PushPreflopSituations()
{
    // Copied on each opening, so the list is fetched for whoever is logged in now.
    situationsWindow->login = login;
    situationsWindow->accessToken = accessToken;
    // The list is redrawn only when GetSituations returns 0; on any other result, the window is
    // still shown with what it held.
    if (situationsWindow->GetSituations() == 0)
        situationsWindow->DrawSituations();
    situationsWindow->show();
}

void PreflopWindow::PushSendSituation()
{
    // The first top-level item holds the preflop root; with no tree, the button does nothing.
    GameNode* top = NodeOfItem(actionTree->topLevelItem(0));
    if (!top)
        return;
    // Logged out there is no account to send for: say so before asking anything.
    if (login.isEmpty() || accessToken.isEmpty()) {
        ShowError(QStringLiteral("Log in to send a situation: Login is in the main window's Cloud menu"));
        return;
    }
    const std::optional<QString> name =
        AskPlainName(QStringLiteral("Situation name"), QStringLiteral("Name for situation"));
    // A cancelled dialog sends nothing.
    if (!name)
        return;
    // A nameless situation could not be told apart in the list: nothing is sent.
    if (name->isEmpty()) {
        ShowError(QStringLiteral("Name is empty"));
        return;
    }
    // Names longer than Cloud::kMaxMonikerLength characters are cut to that length, not refused.
    SendSituation(name->left(Cloud::kMaxMonikerLength), top);
}

void PreflopWindow::SendSituation(QString Moniker, GameNode* cNode)
{
    Cloud::PreflopSituationPayload payload;
    payload.moniker = Moniker.toLatin1();
    payload.ante = ante;
    payload.smallBlind = smallBlind;
    payload.bigBlind = bigBlind;
    payload.oopPlayer = oopPlayer;
    QByteArray packed;
    // Running out of memory while serializing leaves an empty tree, which the check below reports
    // as an unknown error.
    try {
        PreflopSituationContext context = situationContext();
        GenPreflopTreeBuffer(context, cNode, payload.tree);
    } catch (const std::bad_alloc&) {
        payload.tree.clear();
    }
    if (payload.tree.isEmpty() || !CompressBlock(Cloud::EncodePreflopSituationPayload(payload), packed)) {
        ShowError(Cloud::kUnknownError);
        return;
    }
    CloudExchange::Options options;
    options.waitMs = kSendWaitMs;
    options.connectWaitMs = kSendWaitMs;
    // The exchange ends once the server reports the request queued, so the wait never covers the
    // calculation.
    options.endOnQueued = true;
    CloudExchange exchange(options);
    QByteArray reply;
    // The body is the packed size as one word, then the packed bytes.
    const CloudExchange::Outcome outcome = exchange.Run(
        CloudEndpoint::AccountServer(), {Cloud::SendSituationRequest, login.toLocal8Bit(), accessToken.toLocal8Bit()},
        Cloud::Words({qint32(packed.size())}) + packed, reply);
    // An empty text means the exchange succeeded; the listed codes are the server answers given
    // their own messages.
    const QString failure =
        exchange.FailureText(outcome, {Cloud::InitializationError, Cloud::ServerBusy, Cloud::AuthorizationError,
                                       Cloud::TreeTooLarge, Cloud::MonikerExists});
    // A connection failure is shown as a warning, while server refusals are shown as errors.
    if (outcome == CloudExchange::Outcome::ConnectionFailed)
        UserInterface::instance().showMessage(UserInterface::Icon::Warning, QStringLiteral("Situations Error"), failure);
    else if (!failure.isEmpty())
        ShowError(failure);
    else
        ShowSuccess(kSentText);
}

void PreflopWindow::ApplyDownloadSituation(QByteArray buffSituation)
{
    if (buffSituation.isEmpty())
        return;
    PreflopSituationContext context = situationContext();
    ReadDownload read;
    // Short-circuit: a full situation needs nothing more, and only a strategies-only download is
    // filed into the shown tree.
    const bool whole = ParseDownload(context, buffSituation, read)
                       && (read.situation || FileIntoTree(context, NodeOfItem(actionTree->topLevelItem(0)), read.strategies));
    if (!whole) {
        ShowError(Cloud::kDownloadError);
        return;
    }
    if (read.situation) {
        // The old situation is cleared first, so adoptSituation starts from an empty window.
        if (root)
            PushClearSituation();
        adoptSituation(context, std::move(*read.situation));
    } else {
        // Every player and combo starts at reach 1.0, so the filed strategies are turned into
        // absolute weights and shares.
        float everyHand[kPlayerCount][kComboCount];
        std::fill(&everyHand[0][0], &everyHand[0][0] + kPlayerCount * kComboCount, 1.0f);
        UpdateTree(root, everyHand);
    }
    show();
}
