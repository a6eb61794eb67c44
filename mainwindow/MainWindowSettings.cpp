/*
 * Loads and stores the main window's situation and display settings: the board, stacks, bets,
 * folds, pot, out-of-position player, street, bet sizings, pay configuration, display modes,
 * action colours and the river server address. Reading checks each stored value and falls back to
 * a default when it is missing, out of range or inconsistent. It then puts the value into the
 * situation, the form widgets or both. Writing uses the same keys. ReadConfig and ReadShowConfig
 * need the widgets built first, and choosing a display mode writes the display settings at once.
 */
#include "mainwindow/MainWindow.h"

#include "calc/CalculateSettingStore.h"
#include "calc/RiverServerRunner.h"
#include "mainwindow/RangeGridPainting.h"
#include "mainwindow/StoredSettings.h"
#include "model/settings/AmountText.h"
#include "model/settings/ICMConfigBlob.h"
#include "model/settings/SettingsStore.h"
#include "widgets/cards/ColourBlob.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QStringList>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>

namespace {

constexpr int kDefaultBoard[kBoardCardCount] = {0, 7, 14, 21, 28};   // 2h 3c 5s 7d 9h
constexpr double kDefaultStack = 100.0;
constexpr double kDefaultPot = 10.0;
constexpr int kShowModeCount = 4;   // the equity view (3) has no item in the box
// Index of the "Strategy Show" item in the show-mode box, used when the stored mode is out of
// range.
constexpr int kDefaultShowMode = 2;
// Matches the three weight-mode items; a stored value outside 0..2 falls back to mode 0.
constexpr int kWeightModeCount = 3;

// The start-up palette is the one a legend click resets to, except for two bet colours.
QColor StartColour(int slot)
{
    // The slots 3 and 4 past the first bet colour have start colours of their own. Every other
    // slot takes the reset colour, and ReadShowConfig skips it when that colour is invalid.
    if (slot == PaletteEntry::FirstBet + 3)
        return {207, 255, 175};
    if (slot == PaletteEntry::FirstBet + 4)
        return {207, 255, 207};
    return PaletteResetColour(slot);
}

// Player keys count from 1 and slot keys from 0: PlayerKey("StackPlayer", 0) gives "StackPlayer1",
// while SlotKey("Card", 0) gives "Card0".
QString PlayerKey(const char* key, int player) { return QLatin1String(key) + QString::number(player + 1); }
QString SlotKey(const char* key, int slot) { return QLatin1String(key) + QString::number(slot); }

// Cards are 0..51 or -1 for an empty slot, and no card lies twice.
bool IsPossibleBoard(const int (&cards)[kBoardCardCount])
{
    // Each card sets its bit in the mask, so a card that repeats finds its bit already set: {0, 0,
    // -1, -1, -1} is rejected, {0, 7, -1, -1, -1} passes.
    BoardMask seen = 0;
    for (int card : cards) {
        if (card == kNoCard)
            continue;
        if (card < 0 || card >= kCardCount || (seen & CardBit(card)))
            return false;
        seen |= CardBit(card);
    }
    return true;
}

// A mode the box lists is shown. One it does not list (the equity view, or a pay mode
// without an item) stays in force and leaves the box alone: the box never falls to -1,
// which its slot would take for a mode.
void ShowModeInBox(QComboBox* box, int mode)
{
    if (mode >= 0 && mode < box->count())
        box->setCurrentIndex(mode);
}

} // namespace

void TableWindow::ChooseWeightMode(int index) { chooseDisplayMode(weightMode, index); }

void TableWindow::ChooseShowMode(int index) { chooseDisplayMode(showMode, index); }

void TableWindow::chooseDisplayMode(int& mode, int index)
{
    // -1 is a box without a current item, not a mode.
    if (index < 0 || index == mode)
        return;
    mode = index;
    // Every display setting is written, not only the mode that changed; update then repaints with
    // the new mode.
    WriteShowConfig();
    update();
}

void TableWindow::ReadShowConfig()
{
    // Colours start from the start-up palette, so a slot with no stored blob still gets a colour.
    for (int slot = 0; slot < kActionColourCount; ++slot)
        if (StartColour(slot).isValid())
            actionColours[slot] = StartColour(slot);

    const int storedShowMode = GetSettingInt(QStringLiteral("ShowMode"));
    // Example: a stored 5 lies outside 0..3 and becomes the default 2, while a stored 3, the
    // equity view, is kept even though the box has no item for it.
    showMode = storedShowMode >= 0 && storedShowMode < kShowModeCount ? storedShowMode : kDefaultShowMode;
    const int storedWeightMode = GetSettingInt(QStringLiteral("WeightMode"));
    weightMode = storedWeightMode >= 0 && storedWeightMode < kWeightModeCount ? storedWeightMode : 0;

    // A stored colour replaces the start colour only when its blob decodes.
    for (int slot = 0; slot < kActionColourCount; ++slot)
        if (const std::optional<QColor> colour = ColourFromBlob(GetSettingBlob(SlotKey("DrawColor", slot))))
            actionColours[slot] = *colour;

    // Runs after both modes are final; each setCurrentIndex comes back through chooseDisplayMode,
    // which then sees an unchanged mode.
    ShowModeInBox(showModeBox, showMode);
    ShowModeInBox(weightModeBox, weightMode);
}

void TableWindow::WriteShowConfig()
{
    SetSettingInt(QStringLiteral("ShowMode"), showMode);
    SetSettingInt(QStringLiteral("WeightMode"), weightMode);
    for (int slot = 0; slot < kActionColourCount; ++slot)
        SetSettingBlob(SlotKey("DrawColor", slot), BlobFromColour(actionColours[slot]));
}

void TableWindow::ReadConfig()
{
    readBoard();
    // Each optional value is applied only when stored, so a missing key leaves the widget's
    // current value.
    if (const std::optional<double> stack = StoredDouble(QStringLiteral("EffStack")))
        effStackSpin->setValue(*stack);
    readPlayers();
    readPot();
    if (const std::optional<int> oop = StoredInt(QStringLiteral("OOPPlayer")))
        oopPlayerBox->setCurrentIndex(*oop >= 0 && *oop < kPlayerCount ? *oop : 0);
    if (const std::optional<double> street = StoredDouble(QStringLiteral("Street")))
        streetGroup->button(int(std::clamp(std::trunc(*street), double(kFlop), double(kRiver))))
            ->setChecked(true);
    readBetSizings();
    readPayConfig();
}

void TableWindow::readBoard()
{
    // Starts from the default board, so slots without a stored card keep the default card; the
    // whole board is then checked at once.
    int cards[kBoardCardCount];
    std::copy(std::begin(kDefaultBoard), std::end(kDefaultBoard), cards);
    for (int slot = 0; slot < kBoardCardCount; ++slot)
        if (const std::optional<int> card = StoredInt(SlotKey("Card", slot)))
            cards[slot] = *card;
    // No deal gives such a board: the stored one is damaged, and the form starts afresh.
    const int* board = IsPossibleBoard(cards) ? cards : kDefaultBoard;
    std::copy(board, board + kBoardCardCount, situation.boardCards);
}

void TableWindow::readPlayers()
{
    for (int player = 0; player < kPlayerCount; ++player) {
        situation.playerStacks[player] =
            float(StoredDouble(PlayerKey("StackPlayer", player)).value_or(kDefaultStack));
        situation.playerBets[player] = float(StoredDouble(PlayerKey("BetPlayer", player)).value_or(0.0));
        // Any positive stored value counts as folded and is kept as 1, which the count below
        // relies on.
        playerFolds[player] = StoredInt(PlayerKey("FoldPlayer", player)).value_or(0) > 0 ? 1 : 0;
    }
    // Only one player can have folded before the situation; more marks are damage.
    if (std::count(std::begin(playerFolds), std::end(playerFolds), 1) > 1)
        std::fill(std::begin(playerFolds), std::end(playerFolds), 0);
    // The tooltip is rebuilt from the values just read.
    showPlayerStacks(QStringLiteral("StackPlayer"));
}

void TableWindow::readPot()
{
    const double pot = StoredDouble(QStringLiteral("Pot")).value_or(kDefaultPot);
    potSpin->setValue(pot);
    // The pot goes to both the spin box and the situation; showPotWithBets reads the situation's
    // value.
    situation.startPot = float(pot);
    showPotWithBets();
}

void TableWindow::showPlayerStacks(const QString& rowPrefix)
{
    QStringList lines;
    for (int player = 0; player < kPlayerCount; ++player) {
        // One tab-separated row per player, for example "StackPlayer1\t100.00\t0.00", with
        // "\tFold" added for a folded player.
        QString line = rowPrefix + QString::number(player + 1) + QLatin1Char('\t')
            + QString::number(situation.playerStacks[player], 'f', 2) + QLatin1Char('\t')
            + QString::number(situation.playerBets[player], 'f', 2);
        if (playerFolds[player])
            line += QStringLiteral("\tFold");
        lines << line;
    }
    stacksButton->setToolTip(lines.join(QLatin1Char('\n')));
}

void TableWindow::showPotWithBets()
{
    // Example: a start pot of 10 with bets of 2.5 and 5 shows "17.50".
    float potWithBets = situation.startPot;
    for (float bet : situation.playerBets)
        potWithBets += bet;
    potEdit->setText(QString::number(potWithBets, 'f', 2));
}

void TableWindow::readBetSizings()
{
    for (int player = 0; player < kPlayerCount; ++player) {
        // Sizing numbers count from 1, as in PlayerKey; the button shows the sizing's name.
        situation.betSizings[player] = StoredBetSizing(player + 1);
        sizingButtons[player]->setText(situation.betSizings[player].name);
    }
}

void TableWindow::readPayConfig()
{
    const QByteArray blob = GetSettingBlob(QStringLiteral("ICMConfig"));
    ICMConfig& icm = situation.icmConfig;
    // An empty blob means no stored configuration and gives the default.
    icm = blob.isEmpty() ? ICMConfig::Default() : GetICMConfigFromBuffer(blob.constData(), blob.size());
    // In chips the pot display shows the pot with the bets; the ICM pot only under ICM.
    if (icm.mode == ICMConfig::Icm)
        showIcmAmounts();
    else
        effStackEdit->setText(AmountText(icm.EffectiveStack()));
    // The pay mode is the box index; a mode without an item leaves the box as it was.
    ShowModeInBox(payModeBox, icm.mode);
}

void TableWindow::WriteConfig()
{
    for (int slot = 0; slot < kBoardCardCount; ++slot)
        SetSettingInt(SlotKey("Card", slot), situation.boardCards[slot]);
    SetSettingDouble(QStringLiteral("EffStack"), effStackSpin->value());
    for (int player = 0; player < kPlayerCount; ++player) {
        SetSettingDouble(PlayerKey("StackPlayer", player), situation.playerStacks[player]);
        SetSettingDouble(PlayerKey("BetPlayer", player), situation.playerBets[player]);
        SetSettingInt(PlayerKey("FoldPlayer", player), playerFolds[player]);
    }
    SetSettingDouble(QStringLiteral("Pot"), potSpin->value());
    SetSettingInt(QStringLiteral("OOPPlayer"), oopPlayerBox->currentIndex());
    // The street is stored as a double, which ReadConfig truncates back to an id.
    SetSettingDouble(QStringLiteral("Street"), streetGroup->checkedId());
    for (int player = 0; player < kPlayerCount; ++player) {
        const BetSizing& plan = situation.betSizings[player];
        // The sizing and its name are stored under separate keys.
        SetSettingBlob(PlayerKey("BetSizing", player), GetBufferFromBetSizing(plan));
        SetSettingString(PlayerKey("BetSizingName", player), plan.name);
    }
    SetSettingBlob(QStringLiteral("ICMConfig"), GetBufferFromICMConfig(situation.icmConfig));
}

void TableWindow::ReadCalculateSetting()
{
    calculateSetting = LoadCalculateSetting(CalculateSettingKeys::MainWindow(), CalculateSetting());
    const QString hostKey = QStringLiteral("Servers->RiverHost");
    riverServerHost = GetSettingString(hostKey);
    if (riverServerHost.isEmpty()) {
        // A missing host becomes the local address and is written back, so the setting exists from
        // then on.
        riverServerHost = QStringLiteral("127.0.0.1");
        SetSettingString(hostKey, riverServerHost);
    }
    const int port = StoredIntOrStore(QStringLiteral("Servers->RiverPort"), RiverServerRunner::kPort);
    // The port must lie in 1..65535; 0 or 70000, for example, falls back to the runner's port.
    riverServerPort = port > 0 && port <= std::numeric_limits<quint16>::max() ? quint16(port) : RiverServerRunner::kPort;
}

void TableWindow::WriteCalculateSetting()
{
    StoreCalculateSetting(CalculateSettingKeys::MainWindow(), calculateSetting);
}
