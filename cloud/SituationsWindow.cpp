/*
 * Builds and runs the Situations dialog. A refresh fetches the user's situation records from the
 * cloud. DrawSituations lays them into a twelve-column table and fills the pack box. Download, or
 * a double click on a row, emits the chosen record's id. Two filters hide rows: the pack box keeps
 * only one pack's rows, and a grid of three columns of thirteen rank buttons keeps rows whose
 * first three cards hold at least the chosen ranks. Table rows are created in record order, and
 * PushDownload relies on this to map the current row to its record.
 */
#include "cloud/SituationsWindow.h"

#include "calc/CloudExchange.h"
#include "cloud/CloudListTable.h"
#include "model/cards/Cards.h"
#include "widgets/tables/CentredItem.h"
#include "widgets/tables/SituationDelegate.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <iterator>
#include <set>

namespace {

// Stack1 to Stack3 take columns 3 to 5, so Range1 is pinned at 6. The ranges then fill 6 to 8,
// CreateDate is 9, Status 10 and Nash 11, which makes kColumnCount 12, the size of kHeaders and
// kWidths.
enum Column { kPack, kCards, kStartPot, kStack1, kRange1 = 6, kCreateDate = 9, kStatus, kNash, kColumnCount };
const char* const kHeaders[kColumnCount] = {"Pack Name", "Cards",  "Start Pot", "Stack1",      "Stack2", "Stack3",
                                            "Range1",    "Range2", "Range3",    "Create Date", "Status", "Nash Dist."};
constexpr int kWidths[kColumnCount] = {90, 86, 75, 75, 75, 75, 75, 75, 75, 120, 115, 60};
// Row r of the filter grid is captioned by character r, so row 0 reads A and row 12 reads 2.
const char* const kRankCaptions = "AKQJT98765432";

QString FilterStyle(bool chosen)
{
    // A chosen button wears the blue gradient as its resting background, the same one the pressed
    // state uses; hover and pressed looks are the same for chosen and unchosen buttons.
    const char* normal = chosen ? "#E5F4FC, stop: 1 #6DB6DD" : "#F0F0F0, stop: 1 #CFCFCF";
    return QStringLiteral("QPushButton { border: 1px solid #8f8f91; border-radius: 3px; "
                          "background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 %1); }"
                          "QPushButton:hover { background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, "
                          "stop: 0 #EAF6FD, stop: 1 #A7D9F5); }"
                          "QPushButton:pressed { border: 2px solid #8f8f91; background-color: qlineargradient(x1: 0, "
                          "y1: 0, x2: 0, y2: 1, stop: 0 #E5F4FC, stop: 1 #6DB6DD); }")
        .arg(QLatin1String(normal));
}

QString NashText(const QString& stored)
{
    // An empty stored value stays blank. Otherwise the number is divided by 3 and printed with
    // three decimals, so "1.5" gives "0.500"; text that does not read as a number gives "0.000".
    return stored.isEmpty() ? QString() : QString::number(stored.toFloat() / 3.0, 'f', 3);
}

} // namespace

SituationsWindow::SituationsWindow(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Situations"));
    setFixedSize(1115, 350);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    refreshButton = new QPushButton(QStringLiteral("Refresh"), this);
    refreshButton->setGeometry(10, 10, 100, 20);
    connect(refreshButton, &QPushButton::clicked, this, &SituationsWindow::PushRefresh);
    (new QLabel(QStringLiteral("Pack Name"), this))->setGeometry(750, 10, 55, 20);
    packBox = new QComboBox(this);
    packBox->setGeometry(815, 10, 100, 20);
    connect(packBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &SituationsWindow::ChoosePackFilter);
    downloadButton = new QPushButton(QStringLiteral("Download"), this);
    downloadButton->setGeometry(925, 10, 100, 20);
    downloadButton->setEnabled(false);
    connect(downloadButton, &QPushButton::clicked, this, &SituationsWindow::PushDownload);
    // The filter buttons form three columns of thirteen, 25 pixels apart, beside the table. Every
    // one reports to ChooseFlopFilter, which finds the clicked button through sender().
    for (int column = 0; column < kFilterColumns; ++column) {
        for (int row = 0; row < kRanks; ++row) {
            auto* button = new QPushButton(QString(QLatin1Char(kRankCaptions[row])), this);
            button->setGeometry(1035 + 25 * column, 10 + 25 * row, 20, 20);
            connect(button, &QPushButton::clicked, this, &SituationsWindow::ChooseFlopFilter);
            filterButtons[column][row] = button;
        }
    }

    table = new QTableWidget(0, kColumnCount, this);
    table->setGeometry(10, 40, 1015, 300);
    QStringList headers;
    for (const char* header : kHeaders)
        headers << QLatin1String(header);
    SetUpSituationTable(table, headers, std::vector<int>(std::begin(kWidths), std::end(kWidths)));
    // The Cards column keeps its cards in Qt::UserRole rather than as item text, and it has its
    // own delegate.
    table->setItemDelegateForColumn(kCards, new SituationDelegate(table));
    connect(table, &QTableWidget::itemSelectionChanged, this, &SituationsWindow::ChooseSituationTable);
    connect(table, &QTableWidget::itemDoubleClicked, this, &SituationsWindow::SituationsDoubleClick);
}

void SituationsWindow::PushRefresh()
{
    // When the request fails, the old records and rows are left as they were.
    if (GetSituations() != -1)
        DrawSituations();
}

void SituationsWindow::PushDownload()
{
    const int row = table->currentRow();
    // Rows match records by index because DrawSituations creates them in record order. With no
    // current row (-1) or an index past the records, nothing is emitted.
    if (row < 0 || row >= int(records.size()))
        return;
    emit DownloadSituation(records[size_t(row)].id.toInt());
}

void SituationsWindow::SituationsDoubleClick(QTableWidgetItem*) { PushDownload(); }

int SituationsWindow::GetSituations()
{
    QByteArray payload;
    if (!FetchSituationList(CloudEndpoint::SituationsServer(), Cloud::SituationListRequest, login, accessToken,
                            Cloud::SituationRecord::kSize, CloudExchange::Options().waitMs, payload))
        return -1;
    // Records are replaced only after the fetch succeeds, so a failed fetch keeps the previous
    // list.
    records = Cloud::ReadSituationRecords(payload);
    return 0;
}

void SituationsWindow::DrawSituations()
{
    // Dropping to zero rows first discards every old item before the new row count is set.
    table->setRowCount(0);
    table->setRowCount(int(records.size()));
    std::set<QString> packs;
    for (int row = 0; row < int(records.size()); ++row) {
        const Cloud::SituationRecord& record = records[size_t(row)];
        table->setItem(row, kPack, CentredItem(record.packName));
        auto* cards = new QTableWidgetItem();
        cards->setData(Qt::UserRole, record.cards);
        table->setItem(row, kCards, cards);
        table->setItem(row, kStartPot, CentredItem(record.startPot));
        for (int p = 0; p < 3; ++p) {
            table->setItem(row, kStack1 + p, CentredItem(record.stacks[p]));
            table->setItem(row, kRange1 + p, CentredItem(record.ranges[p]));
        }
        // Only the part of the creation date before the first dot is shown.
        table->setItem(row, kCreateDate, CentredItem(record.createDate.section(QLatin1Char('.'), 0, 0)));
        table->setItem(row, kStatus, CentredItem(record.status));
        table->setItem(row, kNash, CentredItem(NashText(record.nashDistance)));
        packs.insert(record.packName);
    }
    // Selecting the first row enables Download. With no records, the ChooseSituationTable call
    // below still disables it.
    if (!records.empty())
        table->selectRow(0);
    ChooseSituationTable();
    // Signals are blocked while the box is rebuilt, so clear and addItem do not run the pack
    // filter on half-built contents. The filter runs once at the end with index 0, "All", which
    // shows every row. The std::set supplies the pack names sorted and without duplicates.
    const QSignalBlocker quiet(packBox);
    packBox->clear();
    packBox->addItem(QStringLiteral("All"));
    for (const QString& pack : packs)
        packBox->addItem(pack);
    ChoosePackFilter(0);
}

void SituationsWindow::ChooseSituationTable() { downloadButton->setEnabled(table->currentRow() >= 0); }

void SituationsWindow::ChoosePackFilter(int index)
{
    // Index 0 is "All", which unhides every row; any other pack hides the rows whose Pack Name
    // differs from it.
    const QString pack = packBox->itemText(index);
    for (int row = 0; row < table->rowCount(); ++row)
        table->setRowHidden(row, pack != QLatin1String("All") && table->item(row, kPack)->text() != pack);
}

void SituationsWindow::ChooseFlopFilter()
{
    for (int column = 0; column < kFilterColumns; ++column) {
        for (int row = 0; row < kRanks; ++row) {
            if (filterButtons[column][row] != sender())
                continue;
            // Clicking the chosen button of a column again clears that column (-1). Clicking
            // another button moves the choice, so each column holds at most one rank.
            chosenRows[column] = chosenRows[column] == row ? -1 : row;
            UpdateFlopCards();
            return;
        }
    }
}

void SituationsWindow::UpdateFlopCards()
{
    int need[kRanks] = {};
    for (int column = 0; column < kFilterColumns; ++column) {
        for (int row = 0; row < kRanks; ++row)
            filterButtons[column][row]->setStyleSheet(FilterStyle(chosenRows[column] == row));
        // Rows count down from A, so row r becomes index 12 - r, the index that card / 4 is
        // compared against below. Columns on the same row add up: both at row 0 give need[12] = 2.
        if (chosenRows[column] >= 0)
            ++need[kRanks - 1 - chosenRows[column]];
    }
    for (int row = 0; row < table->rowCount(); ++row) {
        int have[kRanks] = {};
        const QStringList tokens = table->item(row, kCards)->data(Qt::UserRole).toString().split(QLatin1Char(' '));
        // Only the first three space-separated tokens are read. A token that is not two characters
        // long, or does not parse as a card, adds nothing.
        for (int i = 0; i < std::min(3, int(tokens.size())); ++i) {
            const int card = tokens[i].size() == 2 ? ParseCard(tokens[i]) : kNoCard;
            if (IsCard(card))
                ++have[card / 4];
        }
        bool shown = true;
        // A row stays visible when it holds every rank at least as often as needed. With no button
        // chosen, need is all zero and every row shows.
        for (int rank = 0; rank < kRanks; ++rank)
            shown = shown && have[rank] >= need[rank];
        table->setRowHidden(row, !shown);
    }
}
