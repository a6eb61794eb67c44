#include "mainwindow/MainWindow.h"

#include "analysis/ICMWindow.h"
#include "analysis/StrategyAggregationWindow.h"
#include "boards/BoardGeneratorWindow.h"
#include "model/cards/HandTables.h"
#include "model/formats/FlopTreeFile.h"
#include "model/formats/SituationFile.h"
#include "model/settings/AmountText.h"
#include "model/settings/IcmEquity.h"
#include "model/settings/UserInterface.h"
#include "model/tree/StreetStubs.h"
#include "model/tree/TreeGenerator.h"
#include "model/tree/TreeWalks.h"
#include "widgets/controls/TableScrool.h"
#include "widgets/controls/WidgetPlacement.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <iterator>
#include <memory>

namespace {

const QString kSaveTreeText = QStringLiteral("Save Tree");
// Texts of this build for the About box.
constexpr char kMakerLink[] = "<a href=\"https://trelvik.example.org/\">trelvik.example.org</a>";
constexpr char kOwnershipNotice[] = "Copyright &copy; the Trelvik developers. All rights reserved.";

QDoubleSpinBox* PlaceRakeBox(QDialog* dialog, double maximum, double value, const QRect& geometry)
{
    auto* box = new QDoubleSpinBox(dialog);
    box->setGeometry(geometry);
    box->setRange(0.0, maximum);
    box->setSingleStep(0.1);
    box->setAlignment(Qt::AlignCenter);
    box->setValue(value);
    return box;
}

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

void TableWindow::ChooseCardDestroyed(QObject* obj)
{
    if (!situationApplied)
        CheckSituation();
    if (currentItem) {
        GameNode* node = NodeOfItem(currentItem);
        viewBoardMask = node->boardMask;
        currentNode = node;
        boardCardCount = node->street + kFlopCardCount;
        if (EndsStreet(node)) {
            // A chooser that filled the empty slot of the next street's card opens that street.
            if (obj && chooserStartCard == kNoCard)
                ActivateStreet(node);
            boardCardCount = node->street + kFlopCardCount + 1;
        } else {
            DeleteStreet(node);
        }
        UpdateTree(node->street);
        viewBoardMask = node->boardMask;
    } else {
        viewBoardMask = 0;
        int taken = 0;
        for (int card : situation.boardCards) {
            if (card == kNoCard || taken == boardCardCount)
                continue;
            viewBoardMask |= CardBit(card);
            ++taken;
        }
        UpdateTree(boardCardCount - kFlopCardCount);
    }
    UpdateStrategy();
    UpdateCards();
    update();
}

void TableWindow::ChooseBoard()
{
    if (situationApplied) {
        BoardMask flop = 0;
        for (int slot = 0; slot < kFlopCardCount; ++slot)
            if (situation.boardCards[slot] != kNoCard)
                flop |= CardBit(situation.boardCards[slot]);
        // A stored flop that is this one with the suits renamed serves it, read back through
        // the inverse renaming.
        for (const int(&permutation)[kSuitCount] : SuitPermutations) {
            const auto stored = situation.pathFlops.find(PermuteSuits(flop, permutation));
            if (stored == situation.pathFlops.end())
                continue;
            const int street = boardCardCount - kFlopCardCount;
            GameNode* root = firstNodeOfView(street);
            if (!root && street > kFlop)
                root = firstNodeOfView(street - 1);
            if (root) {
                ClearStrategy(root);
                int suitmap[kSuitCount];
                for (int suit = 0; suit < kSuitCount; ++suit)
                    suitmap[permutation[suit]] = suit;
                situation.nodeIdMap.clear();
                UpdateMapTree(root);
                OpenResultFile(stored->second, suitmap);
            }
            break;
        }
    }
    ChooseCardDestroyed(nullptr);
}

bool TableWindow::OpenResultFile(const QString& FilePath, const int* suitmaps)
{
    return ::OpenResultFile(situation, FilePath, suitmaps);
}

void TableWindow::PushApplySituation()
{
    if (applySituationButton->text() == kSaveTreeText) {
        runCommand("PushSaveSituation()");
        return;
    }
    lockSituationForm(true);
    boardCardCount = kFlopCardCount + streetGroup->checkedId();
    const int street = boardCardCount - kFlopCardCount;

    giveSaveTreeButton(street);

    situationApplied = 1;
    cardsTable->setEnabled(true);
    alternativesTable->setEnabled(true);

    // Everybody enters the street with every hand; the range buttons edit that later.
    auto fullRanges = std::make_unique<float[][kComboCount]>(kPlayerCount);
    std::fill_n(&fullRanges[0][0], kPlayerCount * kComboCount, 1.0f);
    GameNode* stubsEnd = nullptr;
    GenStreet(situation, street, fullRanges.get(), &streetRoots[street], &stubsEnd);
    enableStreet(street, true);
    giveRangeMenus(street);

    readPayAmounts();
    situation.oopPlayer = oopPlayerBox->currentIndex();

    std::vector<int> players;
    for (int k = 0; k < kPlayerCount; ++k) {
        const int player = (situation.oopPlayer + k) % kPlayerCount;
        if (!playerFolds[player])
            players.push_back(player);
    }
    const float* bets = situation.playerBets;
    const float streetBet = std::max({0.0f, bets[0], bets[1], bets[2]});
    treeRoot = TreeGenerator(situation).GenTree3(QString(), street, bets, 0.0f, streetBet, 0, 0, stubsEnd, 0, players);
    stubsEnd->children.push_back(treeRoot);

    // Actions that lead nowhere (every size skipped, nothing to call) are dropped.
    CheckAndEditTree(treeRoot);

    showStreetTree(street, treeRoot);
    UpdateTree(0);
    WriteConfig();
    update();
}

// Modes 0 and 2 pay chips: the spin boxes hold the amounts. Under ICM the displays hold
// them, the two seated players play with their ICM stacks, and the start pot takes part in
// the equities as one more stack.
void TableWindow::readPayAmounts()
{
    const ICMConfig& pay = situation.icmConfig;
    if (pay.mode != ICMConfig::Icm) {
        effStack = float(effStackSpin->value());
        situation.startPot = float(potSpin->value());
        return;
    }
    // The edits only show the configuration, which holds the amounts to every digit.
    showIcmAmounts();
    effStack = pay.EffectiveStack();
    situation.startPot = pay.pot;
    takeIcmStacks();
    takeIcmSeatEquities();
}

void TableWindow::showIcmAmounts()
{
    effStackEdit->setText(AmountText(situation.icmConfig.EffectiveStack()));
    potEdit->setText(AmountText(situation.icmConfig.pot));
}

// The ICM pot holds every chip already in the middle, so nobody has a bet of his own; the
// chips behind of Player1 and Player2 are those of their seats. Player3 has no seat.
void TableWindow::takeIcmStacks()
{
    const ICMConfig& pay = situation.icmConfig;
    const int seats[2] = {pay.seatPlayer1, pay.seatPlayer2};
    for (int k = 0; k < 2; ++k)
        if (seats[k] >= 0 && seats[k] < int(pay.stacks.size()))
            situation.playerStacks[k] = pay.stacks[size_t(seats[k])];
    std::fill(std::begin(situation.playerBets), std::end(situation.playerBets), 0.0f);
    showPlayerStacks(QStringLiteral("StackPlayer"));
}

void TableWindow::takeIcmSeatEquities()
{
    const ICMConfig& pay = situation.icmConfig;
    std::vector<float> stacks = pay.stacks;
    stacks.push_back(situation.startPot);
    std::vector<float> equity(stacks.size(), 0.0f);
    IcmEquity(pay.prizes, stacks, int(stacks.size()), equity.data());
    const int seats[2] = {pay.seatPlayer1, pay.seatPlayer2};
    for (int k = 0; k < 2; ++k)
        icmSeatEquity[k] = seats[k] >= 0 && seats[k] < int(pay.stacks.size()) ? equity[size_t(seats[k])] : 0.0f;
}

void TableWindow::lockSituationForm(bool locked)
{
    showStreetCommands(locked);
    if (locked) {
        for (QAbstractButton* button : streetGroup->buttons())
            button->setEnabled(false);
    }
    clearSituationButton->setEnabled(locked);
    effStackSpin->setEnabled(!locked);
    effStackSpin->setRange(0.0, kMaxAmount);
    potSpin->setEnabled(!locked);
    payModeBox->setEnabled(!locked);
    oopPlayerBox->setEnabled(!locked);
    if (locked && situation.icmConfig.mode == ICMConfig::NoIcm)
        payButton->setEnabled(false);
    if (!locked)
        payButton->setEnabled(payModeBox->currentIndex() > 0);
}

void TableWindow::showStreetCommands(bool shown)
{
    for (const StreetControls& controls : streetControls) {
        for (QPushButton* button : {controls.roundButton, controls.addJobButton, controls.runoutsButton})
            if (button)
                button->setVisible(shown);
    }
}

void TableWindow::giveSaveTreeButton(int street)
{
    applySituationButton->setText(kSaveTreeText);
    applySituationButton->setPopupMode(QToolButton::DelayedPopup);
    if (QMenu* menu = applySituationButton->menu()) {
        applySituationButton->setMenu(nullptr);
        DeleteMenu(menu);
    }
    if (street == kFlop)
        giveSaveTreeMenu();
}

// The menu of "Save Tree" on a flop offers what works on the saved tree's flops.
void TableWindow::giveSaveTreeMenu()
{
    auto* menu = new QMenu(applySituationButton);
    addCommand(menu, QStringLiteral("Generate boards"), QIcon(), "PushGenerateBoards()");
    // The stored flops' entries come with UpdatePathFlops.
    if (menu->isEmpty() && situation.pathFlops.empty()) {
        delete menu;
        return;
    }
    applySituationButton->setMenu(menu);
    applySituationButton->setPopupMode(QToolButton::MenuButtonPopup);
}

// The window owns the tree on show; the program's own window lives until the process ends.
TableWindow::~TableWindow()
{
    closeEngine();
    for (int street = kFlop; street <= kRiver; ++street)
        freeStubChain(street);
    DeleteTree(treeRoot);
}

void TableWindow::PushClearSituation()
{
    boardCardCount = 0;
    replaceMenu(applySituationButton, CreateMenuSituations(QDir(QLatin1String(kTriesFolder)), applySituationButton));
    applySituationButton->setEnabled(true);
    applySituationButton->setPopupMode(QToolButton::MenuButtonPopup);
    applySituationButton->setText(QStringLiteral("Apply Situation"));
    lockSituationForm(false);
    CheckSituation();

    for (QTableWidget* table : {cardsTable, alternativesTable}) {
        table->setEnabled(false);
        table->clearContents();
        table->setRowCount(0);
    }

    // The views and stub chains go first: the items still name the nodes of the tree, and
    // the flop's last stub still lists the tree's root among its children.
    for (int street = kFlop; street <= kRiver; ++street)
        closeStreet(street);
    DeleteTree(treeRoot);

    clearNodeFigures();
    ClearStrategyCluster();
    situationApplied = 0;
    currentNode = nullptr;
    currentStrategy = nullptr;
    treeRoot = nullptr;
    currentItem = nullptr;
    selectedHand = -1;
    situation.nodeIdMap.clear();
    situation.pathFlops.clear();
    situation.restoreFilePath.clear();
    readRounding();
    for (int street = kTurn; street <= kRiver; ++street)
        streetControls[street].runoutsButton->setEnabled(false);
    // Its flop figures are keyed by nodes that are gone now.
    strategyAggregationWindow->close();
    scrollArea->setWindowTitle(QLatin1String(kProgramTitle));
    UpdatePathFlops();
    update();
}

void TableWindow::CheckICM(bool checked)
{
    situation.icmConfig.mode = checked ? ICMConfig::Icm : ICMConfig::NoIcm;
    payButton->setEnabled(checked);
    showPayAmounts(checked);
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
        showIcmAmounts();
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

// The effective stack shares its place with "Stacks of Players": in ICM mode it comes from the
// ICM stacks and shows, captioned, instead of the button; otherwise the players' stacks are
// set through the button and the effective-stack box stays out of its way.
void TableWindow::showPayAmounts(bool icmAmounts)
{
    stacksButton->setVisible(!icmAmounts);
    effStackLabel->setVisible(icmAmounts);
    effStackEdit->setVisible(icmAmounts);
    effStackSpin->hide();
    potEdit->setVisible(icmAmounts);
    potSpin->setVisible(!icmAmounts);
}

void TableWindow::PushICM()
{
    if (payModeBox->currentIndex() == ICMConfig::Icm)
        editIcmStacks();
    else if (payModeBox->currentIndex() == ICMConfig::Rake)
        editRake();
}

void TableWindow::editRake()
{
    QDialog* dialog = SmallDialog(QStringLiteral("Rake"), 150, 130);
    ICMConfig& pay = situation.icmConfig;
    PlaceWithText<QLabel>(dialog, QStringLiteral("Rake %"), {20, 20, 40, 20});
    QDoubleSpinBox* percent = PlaceRakeBox(dialog, 100.0, double(pay.rakePercent), {70, 20, 60, 20});
    PlaceWithText<QLabel>(dialog, QStringLiteral("Cap"), {20, 50, 40, 20});
    QDoubleSpinBox* cap = PlaceRakeBox(dialog, 400.0, double(pay.rakeCap), {70, 50, 60, 20});
    PlaceOkCancel(dialog, {20, 80, 50, 30}, {80, 80, 50, 30});
    if (UserInterface::instance().execDialog(dialog) == QDialog::Accepted) {
        pay.rakePercent = float(percent->value());
        pay.rakeCap = float(cap->value());
        // An applied situation is priced again at once.
        if (!payModeBox->isEnabled() && currentNode && currentNode->street >= kFlop
            && currentNode->street <= kRiver)
            ChangeRakeTree(situation, streetRoots[currentNode->street], pay.rakePercent, pay.rakeCap);
    }
    dialog->deleteLater();
}

// The stacks can be changed only while no situation is applied; the displays show the
// effective stack of the two players' seats and the pot.
void TableWindow::editIcmStacks()
{
    auto* dialog = new ICMWindow(situation.icmConfig, payModeBox->isEnabled(), this);
    if (UserInterface::instance().execDialog(dialog) == QDialog::Accepted) {
        situation.icmConfig = dialog->config;
        showIcmAmounts();
    }
    dialog->deleteLater();
}

void TableWindow::PushAbout()
{
    auto* box = new QMessageBox;
    box->setWindowTitle(QLatin1String(kProgramTitle));
    box->setTextFormat(Qt::RichText);
    box->setText(QLatin1String(kProgramTitle) + QStringLiteral("<br><br>") + QLatin1String(kMakerLink)
                 + QStringLiteral("<br>") + QString::fromUtf8(kOwnershipNotice));
    const QPixmap icon(QStringLiteral(":images/icon2.png"));
    if (!icon.isNull())
        box->setIconPixmap(icon);
    UserInterface::instance().execDialog(box);
    box->deleteLater();
}
