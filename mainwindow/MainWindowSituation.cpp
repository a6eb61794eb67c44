#include "mainwindow/MainWindow.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <iterator>

namespace {

constexpr int kFlopCardCount = 3;

} // namespace

void TableWindow::CheckSituation()
{
    const int cardCount = int(std::count_if(std::begin(situation.boardCards), std::end(situation.boardCards),
                                            [](int card) { return card != kNoCard; }));
    // From the river down, so that a checked street without its cards hands the check on
    // until it reaches a street that has them (or the flop).
    for (int street = kRiver; street >= kFlop; --street) {
        QAbstractButton* button = streetGroup->button(street);
        const bool dealt = cardCount >= kFlopCardCount + street;
        button->setEnabled(dealt);
        if (!dealt && button->isChecked() && street > kFlop)
            streetGroup->button(street - 1)->setChecked(true);
    }
    applySituationButton->setEnabled(cardCount >= kFlopCardCount);
}

void TableWindow::ChoosePayMode(int index)
{
    // -1 is a box without a current item, not a pay mode.
    if (index < 0)
        return;
    situation.icmConfig.mode = index;
    switch (index) {
    case ICMConfig::NoIcm:
        payButton->setText(QStringLiteral("None"));
        payButton->setEnabled(false);
        showPayAmounts(false);
        break;
    case ICMConfig::Icm:
        payButton->setText(QStringLiteral("Stacks"));
        payButton->setEnabled(true);
        showPayAmounts(true);
        break;
    case ICMConfig::Rake:
        payButton->setText(QStringLiteral("Rake"));
        payButton->setEnabled(true);
        showPayAmounts(false);
        break;
    default:
        break;
    }
}

void TableWindow::showPayAmounts(bool icmAmounts)
{
    effStackEdit->setVisible(icmAmounts);
    potEdit->setVisible(icmAmounts);
    effStackSpin->setVisible(!icmAmounts);
    potSpin->setVisible(!icmAmounts);
}
