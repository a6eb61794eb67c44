/*
 * Gives the cloud list windows a shared table setup and a list fetch that runs one CloudExchange
 * and reports its failures in a warning box. The two are independent: a window sets its table up
 * once and fetches each time it refreshes.
 */
#include "cloud/CloudListTable.h"

#include "calc/CloudExchange.h"
#include "model/settings/UserInterface.h"

#include <QHeaderView>
#include <QTableWidget>

void SetUpSituationTable(QTableWidget* table, const QStringList& headers, const std::vector<int>& widths)
{
    table->setColumnCount(headers.size());
    table->setHorizontalHeaderLabels(headers);
    // The loop runs over `widths` only, so columns beyond the given widths keep their default
    // width.
    for (int column = 0; column < int(widths.size()); ++column)
        table->setColumnWidth(column, widths[size_t(column)]);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(20);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->horizontalHeader()->setHighlightSections(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

bool FetchSituationList(const CloudEndpoint& host, qint32 opcode, const QString& login, const QString& accessToken,
                        int recordSize, int waitMs, QByteArray& payload)
{
    const auto showError = [](const QString& text) {
        UserInterface::instance().showMessage(UserInterface::Icon::Warning, QStringLiteral("Situations Error"), text);
    };
    CloudExchange::Options options;
    options.waitMs = waitMs;
    CloudExchange exchange(options);
    QByteArray reply;
    const CloudExchange::Outcome outcome =
        exchange.Run(host, {opcode, login.toLocal8Bit(), accessToken.toLocal8Bit()}, QByteArray(), reply);
    if (outcome != CloudExchange::Outcome::Payload) {
        // A list asked for without a valid login is refused as not authorised: saying so tells
        // the user to log in.
        showError(exchange.FailureText(outcome, {Cloud::NotFoundData, Cloud::AuthorizationError}));
        return false;
    }
    // A delivered payload with no bytes at all is reported as a download error.
    if (reply.isEmpty()) {
        showError(Cloud::kDownloadError);
        return false;
    }
    // A reply shorter than one record returns false with no message, and `payload` keeps whatever
    // it held before.
    if (reply.size() < recordSize)
        return false;
    payload = reply;
    return true;
}
