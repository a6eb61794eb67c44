#include "analysis/ICMWindow.h"

#include "model/handhistory/HandHistoryParser.h"
#include "model/settings/AmountText.h"
#include "model/settings/UserInterface.h"

#include <QClipboard>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace {

constexpr double kLargestStack = 999999999.0;   // stacks and the pot
constexpr double kLargestPrize = 65536.0;
constexpr int kTypedDecimals = 2;
constexpr int kRowHeight = 30;

const char* const kSeatNames[ICMWindow::kRowCount] = {"BB",    "SB",    "BTN",   "CO",    "UTG",
                                                      "UTG+1", "UTG+2", "UTG+3", "UTG+4", "UTG+5"};
const char* const kPrizeNames[ICMWindow::kRowCount] = {"1st", "2nd", "3rd", "4th", "5th",
                                                       "6th", "7th", "8th", "9th", "10th"};

// Row i of n filled rows, the last of them the big blind; rows past them have no position.
QString PositionName(int row, int filled)
{
    const int seatsBehind = filled - row - 1;
    if (seatsBehind < 0)
        return QString();
    if (seatsBehind > 3)
        return row == 0 ? QStringLiteral("UTG") : QStringLiteral("UTG+%1").arg(row);
    return QLatin1String(kSeatNames[seatsBehind]);
}

QLineEdit* AmountEdit(QWidget* parent, double largest, const QRect& geometry)
{
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(geometry);
    edit->setAlignment(Qt::AlignCenter);
    auto* validator = new QDoubleValidator(0.0, largest, kTypedDecimals, edit);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale::c());
    edit->setValidator(validator);
    return edit;
}

template <typename T>
T* Placed(QWidget* parent, const QString& text, const QRect& geometry)
{
    auto* widget = new T(text, parent);
    widget->setGeometry(geometry);
    return widget;
}

// The amounts of the edits that hold one, in row order: empty rows close up.
template <typename Row>
std::vector<float> ReadRows(const Row (&rows)[ICMWindow::kRowCount], QLineEdit* Row::*edit)
{
    std::vector<float> amounts;
    for (const Row& row : rows) {
        float amount = 0.0f;
        if (ReadAmount((row.*edit)->text(), &amount))
            amounts.push_back(amount);
    }
    return amounts;
}

// Filled rows show their amount, the first empty row stays open for typing, the rows below
// it are locked, their labels hidden. A text that already reads as its row's amount is kept
// as typed ("150." on the way to "150.5"). `caption` is the label's text on a shown row.
void ShowRow(QLabel* label, QLineEdit* edit, int row, const std::vector<float>& amounts, bool editable,
             const QString& caption)
{
    const int filled = int(amounts.size());
    float shown = 0.0f;
    if (row >= filled)
        edit->clear();
    else if (!ReadAmount(edit->text(), &shown) || shown != amounts[size_t(row)])
        edit->setText(AmountText(amounts[size_t(row)]));
    edit->setEnabled(editable && row <= filled);
    label->setText(caption);
    label->setVisible(row <= filled);
}

} // namespace

ICMWindow::ICMWindow(ICMConfig initial, bool editable, QWidget* parent)
    : QDialog(parent), config(std::move(initial)), editable_(editable)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("Stacks for ICM (Feature is in beta test)"));
    setFixedSize(400, 440);

    createMainTable();
    createPrizes();
    ok_ = Placed<QPushButton>(this, QStringLiteral("Ok"), {110, 390, 80, 30});
    auto* cancel = Placed<QPushButton>(this, QStringLiteral("Cancel"), {210, 390, 80, 30});
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    showConfig();
    connectInputs();   // after showConfig, so that filling the form runs no slot
    ReBuildContext(QString());
    paste_->setEnabled(editable_);
    pot_->setEnabled(editable_);
}

void ICMWindow::createMainTable()
{
    auto* table = Placed<QGroupBox>(this, QStringLiteral("Main table"), {20, 20, 210, 350});
    for (int row = 0; row < kRowCount; ++row) {
        const int y = 20 + kRowHeight * row;
        SeatRow& seat = seats_[row];
        seat.label = Placed<QLabel>(table, QLatin1String(kSeatNames[row]), {20, y, 40, 20});
        seat.stack = AmountEdit(table, kLargestStack, {60, y, 50, 20});
        seat.player = new QComboBox(table);
        seat.player->setGeometry(130, y, 60, 20);
        seat.player->addItems({QStringLiteral("None"), QStringLiteral("Player1"), QStringLiteral("Player2")});
    }
    Placed<QLabel>(table, QStringLiteral("Pot"), {20, 320, 40, 20});
    pot_ = AmountEdit(table, kLargestStack, {60, 320, 50, 20});
    paste_ = Placed<QPushButton>(table, QStringLiteral("Paste"), {130, 320, 60, 20});
}

void ICMWindow::createPrizes()
{
    auto* prizes = Placed<QGroupBox>(this, QStringLiteral("Prizes"), {250, 20, 130, 350});
    for (int row = 0; row < kRowCount; ++row) {
        const int y = 20 + kRowHeight * row;
        prizes_[row].label = Placed<QLabel>(prizes, QLatin1String(kPrizeNames[row]), {20, y, 40, 20});
        prizes_[row].prize = AmountEdit(prizes, kLargestPrize, {60, y, 50, 20});
    }
}

void ICMWindow::showConfig()
{
    const int stackRows = std::min(int(config.stacks.size()), kRowCount);
    for (int row = 0; row < stackRows; ++row) {
        seats_[row].stack->setText(AmountText(config.stacks[size_t(row)]));
        // Player2 is seated second, so he keeps a row that both seats name.
        if (row == config.seatPlayer1)
            seats_[row].player->setCurrentIndex(1);
        if (row == config.seatPlayer2)
            seats_[row].player->setCurrentIndex(2);
    }
    const int prizeRows = std::min(int(config.prizes.size()), kRowCount);
    for (int row = 0; row < prizeRows; ++row)
        prizes_[row].prize->setText(AmountText(config.prizes[size_t(row)]));
    pot_->setText(AmountText(config.pot));
}

void ICMWindow::connectInputs()
{
    for (SeatRow& seat : seats_) {
        connect(seat.stack, &QLineEdit::textEdited, this, &ICMWindow::ReBuildContext);
        connect(seat.player, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ICMWindow::ChoosePlayer);
    }
    for (PrizeRow& prize : prizes_)
        connect(prize.prize, &QLineEdit::textEdited, this, &ICMWindow::ReBuildContext);
    connect(pot_, &QLineEdit::textEdited, this, &ICMWindow::ReBuildContext);
    connect(paste_, &QPushButton::clicked, this, &ICMWindow::PushPaste);
}

void ICMWindow::ReBuildContext(QString)
{
    config.stacks = ReadRows(seats_, &SeatRow::stack);
    config.prizes = ReadRows(prizes_, &PrizeRow::prize);
    redrawSeats();
    redrawPrizes();
    float pot = 0.0f;
    config.pot = ReadAmount(pot_->text(), &pot) ? pot : 0.0f;
    ok_->setEnabled(config.stacks.size() >= 2 && !config.prizes.empty() && playersSeated());
}

void ICMWindow::redrawSeats()
{
    const int filled = int(config.stacks.size());
    for (int row = 0; row < kRowCount; ++row) {
        SeatRow& seat = seats_[row];
        seat.player->setEnabled(editable_ && row < filled);
        // A seat is named by its place before the big blind, which an open row does not have yet.
        ShowRow(seat.label, seat.stack, row, config.stacks, editable_,
                row < filled ? PositionName(row, filled) : QString());
        // A player whose row lost its stack is seated nowhere until chosen again.
        if (row >= filled)
            seatNobody(seat);
    }
}

void ICMWindow::redrawPrizes()
{
    for (int row = 0; row < kRowCount; ++row)
        ShowRow(prizes_[row].label, prizes_[row].prize, row, config.prizes, editable_, QLatin1String(kPrizeNames[row]));
}

int ICMWindow::rowOfPlayer(int player) const
{
    for (int row = 0; row < kRowCount; ++row)
        if (seats_[row].player->currentIndex() == player)
            return row;
    return -1;
}

// Both players sit on rows of their own with a stack, and the seats name those rows.
bool ICMWindow::playersSeated() const
{
    const int seated = int(std::count_if(std::begin(seats_), std::end(seats_),
                                         [](const SeatRow& seat) { return seat.player->currentIndex() != 0; }));
    const int row1 = rowOfPlayer(1);
    const int row2 = rowOfPlayer(2);
    return seated == 2 && row1 == config.seatPlayer1 && row2 == config.seatPlayer2 && row1 >= 0 && row2 >= 0
        && row1 != row2 && row2 < int(config.stacks.size()) && row1 < int(config.stacks.size());
}

void ICMWindow::seatNobody(SeatRow& seat)
{
    // Callers rebuild once afterwards; a choice of "None" made here is not the user's.
    const QSignalBlocker quiet(seat.player);
    seat.player->setCurrentIndex(0);
}

void ICMWindow::ChoosePlayer(int index)
{
    const auto chosen = std::find_if(std::begin(seats_), std::end(seats_),
                                     [this](const SeatRow& seat) { return seat.player == sender(); });
    if (chosen == std::end(seats_))
        return;
    // "None" keeps the seats; "Ok" then waits until the player sits on a row again.
    if (index > 0) {
        const int row = int(chosen - std::begin(seats_));
        (index == 1 ? config.seatPlayer1 : config.seatPlayer2) = row;
        for (SeatRow& seat : seats_)
            if (seat.player != chosen->player && seat.player->currentIndex() == index)
                seatNobody(seat);
    }
    ReBuildContext(QString());
}

void ICMWindow::PushPaste()
{
    std::vector<float> stacks;
    int seats[2] = {-1, -1};
    float pot = 0.0f;
    const QString text = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    if (!parse_flop_information(text, stacks, seats, pot)) {
        UserInterface::instance().showMessage(UserInterface::Icon::Warning, QStringLiteral("Clipboard error"),
                                              QStringLiteral("The clipboard unknown format"));
        return;
    }
    if (stacks.size() > size_t(kRowCount)) {
        UserInterface::instance().showMessage(UserInterface::Icon::Warning, QStringLiteral("Clipboard error"),
                                              QStringLiteral("The hand history has more than %1 seats").arg(kRowCount));
        return;
    }
    for (SeatRow& seat : seats_) {
        seat.stack->clear();
        seatNobody(seat);
    }
    for (size_t row = 0; row < stacks.size(); ++row)
        seats_[row].stack->setText(AmountText(stacks[row]));
    // Each choice runs ChoosePlayer, which records the seat and rebuilds.
    seats_[seats[0]].player->setCurrentIndex(1);
    seats_[seats[1]].player->setCurrentIndex(2);
    pot_->setText(AmountText(pot));
    ReBuildContext(QString());
}
