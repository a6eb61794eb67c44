/*
 * Builds the main table window. The constructor registers images and wraps the window in a scroll
 * area. It then creates the menus and every group of controls at fixed pixel positions, and reads
 * the stored settings into them. Last, it starts the engine process and opens the job, board,
 * runouts, cloud and preflop windows. The order of calls matters. The scroll area exists before
 * createMenus connects Exit to it. The settings store is opened before ReadConfig, ReadShowConfig
 * and the other reads below it. The widgets exist before those reads fill them, and the street
 * controls exist before createRunoutsWindow connects their runouts buttons.
 */
#include "boards/BoardGeneratorWindow.h"
#include "mainwindow/MainWindow.h"

#include "cloud/PreflopSituationsWindow.h"
#include "mainwindow/StoredSettings.h"
#include "model/cards/HandTables.h"
#include "model/formats/FlopTreeFile.h"
#include "model/settings/SettingsStore.h"
#include "preflop/PreflopWindow.h"
#include "widgets/controls/TableScrool.h"
#include "widgets/controls/WidgetPlacement.h"
#include "widgets/tables/HandDelegate.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

// The images live in a static library; registering them by name also keeps them linked in.
static void RegisterImages() { Q_INIT_RESOURCE(trelvik); }

namespace {

// Loaded in this order into actionIcons, so an icon's index is its position in this list; the
// paths name images in the resources that RegisterImages registers.
const char* const kActionImages[] = {
    ":images/add.png",    ":images/block.png",      ":images/copy.png",
    ":images/delete.png", ":images/edit_node.png",  ":images/edit_range.png",
    ":images/paste.png",  ":images/block_half.png", ":images/rebuild.png",
};
constexpr int kStreetColumnWidth = 370;   // the street controls repeat at this distance
constexpr int kRowHeight = 30;            // rows of controls repeat at this distance

// Shows an amount that cannot be typed: read-only, disabled and centred, placed on the same
// rectangle as the spin box it stands beside.
QLineEdit* PlaceAmountDisplay(QWidget* parent, const QRect& geometry, const QString& name)
{
    auto* edit = Place<QLineEdit>(parent, geometry, name);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignCenter);
    edit->setEnabled(false);
    return edit;
}

// Builds a table with fixed column widths, a hidden row header, 20-pixel rows, whole-row
// selection, no editing and a vertical scroll bar that is always on; it starts disabled.
QTableWidget* PlaceStrategyTable(QWidget* parent, const QStringList& columns, const QRect& geometry,
                                 const QString& name)
{
    // The widths add up to 281 pixels, which leaves room for the scroll bar inside the 300-pixel
    // tables built below.
    static constexpr int kColumnWidths[] = {116, 55, 55, 55};
    auto* table = Place<QTableWidget>(parent, geometry, name);
    // The column count follows the width table, and each column then gets its own fixed width.
    table->setColumnCount(int(std::size(kColumnWidths)));
    table->setHorizontalHeaderLabels(columns);
    for (int column = 0; column < table->columnCount(); ++column)
        table->setColumnWidth(column, kColumnWidths[column]);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->horizontalHeader()->setHighlightSections(false);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setMinimumSectionSize(20);
    table->verticalHeader()->setDefaultSectionSize(20);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setEnabled(false);
    return table;
}

} // namespace

TableWindow::TableWindow(PokerClientGuard clientGuard)
    : clientGuard_(std::move(clientGuard))
{
    // Registers the image resources before anything loads an icon from them.
    RegisterImages();
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);
    // A fixed size, because every control below is placed at absolute coordinates inside it.
    setFixedSize(kTableWidth, kTableHeight);

    // Owns the window from setWidget on; neither is deleted before the process ends.
    scrollArea = new TableScrool;
    scrollArea->setWindowTitle(QLatin1String(kProgramTitle));
    // Drops are accepted both on the scroll area, which is the top-level window, and on this
    // window itself.
    scrollArea->setAcceptDrops(true);
    setAcceptDrops(true);

    createMenus();

    // Hands the window to the scroll area, which is then fitted to the primary screen when there
    // is one.
    scrollArea->setWidget(this);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        scrollArea->fitToScreen(screen->availableGeometry(), screen->geometry());

    // Opened before the first setting is read or written below.
    OpenSettingsStore();

    // These calls only build widgets; their values come from the settings read afterwards.
    createCategoryControls();
    createNodeFigures();
    createDisplayBoxes();
    createSituationForm();
    createSizingRows();
    createSituationButtons();
    createPayAndOopRows();
    createTables();
    loadActionImages();
    // One column of controls per street, each placed kStreetColumnWidth further right.
    for (int street = 0; street < kStreetCount; ++street)
        createStreetControls(street);

    InitHandTables();

    // ReadConfig fills the form and the situation, and ReadShowConfig fills the display boxes and
    // colours; both need the widgets above, and CheckSituation runs on what they read.
    ReadConfig();
    ReadShowConfig();
    CheckSituation();

    RunEngineProcess();

    startUpdateCheck();
    // A missing explorer directory is set to "Output", so later reads find a value.
    if (GetSettingString(QStringLiteral("Explorer->Directory")).isEmpty())
        SetSettingString(QStringLiteral("Explorer->Directory"), QStringLiteral("Output"));

    ReadCalculateSetting();
    createJobWindows();
    createBoardWindows();
    // Needs the street controls, because it connects their turn and river runouts buttons.
    createRunoutsWindow();
    createCloudWindows();
    // Its tree and its situations window's downloads come back to this window through the two
    // connections below.
    preflopWindow = new PreflopWindow(this);
    connect(preflopWindow, &PreflopWindow::SendTree, this, &TableWindow::GetTreeFromPreflop);
    connect(preflopWindow->situationsWindow, &PreflopSituationsWindow::DownloadSituation, this,
            &TableWindow::DownloadPreflopSituation);

    autoLogin();

    lastOpenDir = GetSettingString(QStringLiteral("LastOpenDir"));
    lastSaveDir = GetSettingString(QStringLiteral("LastSaveDir"));
    lastMergeDir = GetSettingString(QStringLiteral("LastMergeDir"));
    readRounding();
    // The stored version is written only when it differs from the running one.
    if (GetSettingString(QStringLiteral("Version")) != QLatin1String(kProgramVersion))
        SetSettingString(QStringLiteral("Version"), QLatin1String(kProgramVersion));

    CheckClients();

    // Shows the window and then the scroll area that holds it.
    setFocus();
    show();
    scrollArea->show();
}

void TableWindow::createMenus()
{
    // Four menus, added to the menu bar in this order.
    fileMenu = new QMenu(tr("File"), this);
    cloudMenu = new QMenu(tr("Cloud"), this);
    standaloneMenu = new QMenu(tr("Standalone"), this);
    preflopMenu = new QMenu(tr("Preflop"), this);
    menuBar()->addMenu(fileMenu);
    menuBar()->addMenu(cloudMenu);
    menuBar()->addMenu(standaloneMenu);
    // The preflop window needs a way in from the window itself.
    menuBar()->addMenu(preflopMenu);

    // Shift, not Ctrl, is the modifier of the program's shortcuts.
    QAction* open = fileMenu->addAction(tr("Open"));
    open->setShortcut(QKeySequence(Qt::SHIFT + Qt::Key_O));
    connect(open, &QAction::triggered, this, &TableWindow::PushOpen);
    QAction* save = fileMenu->addAction(tr("Save"));
    save->setShortcut(QKeySequence(Qt::SHIFT + Qt::Key_S));
    connect(save, &QAction::triggered, this, &TableWindow::PushSave);
    // Beside the situation's own files: the solved files of its other flops, and the share of
    // a solved spot. Each is offered only where it can work.
    mergeAction = fileMenu->addAction(tr("Merge situations..."));
    connect(mergeAction, &QAction::triggered, this, &TableWindow::PushMergeTries);
    shareAction = fileMenu->addAction(tr("Share..."));
    connect(shareAction, &QAction::triggered, this, &TableWindow::PushShare);
    // Runs each time the File menu is about to open.
    connect(fileMenu, &QMenu::aboutToShow, this, &TableWindow::offerFileCommands);
    connect(fileMenu->addAction(tr("Update")), &QAction::triggered, this, &TableWindow::PushUpdate);
    connect(fileMenu->addAction(tr("About")), &QAction::triggered, this, &TableWindow::PushAbout);
    // Exit closes the scroll area, which holds this window, so scrollArea must exist before
    // createMenus runs.
    connect(fileMenu->addAction(tr("Exit")), &QAction::triggered, scrollArea, &QWidget::close);

    fillCloudMenu(false);

    connect(standaloneMenu->addAction(tr("Settings")), &QAction::triggered, this, &TableWindow::PushSettings);
    // The batch jobs and the solved situations need a way in from the window itself.
    connect(standaloneMenu->addAction(tr("Jobs")), &QAction::triggered, this, &TableWindow::PushJobs);
    connect(standaloneMenu->addAction(tr("Explorer")), &QAction::triggered, this, &TableWindow::PushExplorer);
    // PushHUPreflop passes the board's flop state and the account to the preflop window before
    // showing it.
    connect(preflopMenu->addAction(tr("Preflop Window")), &QAction::triggered, this, &TableWindow::PushHUPreflop);
}

void TableWindow::createCategoryControls()
{
    // Both buttons start disabled; each rectangle is x, y, width and height in window pixels.
    checkAllButton = PlaceWithText<QPushButton>(this, QStringLiteral("Check All"), {530, 40, 60, 20});
    checkAllButton->setEnabled(false);
    emptyAllButton = PlaceWithText<QPushButton>(this, QStringLiteral("Empty All"), {600, 40, 60, 20});
    emptyAllButton->setEnabled(false);
    connect(checkAllButton, &QPushButton::clicked, this, &TableWindow::PushAllCluster);
    connect(emptyAllButton, &QPushButton::clicked, this, &TableWindow::PushEmptyCluster);
    // Painting places the rows of the categories it shows.
    for (int category = 0; category < kHandCategoryCount; ++category) {
        // Each category gets a checked, hidden box and a right-aligned, hidden label; clicking any
        // box runs UpdateCluster.
        categoryChecks[category] = new QCheckBox(this);
        categoryChecks[category]->setObjectName(QStringLiteral("categoryCheck%1").arg(category));
        categoryChecks[category]->setChecked(true);
        categoryChecks[category]->hide();
        connect(categoryChecks[category], &QCheckBox::clicked, this, &TableWindow::UpdateCluster);
        categoryLabels[category] = new QLabel(this);
        categoryLabels[category]->setObjectName(QStringLiteral("categoryLabel%1").arg(category));
        categoryLabels[category]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        categoryLabels[category]->hide();
    }
}

void TableWindow::createNodeFigures()
{
    PlaceWithText<QLabel>(this, QStringLiteral("Pot"), {680, 40, 50, 20})
        ->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Value labels sit at x 740, 60 pixels right of their captions.
    potValueLabel = Place<QLabel>(this, {740, 40, 50, 20}, QStringLiteral("potValueLabel"));
    potValueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    PlaceWithText<QLabel>(this, QStringLiteral("Stacks:"), {680, 70, 50, 20});
    PlaceWithText<QLabel>(this, QStringLiteral("Nash EVs:"), {680, 190, 50, 20});
    for (int player = 0; player < kPlayerCount; ++player) {
        const QString name = QStringLiteral("Player%1").arg(player + 1);
        // Rows are kRowHeight apart: stack rows at 100, 130 and 160 and EV rows at 220, 250 and
        // 280 for the first three players.
        const int stackRow = 100 + kRowHeight * player;
        const int evRow = 220 + kRowHeight * player;
        PlaceWithText<QLabel>(this, name, {680, stackRow, 50, 20});
        stackValueLabels[player] =
            Place<QLabel>(this, {740, stackRow, 50, 20}, QStringLiteral("stackValueLabel%1").arg(player));
        PlaceWithText<QLabel>(this, name, {680, evRow, 50, 20});
        nashEvValueLabels[player] =
            Place<QLabel>(this, {740, evRow, 50, 20}, QStringLiteral("nashEvValueLabel%1").arg(player));
    }
}

void TableWindow::createDisplayBoxes()
{
    weightModeBox = Place<QComboBox>(this, {680, 310, 110, 20}, QStringLiteral("weightModeBox"));
    // The item index is the weight mode: 0 none, 1 normalised, 2 absolute.
    weightModeBox->addItems({QStringLiteral("None weight"), QStringLiteral("Normalize weight"),
                             QStringLiteral("Absolute weight")});
    // Connected after the items are added. Adding the first item makes it current and emits
    // currentIndexChanged, which would otherwise reach ChooseWeightMode and write the settings
    // before ReadShowConfig has read them.
    connect(weightModeBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TableWindow::ChooseWeightMode);

    showModeBox = Place<QComboBox>(this, {680, 340, 110, 20}, QStringLiteral("showModeBox"));
    // Three items for show modes 0 to 2; mode 3 has no item. The connection again follows the
    // items for the same reason as above.
    showModeBox->addItems(
        {QStringLiteral("Played Show"), QStringLiteral("EV Show"), QStringLiteral("Strategy Show")});
    connect(showModeBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TableWindow::ChooseShowMode);
}

void TableWindow::createSituationForm()
{
    stacksButton = PlaceWithText<QToolButton>(this, QStringLiteral("Stacks of Players"), {270, 518, 120, 20},
                                              QStringLiteral("stacksButton"));
    // A placeholder tooltip; showPlayerStacks replaces it with the stored stacks when the
    // configuration is read.
    stacksButton->setToolTip(QStringLiteral("Player1\t100\nPlayer2\t100\nPlayer3\t100"));
    connect(stacksButton, &QToolButton::clicked, this, &TableWindow::PushEffStacks);

    // The effective stack and the pot each have a spin box and a display on one place; the pay
    // mode decides which of the two shows.
    effStackLabel = PlaceWithText<QLabel>(this, QStringLiteral("Eff. Stack"), {270, 518, 50, 20});
    effStackLabel->hide();
    effStackSpin = PlaceAmountBox(this, 80.0, {330, 518, 60, 20}, QStringLiteral("effStackSpin"));
    effStackSpin->hide();
    effStackEdit = PlaceAmountDisplay(this, {330, 518, 60, 20}, QStringLiteral("effStackEdit"));
    effStackEdit->hide();

    // 45 wide, not 40: the caption needs 42 pixels in Tahoma; it grows into the gap before the
    // pot's box.
    PlaceWithText<QLabel>(this, QStringLiteral("Main Pot"), {400, 518, 45, 20});
    potSpin = PlaceAmountBox(this, 10.0, {450, 518, 60, 20}, QStringLiteral("potSpin"));
    // Created after the spin box, so it lies on top of it.
    potEdit = PlaceAmountDisplay(this, {450, 518, 60, 20}, QStringLiteral("potEdit"));

    PlaceWithText<QLabel>(this, QStringLiteral("Street"), {270, 548, 50, 20});
    streetGroup = new QButtonGroup(this);
    // Radio buttons lie 65 pixels apart from x 330, and each button's id in the group is its
    // street, the id that ReadConfig and WriteConfig use.
    for (int street = 0; street < kStreetCount; ++street) {
        auto* button = PlaceWithText<QRadioButton>(this, QLatin1String(kStreetNames[street]),
                                                   {330 + 65 * street, 548, 50, 20},
                                                   QStringLiteral("streetButton%1").arg(street));
        button->setEnabled(false);
        streetGroup->addButton(button, street);
    }
    // The flop stays checked unless ReadConfig finds a stored street.
    streetGroup->button(kFlop)->setChecked(true);
}

void TableWindow::createSizingRows()
{
    const char* const labels[kPlayerCount] = {"Player 1 bet sizing:", "Player 2 bet sizing",
                                              "Player 3 bet sizing"};
    for (int player = 0; player < kPlayerCount; ++player) {
        // Rows at 518, 548 and 578, the first level with the situation form.
        const int row = 518 + kRowHeight * player;
        PlaceWithText<QLabel>(this, QLatin1String(labels[player]), {530, row, 100, 20});
        sizingButtons[player] =
            Place<QToolButton>(this, {640, row, 120, 20}, QStringLiteral("sizingButton%1").arg(player));
        // The button's arrow opens its sizing menu, and its body runs PushBetSizing.
        sizingButtons[player]->setPopupMode(QToolButton::MenuButtonPopup);
        connect(sizingButtons[player], &QToolButton::clicked, this, &TableWindow::PushBetSizing);
    }
    // Runs only once every sizing button exists.
    giveSizingMenus();
}

void TableWindow::createSituationButtons()
{
    clearSituationButton =
        PlaceWithText<QPushButton>(this, QStringLiteral("Clear Situation"), {770, 548, 100, 20},
                                   QStringLiteral("clearSituationButton"));
    // Both situation buttons start disabled.
    clearSituationButton->setEnabled(false);
    connect(clearSituationButton, &QPushButton::clicked, this, &TableWindow::PushClearSituation);
    applySituationButton = PlaceWithText<QToolButton>(
        this, QStringLiteral("Apply Situation"), {770, 518, 100, 20}, QStringLiteral("applySituationButton"));
    applySituationButton->setPopupMode(QToolButton::MenuButtonPopup);
    applySituationButton->setEnabled(false);
    connect(applySituationButton, &QToolButton::clicked, this, &TableWindow::PushApplySituation);
    // Its menu lists situations from kTriesFolder; UpdateFlopRunnaouts later adds or removes the
    // "Flop runouts" entry in this same menu.
    replaceMenu(applySituationButton, CreateMenuSituations(QDir(QLatin1String(kTriesFolder)), applySituationButton));
}

void TableWindow::createPayAndOopRows()
{
    payModeBox = Place<QComboBox>(this, {880, 518, 60, 20}, QStringLiteral("payModeBox"));
    // The box index is the pay mode: chips, ICM, chips with rake.
    payModeBox->addItems({QStringLiteral("Cash"), QStringLiteral("ICM"), QStringLiteral("Rake")});
    // Connected after the items are added, so the first item becoming current does not reach
    // ChoosePayMode.
    connect(payModeBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TableWindow::ChoosePayMode);
    payButton = PlaceWithText<QPushButton>(this, QStringLiteral("Stacks"), {950, 518, 70, 20},
                                           QStringLiteral("payButton"));
    payButton->setEnabled(false);
    connect(payButton, &QPushButton::clicked, this, &TableWindow::PushICM);

    // 65 wide, not 60: the caption needs 62 pixels in Tahoma; it grows into the gap before the
    // combo box.
    PlaceWithText<QLabel>(this, QStringLiteral("Who is OOP: "), {880, 548, 65, 20});
    // The item index is the player index that ReadConfig and WriteConfig store as "OOPPlayer"; no
    // slot is connected to this box here.
    oopPlayerBox = Place<QComboBox>(this, {950, 548, 70, 20}, QStringLiteral("oopPlayerBox"));
    oopPlayerBox->addItems(
        {QStringLiteral("Player 1"), QStringLiteral("Player 2"), QStringLiteral("Player 3")});
}

void TableWindow::createTables()
{
    cardsTable = PlaceStrategyTable(
        this,
        {QStringLiteral("Card"), QStringLiteral("Abs.%"), QStringLiteral("Played%"), QStringLiteral("EV")},
        {810, 40, 300, 265}, QStringLiteral("cardsTable"));
    // Single selection with sorting: rows reorder by any column, and a selection change runs
    // ChooseCardsTable.
    cardsTable->setSelectionMode(QAbstractItemView::SingleSelection);
    cardsTable->setSortingEnabled(true);
    // Column 0 draws hands through the delegate, which asks lockMark for each hand's mark; the
    // table is the delegate's parent.
    auto* handDelegate = new HandDelegate([this](int hand) { return lockMark(hand); }, cardsTable);
    handDelegate->textOffset = 7;
    cardsTable->setItemDelegateForColumn(0, handDelegate);
    cardsTable->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cardsTable, &QWidget::customContextMenuRequested, this, &TableWindow::CardsContextMenu);
    connect(cardsTable, &QTableWidget::itemSelectionChanged, this, &TableWindow::ChooseCardsTable);

    alternativesTable = PlaceStrategyTable(
        this,
        {QStringLiteral("Action"), QStringLiteral("Abs.%"), QStringLiteral("Played%"), QStringLiteral("EV")},
        {810, 320, 300, 168}, QStringLiteral("alternativesTable"));
    alternativesTable->setSelectionMode(QAbstractItemView::NoSelection);
    connect(alternativesTable, &QTableWidget::itemSelectionChanged, this, &TableWindow::ChooseAlternativeTable);
}

void TableWindow::loadActionImages()
{
    // Each path becomes one icon at the same index in actionIcons.
    for (int k = 0; k < int(std::size(kActionImages)); ++k)
        actionIcons[k] = QIcon(QLatin1String(kActionImages[k]));
    lockImageHtml = LockImageHtml();
}

void TableWindow::createStreetControls(int street)
{
    // Example: street 1 starts 370 pixels right, so its tree sits at x 390 and spans 350 pixels,
    // within its own column.
    const int left = kStreetColumnWidth * street;
    const QString streetName = QLatin1String(kStreetNames[street]);
    StreetControls& controls = streetControls[street];

    controls.tree =
        Place<QTreeWidget>(this, {20 + left, 718, 350, 240}, QStringLiteral("tree%1").arg(street));
    controls.tree->setHeaderLabel(streetName + QStringLiteral(" Actions"));
    controls.tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // The tree starts disabled; clicking an item runs ChooseTreeStrategy, and a right click asks
    // for StrategyContextMenu.
    controls.tree->setEnabled(false);
    connect(controls.tree, &QTreeWidget::itemClicked, this, &TableWindow::ChooseTreeStrategy);
    connect(controls.tree, &QWidget::customContextMenuRequested, this, &TableWindow::StrategyContextMenu);

    controls.calculateButton = PlaceWithText<QToolButton>(this, QStringLiteral("Calculate ") + streetName,
                                                          {230 + left, 628, 140, 20});
    controls.calculateButton->setEnabled(false);
    connect(controls.calculateButton, &QToolButton::clicked, this, &TableWindow::PushCalculate);

    // Created hidden: they show while a situation is applied, and the street commands enable
    // and disable them.
    controls.roundButton =
        PlaceWithText<QPushButton>(this, QStringLiteral("Round"), {300 + left, 658, 70, 20},
                                   QStringLiteral("roundButton%1").arg(street));
    connect(controls.roundButton, &QPushButton::clicked, this, &TableWindow::PushRound);
    controls.addJobButton =
        PlaceWithText<QPushButton>(this, QStringLiteral("Add Job"), {230 + left, 658, 60, 20},
                                   QStringLiteral("addJobButton%1").arg(street));
    // One row below "Add Job", beside the third range button, so that the two never share a place.
    if (street > kFlop)
        controls.runoutsButton =
            PlaceWithText<QPushButton>(this, QStringLiteral("Runouts"), {230 + left, 688, 60, 20},
                                       QStringLiteral("runoutsButton%1").arg(street));
    // Round, Add Job and, past the flop, Runouts all start disabled and hidden.
    connect(controls.addJobButton, &QPushButton::clicked, this, &TableWindow::PushAddJob);
    // A street without a runouts button gives a null entry here, which the check skips.
    for (QPushButton* button : {controls.roundButton, controls.addJobButton, controls.runoutsButton}) {
        if (button) {
            button->setEnabled(false);
            button->hide();
        }
    }

    for (int player = 0; player < kPlayerCount; ++player) {
        // Range rows at 628, 658 and 688; the third is level with the Runouts button, which sits
        // to its right at x 230.
        const int row = 628 + kRowHeight * player;
        QToolButton* range =
            PlaceWithText<QToolButton>(this, QStringLiteral("0.00%"), {140 + left, row, 80, 20},
                                       QStringLiteral("rangeButton%1%2").arg(street).arg(player));
        // The arrow opens the range-file menu that giveRangeMenus gives the button, and the body
        // runs PushRange on the button's range stub.
        range->setPopupMode(QToolButton::MenuButtonPopup);
        range->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // The text is right-aligned beside the icon and starts as 0.00%.
        range->setStyleSheet(QStringLiteral("text-align: right;"));
        range->setEnabled(false);
        connect(range, &QToolButton::clicked, this, &TableWindow::PushRange);
        // The button is kept both here and in the situation; rangeStubOf searches this copy to
        // find a button's stub.
        controls.rangeButtons[player] = range;
        situation.rangeButtons[street][player] = range;

        controls.rangeLabels[player] = PlaceWithText<QLabel>(
            this, QStringLiteral("Range Player%1").arg(player + 1), {20 + left, row, 100, 20});
        controls.rangeLabels[player]->setEnabled(false);
    }
}

void TableWindow::readRounding()
{
    for (int street = 0; street < kStreetCount; ++street) {
        // Each street's rounding is read under "Rounding" plus the street name, with 0 as the
        // fallback.
        rounding[street] =
            StoredIntOrStore(QStringLiteral("Rounding") + QLatin1String(kStreetNames[street]), 0);
        // Each street's nash table in the situation is also reset, so every entry starts as quiet
        // NaN.
        std::fill(std::begin(situation.nashTable[street]), std::end(situation.nashTable[street]),
                  std::numeric_limits<float>::quiet_NaN());
    }
}
