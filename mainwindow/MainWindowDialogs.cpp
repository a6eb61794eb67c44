/*
 * Runs the table window's small modal dialogs: rounding per street with each type's Nash distance,
 * and stacks, bets, folds and dead money. It also keeps at most one fold ticked and exports the
 * cards table as CSV. Each dialog is built with SmallDialog and the placement helpers, run through
 * UserInterface::execDialog, and freed with deleteLater. Its values are applied only when the user
 * accepts it.
 */
#include "mainwindow/MainWindow.h"

#include "mainwindow/DecisionActions.h"
#include "model/formats/TableCsv.h"
#include "model/settings/SettingsStore.h"
#include "model/settings/UserInterface.h"
#include "model/tree/StrategyLookup.h"
#include "widgets/controls/WidgetPlacement.h"

#include <QButtonGroup>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <cmath>

namespace {

// The index is the rounding type id: 0 is unrounded, and type t reads nashTable[street][t - 1].
const char* const kRoundingTypes[] = {"Without", "10%", "25%", "33%", "50%", "100%"};

QLabel* PlaceCentredLabel(QDialog* dialog, const QString& text, const QRect& geometry)
{
    auto* label = PlaceWithText<QLabel>(dialog, text, geometry);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Three decimals, or "nan" for a street not solved yet.
QString Distance(float distance) { return std::isnan(distance) ? QStringLiteral("nan") : QString::number(distance, 'f', 3); }

} // namespace

void TableWindow::PushRound()
{
    // The street is that of the round button that sent the signal, or 0 when none matches.
    int street = 0;
    for (int s = 0; s < kStreetCount; ++s)
        if (sender() && sender() == streetControls[s].roundButton)
            street = s;

    QDialog* dialog = SmallDialog(QStringLiteral("Rounding strategies"), 190, 260);
    PlaceCentredLabel(dialog, QStringLiteral("Rounding type"), {10, 10, 80, 20});
    PlaceCentredLabel(dialog, QStringLiteral("Nash dist."), {100, 10, 80, 20});
    auto* types = new QButtonGroup(dialog);
    for (int type = 0; type < int(std::size(kRoundingTypes)); ++type) {
        auto* button = PlaceWithText<QRadioButton>(dialog, QLatin1String(kRoundingTypes[type]), {20, 40 + 30 * type, 80, 20});
        types->addButton(button, type);
        button->setChecked(type == rounding[street]);
        const float distance = type == 0 ? unroundedNashDistance(street) : situation.nashTable[street][type - 1];
        PlaceWithText<QLabel>(dialog, Distance(distance), {100, 40 + 30 * type, 70, 20})
            ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    PlaceOkCancel(dialog, {20, 220, 70, 30}, {100, 220, 70, 30});
    // checkedId is -1 when no type is ticked, and then nothing is stored.
    if (UserInterface::instance().execDialog(dialog) == QDialog::Accepted && types->checkedId() >= 0) {
        rounding[street] = types->checkedId();
        // The choice is stored under "Rounding" followed by the street's name, and then the tree
        // is rebuilt with it.
        SetSettingInt(QStringLiteral("Rounding") + QLatin1String(kStreetNames[street]), rounding[street]);
        UpdateTree(street);
        repaint();
    }
    dialog->deleteLater();
}

// The distance of the street's solution as its tree label shows it without rounding: from the
// result of the street's first node, where the solver files it. NaN before the street was solved.
float TableWindow::unroundedNashDistance(int street) const
{
    GameNode* first = firstNodeOfView(street);
    if (!first)
        return std::nanf("");
    const auto entry = FindStrategy(first, first->boardMask);
    if (entry == first->strategies.end())
        return std::nanf("");
    return ShownNashDistance(entry->second);
}

void TableWindow::PushEffStacks()
{
    QDialog* dialog = SmallDialog(QStringLiteral("Stakcs and bets"), 250, 200);
    dialog->setWindowModality(Qt::ApplicationModal);
    // 24 wide, not 20: the caption needs 21 pixels in Tahoma; it stays centred over the marks.
    PlaceCentredLabel(dialog, QStringLiteral("Fold"), {78, 10, 24, 20});
    PlaceCentredLabel(dialog, QStringLiteral("Stacks"), {110, 10, 60, 20});
    PlaceCentredLabel(dialog, QStringLiteral("Bets"), {180, 10, 60, 20});
    // Once a situation is applied the dialog only shows the values.
    const bool editable = effStackSpin->isEnabled();
    QRadioButton* folds[kPlayerCount];
    QDoubleSpinBox* stacks[kPlayerCount];
    QDoubleSpinBox* bets[kPlayerCount];
    for (int player = 0; player < kPlayerCount; ++player) {
        const int y = 40 + 30 * player;
        PlaceWithText<QLabel>(dialog, QStringLiteral("Player%1").arg(player + 1), {10, y, 60, 20});
        folds[player] = Place<QRadioButton>(dialog, {80, y, 20, 20});
        // Auto-exclusion is off so a fold can be unticked again; ChoosePreflopFolds keeps at most
        // one ticked.
        folds[player]->setAutoExclusive(false);
        folds[player]->setChecked(playerFolds[player] != 0);
        connect(folds[player], &QRadioButton::clicked, this, &TableWindow::ChoosePreflopFolds);
        stacks[player] = PlaceAmountBox(dialog, double(situation.playerStacks[player]), {110, y, 60, 20});
        bets[player] = PlaceAmountBox(dialog, double(situation.playerBets[player]), {180, y, 60, 20});
        for (QWidget* control : std::initializer_list<QWidget*>{folds[player], stacks[player], bets[player]})
            control->setEnabled(editable);
    }
    PlaceWithText<QLabel>(dialog, QStringLiteral("Dead money from other players"), {10, 130, 180, 20});
    QDoubleSpinBox* deadMoney = PlaceAmountBox(dialog, double(situation.startPot), {180, 130, 60, 20});
    deadMoney->setEnabled(editable);
    PlaceOkCancel(dialog, {60, 160, 60, 30}, {130, 160, 60, 30});

    // On accept the values are written back even when the controls were disabled, in which case
    // they are unchanged.
    if (UserInterface::instance().execDialog(dialog) == QDialog::Accepted) {
        for (int player = 0; player < kPlayerCount; ++player) {
            situation.playerStacks[player] = float(stacks[player]->value());
            situation.playerBets[player] = float(bets[player]->value());
            playerFolds[player] = folds[player]->isChecked() ? 1 : 0;
        }
        showPlayerStacks(QStringLiteral("Player"));
        situation.startPot = float(deadMoney->value());
        // The spin box gets the dead money before showPotWithBets redraws the pot.
        potSpin->setValue(deadMoney->value());
        showPotWithBets();
    }
    dialog->deleteLater();
}

void TableWindow::ChoosePreflopFolds()
{
    auto* chosen = qobject_cast<QAbstractButton*>(sender());
    // Unticking a fold changes no other box.
    if (!chosen || !chosen->isChecked())
        return;
    // Every other radio button under the same parent is unticked, which in the stacks dialog means
    // the other players' folds.
    for (QRadioButton* other : chosen->parentWidget()->findChildren<QRadioButton*>())
        if (other != chosen)
            other->setChecked(false);
}

void TableWindow::PushExportCsvCardsTable()
{
    // The export needs a node with a parent and a strategy, because it lists that node's actions.
    if (!currentNode || !currentNode->parent || !currentStrategy)
        return;
    TableCsv::Save(
        CardsCsvRows(*currentStrategy, ActionRecords(currentNode), ListedHands(gridCellHands, selectedHand)));
}
