/*
 * Lists the account's preflop situations in a table and acts on the selected one: download it
 * through a signal, share a link to its flops, rename it or delete it. Refresh fetches the records
 * into `records` and redraws the table. The table's current row indexes into `records`, so every
 * action reads its record through currentRecord. Buttons are enabled according to the selected
 * record's permission flags. Each server action is a short CloudExchange carrying the login and
 * access token, and its failure text is shown in a warning box.
 */
#include "cloud/PreflopSituationsWindow.h"

#include "calc/CloudExchange.h"
#include "cloud/CloudListTable.h"
#include "model/settings/SettingsStore.h"
#include "model/settings/UserInterface.h"
#include "widgets/controls/LinkText.h"
#include "widgets/controls/WidgetPlacement.h"
#include "widgets/dialogs/NameDialog.h"
#include "widgets/tables/CentredItem.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>

namespace {

// This order must match kHeaders, kWidths and the cells array in DrawSituations: eleven columns.
enum Column { kName, kEffStack, kStartPot, kAnte, kSB, kBB, kOop, kFlops, kCreateDate, kStatus, kNash, kColumnCount };
const QStringList kHeaders = {"Name", "Eff. Stack", "Start Pot", "Ante", "SB", "BB", "OOP Player",
                              "Flops", "Create Date", "Status", "Nash Dist."};
const std::vector<int> kWidths = {86, 75, 75, 75, 75, 75, 80, 80, 120, 115, 60};
constexpr int kListWaitMs = 10000;

// A stored value starting with '0' or '1' is named. Anything else, including empty text, gives an
// empty cell.
QString OopText(const QString& stored)
{
    if (stored.startsWith(QLatin1Char('0')))
        return QStringLiteral("Player1 - SB");
    if (stored.startsWith(QLatin1Char('1')))
        return QStringLiteral("Player2 - BB");
    return QString();
}

QString NashText(const QString& stored)
{
    // The stored value is halved and shown with three decimals, so "0.25" shows as "0.125". Empty
    // stays empty, and text that is not a number reads as 0 and shows as "0.000".
    return stored.isEmpty() ? QString() : QString::number(stored.toDouble() * 0.5, 'f', 3);
}

// Any flag text starting with 't' allows the action, so "true" does. "false", empty text and
// anything else do not.
bool Allowed(const QString& flag) { return flag.startsWith(QLatin1Char('t')); }

void ShowBox(const QString& title, const QString& text)
{
    UserInterface::instance().showMessage(UserInterface::Icon::Warning, title, text);
}

// One of the window's short requests about a situation: success is a done or a result code.
// The failure's text, empty on success; `reply` gets the fixed-size reply when one is asked for.
QString SituationRequest(qint32 opcode, const QString& login, const QString& accessToken, const QByteArray& data,
                         std::initializer_list<qint32> named, int replyBytes = 0, QByteArray* reply = nullptr)
{
    CloudExchange::Options options;
    options.endOnQueued = true;
    options.fixedReplyBytes = replyBytes;
    CloudExchange exchange(options);
    QByteArray payload;
    const CloudExchange::Outcome outcome = exchange.Run(
        CloudEndpoint::AccountServer(), {opcode, login.toLocal8Bit(), accessToken.toLocal8Bit()}, data, payload);
    // The payload is handed back whatever the outcome. Callers read it only when the returned text
    // is empty.
    if (reply)
        *reply = payload;
    // FailureText turns the outcome into the text shown, given the codes in `named`. An empty text
    // means success.
    return exchange.FailureText(outcome, named);
}

// The web host of the solved-flop links; a setting, served by our server's HTTP service.
QString FlopsServer()
{
    const QString host = GetSettingString(QStringLiteral("Cloud->FlopsServer"));
    // When the setting is unset, a built-in host and port are used.
    return host.isEmpty() ? QStringLiteral("127.0.0.1:3930") : host;
}

void ShowShareUrl(const QString& link)
{
    // The dialog has no parent and deletes itself when closed. show() returns at once, without
    // waiting.
    auto* dialog = new QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Share URL"));
    dialog->setFixedSize(280, 80);
    auto* edit = PlaceWithText<QLineEdit>(dialog, link, {10, 10, 260, 20}, QStringLiteral("shareUrlEdit"));
    edit->setReadOnly(true);
    dialog->show();
}

} // namespace

PreflopSituationsWindow::PreflopSituationsWindow(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(1030, 350);
    setWindowTitle(QStringLiteral("Preflop Situations"));

    const auto button = [this](const char* text, int x, void (PreflopSituationsWindow::*slot)()) {
        auto* pushButton = PlaceWithText<QPushButton>(this, QLatin1String(text), {x, 10, 100, 20});
        connect(pushButton, &QPushButton::clicked, this, slot);
        // Every button starts disabled. Refresh is re-enabled right after it is made, and
        // ChooseSituationTable enables the others.
        pushButton->setEnabled(false);
        return pushButton;
    };
    refreshButton = button("Refresh", 10, &PreflopSituationsWindow::PushRefresh);
    refreshButton->setEnabled(true);
    downloadFlopsButton = button("Download flops", 590, &PreflopSituationsWindow::PushDownloadFlops);
    renameButton = button("Rename", 700, &PreflopSituationsWindow::PushRename);
    deleteButton = button("Delete", 810, &PreflopSituationsWindow::PushDelete);
    downloadButton = button("Download", 920, &PreflopSituationsWindow::PushDownload);

    table = Place<QTableWidget>(this, {10, 40, 1010, 300});
    SetUpSituationTable(table, kHeaders, kWidths);
    connect(table, &QTableWidget::itemSelectionChanged, this, &PreflopSituationsWindow::ChooseSituationTable);
    connect(table, &QTableWidget::itemDoubleClicked, this, &PreflopSituationsWindow::SituationsDoubleClick);
}

const Cloud::PreflopSituationRecord* PreflopSituationsWindow::currentRecord() const
{
    const int row = table->currentRow();
    // With no current row, currentRow is -1 and the result is null. The bounds check also covers a
    // table whose rows outnumber `records`.
    return row >= 0 && row < int(records.size()) ? &records[size_t(row)] : nullptr;
}

int PreflopSituationsWindow::GetSituations()
{
    QByteArray payload;
    if (!FetchSituationList(CloudEndpoint::AccountServer(), Cloud::PreflopListRequest, login, accessToken,
                            Cloud::PreflopSituationRecord::kSize, kListWaitMs, payload))
        return -1;
    records = Cloud::ReadPreflopSituationRecords(payload);
    return 0;
}

void PreflopSituationsWindow::DrawSituations()
{
    table->clearContents();
    // Setting the count to zero first drops the old rows entirely before the new count is set.
    table->setRowCount(0);
    table->setRowCount(int(records.size()));
    for (int row = 0; row < int(records.size()); ++row) {
        const Cloud::PreflopSituationRecord& record = records[size_t(row)];
        const QString cells[kColumnCount] = {record.name,
                                             record.effectiveStack,
                                             record.startPot,
                                             record.ante,
                                             record.smallBlind,
                                             record.bigBlind,
                                             OopText(record.oopPlayer),
                                             record.flops,
                                             record.createDate.section(QLatin1Char('.'), 0, 0),
                                             record.status,
                                             NashText(record.nashDistance)};
        for (int column = 0; column < kColumnCount; ++column)
            table->setItem(row, column, CentredItem(cells[column]));
    }
    // Selecting row 0 raises itemSelectionChanged. The explicit call below also covers an empty
    // list, where no signal comes, so the buttons get disabled.
    if (!records.empty())
        table->selectRow(0);
    ChooseSituationTable();
}

void PreflopSituationsWindow::ChooseSituationTable()
{
    const Cloud::PreflopSituationRecord* record = currentRecord();
    downloadButton->setEnabled(record != nullptr);
    // Download needs only a selected record. Share, rename and delete also need their flag.
    downloadFlopsButton->setEnabled(record && Allowed(record->shareAllowed));
    renameButton->setEnabled(record && Allowed(record->renameAllowed));
    deleteButton->setEnabled(record && Allowed(record->deleteAllowed));
}

void PreflopSituationsWindow::PushRefresh()
{
    if (GetSituations() == 0)
        DrawSituations();
}

void PreflopSituationsWindow::PushDownload()
{
    if (const Cloud::PreflopSituationRecord* record = currentRecord())
        emit DownloadSituation(record->id.toInt());
}

void PreflopSituationsWindow::SituationsDoubleClick(QTableWidgetItem*) { PushDownload(); }

void PreflopSituationsWindow::PushDownloadFlops()
{
    const Cloud::PreflopSituationRecord* record = currentRecord();
    if (!record)
        return;
    const QString title = QStringLiteral("Download Flops Error");
    QByteArray reply;
    const QString failure = SituationRequest(Cloud::ShareFlopsRequest, login, accessToken,
                                             Cloud::Words({record->id.toInt()}), {Cloud::NotFoundData},
                                             Cloud::kShareCodeSize, &reply);
    if (!failure.isEmpty()) {
        // For this request a download error is shown as a connection timeout.
        ShowBox(title, failure == Cloud::kDownloadError ? Cloud::kConnectionTimeout : failure);
        return;
    }
    const QByteArray code = Cloud::FieldText(reply);
    // The reply is a fixed kShareCodeSize block, and FieldText takes the code from it. An empty
    // code is reported as not found.
    if (code.isEmpty()) {
        ShowBox(title, Cloud::ErrorText(Cloud::NotFoundData));
        return;
    }
    ShowShareUrl(QStringLiteral("http://%1/get_situation_file.php?code=%2")
                     .arg(FlopsServer(), QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(code)))));
}

void PreflopSituationsWindow::PushRename()
{
    const Cloud::PreflopSituationRecord* record = currentRecord();
    if (!record)
        return;
    const std::optional<QString> name =
        AskPlainName(QStringLiteral("Rename situation"), QStringLiteral("New situation name"), record->name);
    // Nothing goes to the server without a name: it would keep the situation nameless.
    if (!name)
        return;
    // Here the dialog was accepted with an empty name, unlike cancelling, which returns nothing.
    if (name->isEmpty()) {
        ShowBox(QStringLiteral("Error"), QStringLiteral("New name is empty"));
        return;
    }
    QByteArray data = Cloud::Words({record->id.toInt()});
    // After the id word comes the name: cut to kMaxMonikerLength characters, then written into a
    // field of kMonikerSize bytes.
    ByteWriter(data).putText(name->left(Cloud::kMaxMonikerLength).toLocal8Bit(), Cloud::kMonikerSize);
    const QString failure = SituationRequest(Cloud::RenamePreflopRequest, login, accessToken, data,
                                             {Cloud::InitializationError, Cloud::MonikerExists});
    if (!failure.isEmpty()) {
        ShowBox(QStringLiteral("Error"), failure);
        return;
    }
    // Refreshing after success makes the table show the new name. A failed refresh leaves the old
    // rows in place.
    PushRefresh();
}

void PreflopSituationsWindow::PushDelete()
{
    const Cloud::PreflopSituationRecord* record = currentRecord();
    if (!record)
        return;
    const QString question =
        QStringLiteral("Are you sure you want to delete the situation \"%1\"?").arg(record->name);
    // Nothing is sent unless the user answers Yes.
    if (!UserInterface::instance().askYesNo(QStringLiteral("Notice"), question))
        return;
    const QString failure = SituationRequest(Cloud::DeletePreflopRequest, login, accessToken,
                                             Cloud::Words({record->id.toInt()}), {Cloud::NotFoundData});
    if (!failure.isEmpty()) {
        ShowBox(QStringLiteral("Delete Error"), failure);
        return;
    }
    // The refresh drops the deleted row, and its selection change updates the buttons.
    PushRefresh();
}

// The text is passed on to FollowLinkText unchanged.
void PreflopSituationsWindow::PushUrl(QString UrlHand) { FollowLinkText(UrlHand); }
