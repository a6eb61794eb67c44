/*
 * Builds the preflop window's widgets at fixed pixel positions in a fixed-size window and wires
 * their signals to slots defined in the other PreflopWindow files. The constructor runs the
 * creators first (menus, node figures, the two hand tables, the set-up block, the action tree, the
 * cloud requests) and only then the readers of saved state, so the readers find every widget
 * already built. The set-up block's controls are grouped into per-player rows that share
 * kRowPitch. The range buttons, hand tables and action tree start disabled. The destructor empties
 * the tree view before it frees the node tree that the view's items refer to.
 */
#include "preflop/PreflopWindow.h"

#include "model/settings/SettingsStore.h"
#include "model/tree/TreeWalks.h"
#include "widgets/controls/WidgetPlacement.h"
#include "widgets/tables/HandDelegate.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

constexpr int kRowPitch = 30;   // the rows of labels and of the set-up block repeat at this distance
// Captions use kLeft, figures kRight and column headers kCentre.
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kCentre = Qt::AlignCenter;

// Turns a zero-based index into a one-based name with no space, so 0 gives "Player1". The set-up
// block's own captions read "Player 1".
QString PlayerName(int player) { return QStringLiteral("Player") + QString::number(player + 1); }

// An object name is optional. Among the calls here, only potValueLabel passes one.
QLabel* PlaceLabel(QWidget* parent, const QString& text, const QRect& geometry, Qt::Alignment alignment,
                   const QString& name = QString())
{
    auto* label = PlaceWithText<QLabel>(parent, text, geometry, name);
    label->setAlignment(alignment);
    return label;
}

// setRange comes before setValue because QDoubleSpinBox's default maximum of 99.99 would clamp a
// stack's 100.0 if the order were reversed. The minimum is 0 here; callers raise it where needed.
QDoubleSpinBox* PlaceSpin(QWidget* parent, double value, double maximum, const QRect& geometry, const QString& name)
{
    auto* spin = Place<QDoubleSpinBox>(parent, geometry, name);
    spin->setAlignment(Qt::AlignCenter);
    spin->setRange(0.0, maximum);
    spin->setSingleStep(0.5);
    spin->setValue(value);
    return spin;
}

// In MenuButtonPopup mode, clicking the body emits clicked(), which goes to a Push slot, while the
// arrow opens the menu attached later.
QToolButton* PlaceMenuButton(QWidget* parent, const QString& text, const QRect& geometry, const QString& name)
{
    auto* button = PlaceWithText<QToolButton>(parent, text, geometry, name);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    return button;
}

// The hand tables of the cards and the actions: whole rows, fixed row height, no editing.
QTableWidget* PlaceTable(QWidget* parent, const QStringList& columns, const QRect& geometry, const QString& name)
{
    // Both callers pass four columns, matching the four widths. These are 121 for the name and 55
    // for each figure, totalling 286 and leaving 19 pixels of the 305-wide table for the always-on
    // scroll bar and the frame.
    auto* table = Place<QTableWidget>(parent, geometry, name);
    table->setColumnCount(columns.size());
    table->setHorizontalHeaderLabels(columns);
    const int widths[] = {121, 55, 55, 55};
    for (int column = 0; column < columns.size(); ++column)
        table->setColumnWidth(column, widths[column]);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(20);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setHighlightSections(false);
    // Tables start disabled: they only have content once a tree is shown.
    table->setEnabled(false);
    return table;
}

} // namespace

PreflopWindow::PreflopWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // While shown, the window blocks input to every other window of the program.
    setWindowModality(Qt::ApplicationModal);
    // The size matches the hand-placed geometry. The rightmost widgets end at x 1330 (1260+70),
    // and the lowest end at y 483 (220+263 and 320+163).
    setFixedSize(1350, 508);
    setWindowTitle(QStringLiteral("Trelvik Preflop Beta"));
    setAcceptDrops(true);

    createMenus();
    createNodeFigures();
    createTables();
    createSetupBlock();
    createActionTree();
    createCloudRequests();

    readBetSizings();
    ReadShowConfig();
    resetFlopList();
    readCalculationSettings();
    // These are the remembered folders, read under the "Preflop->" settings keys.
    lastOpenDir = GetSettingString(QStringLiteral("Preflop->LastOpenDir"));
    lastSaveDir = GetSettingString(QStringLiteral("Preflop->LastSaveDir"));
    lastMergeDir = GetSettingString(QStringLiteral("Preflop->LastMergeDir"));
    // The main window says at each showing whether its board has a flop to go to.
    mainBoardHasFlop = true;
}

PreflopWindow::~PreflopWindow()
{
    // The view goes first: its items name the nodes.
    actionTree->clear();
    // root owns every node, so one call frees the whole tree.
    DeleteTree(root);
}

void PreflopWindow::createMenus()
{
    // Each menu is created with the window as parent, so Qt deletes the menus along with it.
    fileMenu = new QMenu(QStringLiteral("File"), this);
    cloudMenu = new QMenu(QStringLiteral("Cloud"), this);
    standaloneMenu = new QMenu(QStringLiteral("Standalone"), this);
    menuBar()->addMenu(fileMenu);
    menuBar()->addMenu(standaloneMenu);
    // The cloud's preflop situations come with the login; until then the menu stays hidden.
    cloudMenu->menuAction()->setVisible(false);
    connect(fileMenu->addAction(QStringLiteral("Open")), &QAction::triggered, this, &PreflopWindow::PushOpen);
    connect(fileMenu->addAction(QStringLiteral("Save")), &QAction::triggered, this, &PreflopWindow::PushSave);
    connect(fileMenu->addAction(QStringLiteral("Exit")), &QAction::triggered, this, &QWidget::close);
    connect(standaloneMenu->addAction(QStringLiteral("Settings")), &QAction::triggered, this,
            &PreflopWindow::PushSettings);
}

void PreflopWindow::createNodeFigures()
{
    potLabel = PlaceLabel(this, QStringLiteral("Pot"), {530, 40, 50, 20}, kLeft);
    potValueLabel = PlaceLabel(this, QString(), {590, 40, 50, 20}, kRight, QStringLiteral("potValueLabel"));
    stacksLabel = PlaceLabel(this, QStringLiteral("Stacks:"), {530, 70, 50, 20}, kLeft);
    nashLabel = PlaceLabel(this, QStringLiteral("Nash EVs:"), {530, 190, 50, 20}, kLeft);
    // Rows repeat every 30 pixels. Stacks start at y 100 and Nash EVs at 220, so p=2 lands at 160
    // and 280, both clear of the weight combo at 310.
    for (int p = 0; p < kPlayerCount; ++p) {
        const int stackY = 100 + p * kRowPitch;
        const int nashY = 220 + p * kRowPitch;
        stackNameLabels[p] = PlaceLabel(this, PlayerName(p), {530, stackY, 50, 20}, kLeft);
        stackValueLabels[p] = PlaceLabel(this, QString(), {590, stackY, 50, 20}, kRight);
        nashNameLabels[p] = PlaceLabel(this, PlayerName(p), {530, nashY, 50, 20}, kLeft);
        nashValueLabels[p] = PlaceLabel(this, QString(), {590, nashY, 50, 20}, kRight);
    }
    // These use string-based connections. The order of items is the index handed to
    // ChooseWeightMode and ChooseShowMode, as 0, 1 or 2.
    weightModeCombo = Place<QComboBox>(this, {530, 310, 110, 20}, QStringLiteral("weightModeCombo"));
    weightModeCombo->addItems({"None weight", "Normalize weight", "Absolute weight"});
    connect(weightModeCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(ChooseWeightMode(int)));
    showModeCombo = Place<QComboBox>(this, {530, 340, 110, 20}, QStringLiteral("showModeCombo"));
    showModeCombo->addItems({"Played Show", "EV Show", "Strategy Show"});
    connect(showModeCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(ChooseShowMode(int)));
}

void PreflopWindow::createTables()
{
    cardsTable = PlaceTable(this, {"Card", "Abs.%", "Played%", "EV"}, {660, 40, 305, 265},
                            QStringLiteral("cardsTable"));
    cardsTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // Sorting lets rows leave the order they were filled in, so a row's position does not name a
    // hand.
    cardsTable->setSortingEnabled(true);
    cardsTable->setContextMenuPolicy(Qt::CustomContextMenu);
    const QString lockImage = LockImageHtml();
    // The delegate calls this for each hand at paint time and reads currentNodeInfo then, so it
    // follows the selected node without being recreated. It returns the lock image only when the
    // record exists, has locked==1, has a mask of exactly kComboCount entries and marks this hand.
    // A null record or a mask of any other size gives an empty string, and the size test also
    // keeps the index inside the mask.
    auto* handDelegate = new HandDelegate(
        [this, lockImage](int hand) {
            const NodeInfo* record = currentNodeInfo;
            const bool locked = record && record->locked == 1 && record->handMask.size() == size_t(kComboCount)
                && record->handMask[size_t(hand)];
            return locked ? lockImage : QString();
        },
        cardsTable);
    handDelegate->textOffset = 7;
    cardsTable->setItemDelegateForColumn(0, handDelegate);
    connect(cardsTable, &QTableWidget::itemSelectionChanged, this, &PreflopWindow::ChooseCardsTable);
    connect(cardsTable, &QWidget::customContextMenuRequested, this, &PreflopWindow::CardsContextMenu);
    // The table ends at y 483, level with the action tree.
    alternativesTable = PlaceTable(this, {"Action", "Abs.%", "Played%", "EV"}, {660, 320, 305, 163},
                                   QStringLiteral("alternativesTable"));
    alternativesTable->setSelectionMode(QAbstractItemView::NoSelection);
    connect(alternativesTable, &QTableWidget::itemSelectionChanged, this, &PreflopWindow::ChooseAlternativeTable);
}

void PreflopWindow::createSetupBlock()
{
    stackHeaderLabel = PlaceLabel(this, QStringLiteral("Stack"), {1050, 40, 50, 20}, kCentre);
    betSizingHeaderLabel = PlaceLabel(this, QStringLiteral("Bet sizing"), {1120, 40, 130, 20}, kCentre);
    rangeHeaderLabel = PlaceLabel(this, QStringLiteral("Range"), {1260, 40, 70, 20}, kCentre);
    for (int p = 0; p < kPlayerCount; ++p) {
        // Rows fall at y 70, 100 and 130, so the ante row at 160 comes just after the third
        // player.
        const int y = 70 + p * kRowPitch;
        const QString number = QString::number(p + 1);
        playerLabels[p] = PlaceWithText<QLabel>(this, QStringLiteral("Player ") + number, {985, y, 100, 20});
        // The default stack is 100 within 0.5 to 500. The next line raises PlaceSpin's minimum of
        // 0 to 0.5.
        stackSpins[p] = PlaceSpin(this, 100.0, 500.0, {1050, y, 60, 20}, QStringLiteral("stackSpin") + number);
        stackSpins[p]->setMinimum(0.5);
        betSizingButtons[p] =
            PlaceMenuButton(this, QString(), {1120, y, 130, 20}, QStringLiteral("betSizingButton") + number);
        // All three buttons share one slot, which has to tell them apart by sender.
        connect(betSizingButtons[p], SIGNAL(clicked()), this, SLOT(PushBetSizing()));
        rangeButtons[p] =
            PlaceMenuButton(this, QStringLiteral("0.00%"), {1260, y, 70, 20}, QStringLiteral("rangeButton") + number);
        rangeButtons[p]->setStyleSheet(QStringLiteral("text-align: right;"));
        rangeButtons[p]->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Range buttons edit rangeNodes, which exist only once a situation is applied.
        rangeButtons[p]->setEnabled(false);
        connect(rangeButtons[p], SIGNAL(clicked()), this, SLOT(PushRange()));
    }
    // This runs once every bet-sizing button exists.
    giveBetSizingMenus();

    anteLabel = PlaceLabel(this, QStringLiteral("Ante"), {985, 160, 50, 20}, kLeft);
    // Ante allows 0 to 50. The blinds default to 5 and 10, each capped at 100.
    anteSpin = PlaceSpin(this, 0.0, 50.0, {1015, 160, 60, 20}, QStringLiteral("anteSpin"));
    // Wide enough for its caption in the program's font, up to its spin box.
    smallBlindLabel = PlaceLabel(this, QStringLiteral("Small Blind"), {1085, 160, 60, 20}, kLeft);
    smallBlindSpin = PlaceSpin(this, 5.0, 100.0, {1145, 160, 60, 20}, QStringLiteral("smallBlindSpin"));
    bigBlindLabel = PlaceLabel(this, QStringLiteral("Big Blind"), {1215, 160, 50, 20}, kLeft);
    bigBlindSpin = PlaceSpin(this, 10.0, 100.0, {1270, 160, 60, 20}, QStringLiteral("bigBlindSpin"));

    flopsButton = PlaceMenuButton(this, QString(), {985, 190, 95, 20}, QStringLiteral("flopsButton"));
    flopsButton->setEnabled(false);
    // A relative QDir resolves "FlopSubset" against the process's current working directory.
    replaceMenu(flopsButton, CreateMenuFlops(QDir(QStringLiteral("FlopSubset")), flopsButton));
    connect(flopsButton, SIGNAL(clicked()), this, SLOT(PushFlops()));

    // Calculation and the cloud send come with their own commands.
    sendButton = PlaceMenuButton(this, QStringLiteral("Send"), {1090, 190, 100, 20}, QStringLiteral("sendButton"));
    sendButton->setEnabled(false);
    createSendMenu();

    applyButton = PlaceWithText<QPushButton>(this, QStringLiteral("Apply Situation"), {1200, 190, 130, 20},
                                             QStringLiteral("applyButton"));
    connect(applyButton, SIGNAL(clicked()), this, SLOT(PushApplySituation()));
}

void PreflopWindow::createActionTree()
{
    actionTree = Place<QTreeWidget>(this, {985, 220, 345, 263}, QStringLiteral("actionTree"));
    actionTree->setHeaderLabel(QStringLiteral("Preflop Actions"));
    actionTree->setEnabled(false);
    actionTree->setContextMenuPolicy(Qt::CustomContextMenu);
    actionTree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    actionTree->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Together with the collapsed and expanded connections below, this keeps the single column as
    // wide as its widest visible item, so the horizontal scroll bar appears only when needed.
    actionTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(actionTree, SIGNAL(itemClicked(QTreeWidgetItem*, int)), this,
            SLOT(ChooseTreeStrategy(QTreeWidgetItem*, int)));
    connect(actionTree, SIGNAL(customContextMenuRequested(const QPoint&)), this,
            SLOT(StrategyContextMenu(const QPoint&)));
    connect(actionTree, SIGNAL(collapsed(const QModelIndex&)), this,
            SLOT(RefreshTreeHorizontalSize(const QModelIndex&)));
    connect(actionTree, SIGNAL(expanded(const QModelIndex&)), this,
            SLOT(RefreshTreeHorizontalSize(const QModelIndex&)));
}

// Every drag is accepted here, so any checking of what was dropped is left to dropEvent.
void PreflopWindow::dragEnterEvent(QDragEnterEvent* event) { event->acceptProposedAction(); }

void PreflopWindow::PushRange()
{
    // sender() is the clicked range button. rangeNodeOf gives null for any other sender, and then
    // nothing happens.
    if (GameNode* node = rangeNodeOf(sender()))
        EditStrategy(node);
}

void PreflopWindow::PushEditStrategy() { EditStrategy(currentNode); }

// The index is ignored: the tree has only column 0, and it is refitted after any collapse or
// expansion.
void PreflopWindow::RefreshTreeHorizontalSize(const QModelIndex&) { actionTree->resizeColumnToContents(0); }
