#pragma once

#include "calc/CalculateSetting.h"
#include "calc/CalculateThread.h"
#include "calc/CalculationHost.h"
#include "calc/CloudExchange.h"
#include "calc/EvAggregation.h"
#include "mainwindow/PokerClientGuard.h"
#include "model/formats/SituationContext.h"
#include "model/ranges/HandCategory.h"
#include "model/tree/StrategyRefresh.h"
#include "widgets/cards/HandGrid.h"
#include "widgets/tables/TreeViewItems.h"

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <QProcess>
#include <QString>

#include <atomic>
#include <memory>
#include <functional>
#include <vector>

class CalculateThread;
class BoardGeneratorWindow;
class EvAggregationWindow;
class ExplorerWindow;
class JobsWindow;
class PreflopWindow;
class SituationsWindow;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QUrl;
class QMenu;
class QMouseEvent;
class QNetworkAccessManager;
class QNetworkReply;
class QPainter;
class QPaintEvent;
class QPoint;
class QProgressDialog;
class QPushButton;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class StrategyAggregationWindow;
class TableScrool;
struct ReadSituation;

constexpr char kProgramVersion[] = "v1.01";
constexpr char kProgramTitle[] = "Trelvik v1.01";
constexpr int kActionColourCount = 16;
constexpr int kActionIconCount = 10;
// The streets' names in the window's captions and setting keys.
constexpr const char* kStreetNames[kStreetCount] = {"Flop", "Turn", "River"};
// The images of actionIcons, in their order.
enum ActionIcon {
    kAddIcon,
    kBlockIcon,
    kCopyIcon,
    kDeleteIcon,
    kEditNodeIcon,
    kEditRangeIcon,
    kPasteIcon,
    kBlockHalfIcon,
    kRebuildIcon,
};

// The postflop workbench: owner of the current situation, its tree and every permanent
// control. It lives inside `scrollArea`, the program's top-level window, until the process
// ends. Its member functions are split over the MainWindow*.cpp files by topic.
class TableWindow : public QMainWindow, public CalculationHost {
    Q_OBJECT

public:
    // The program title that names the situation file the window holds.
    static QString SituationTitle(const QString& FilePath);
    explicit TableWindow(PokerClientGuard clientGuard = PokerClientGuard());
    ~TableWindow() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

public slots:
    // The data area: hand grid, board, legend and category panel, and their hit tests.
    void DrawLocksRange(QPainter& painter, int sx, int sy, int sizeX, int sizeY);
    void DrawHadsRange(QPainter& painter, int sx, int sy, int sizeX, int sizeY);
    void DrawBoard(QPainter& painter, int posX, int posY, int sizeX, int sizeY);
    void DrowCalusters(QPainter& painter, int posX, int posY);
    void DrawTips(QPainter& painter, int posX, int posY);
    void CheckTips(QMouseEvent* event, int posX, int posY);
    int GetCardFromCoord(int posX, int posY, int sizeX, int sizeY, int mouseX, int mouseY);
    int GetHandFromCoord(int posX, int posY, int sizeX, int sizeY, int mouseX, int mouseY);
    // Card tables, alternatives and hand clusters.
    void UpdateStrategyCluster(GameNode* nGameNode, NodeInfo* cStrategy);
    void ClearStrategyCluster();
    void UpdateCards();
    void UpdateAlternativeAction(int hand);
    void UpdateAlternativeAction(std::vector<int> hands);
    // "Check All", "Empty All" and a click on a category check box.
    void PushAllCluster();
    void PushEmptyCluster();
    void UpdateCluster();
    // Display modes.
    void ChooseWeightMode(int index);
    void ChooseShowMode(int index);
    // Situation set-up.
    void ChooseBoard();
    void ChooseCardDestroyed(QObject* obj);
    void CheckSituation();
    void PushAbout();
    void PushClearSituation();
    void PushApplySituation();
    // Reached by name only: the pay-mode box chooses ICM through ChoosePayMode.
    void CheckICM(bool checked);
    void ChoosePayMode(int index);
    void PushICM();
    void PushRound();
    void PushEffStacks();
    void ChoosePreflopFolds();
    void PushExportCsvCardsTable();
    // Tree views and the refresh of what they show.
    QTreeWidgetItem* GenTree(GameNode* nGameNode);
    void ExpandTree(QTreeWidgetItem* cItem);
    void UpdateStrategy();
    void UpdateTree();
    void UpdateTree(int street);
    void UpdateTree(GameNode* nGameNode, const Reach& p);
    void ClearStrategy(GameNode* nGameNode);
    void ClearStrategy(GameNode* nGameNode, int cstreet);
    void UpdateBoardMask(GameNode* nGameNode);
    void UpdateStateCards();
    void UpdateMapTree(GameNode* nGameNode);
    // Moving through the tree street by street.
    void ChooseTreeStrategy(QTreeWidgetItem* item, int column);
    void ActivateStreet(GameNode* cNode);
    void DeleteStreet(GameNode* cNode);
    void StrategyContextMenu(const QPoint& point);
    void CardsContextMenu(const QPoint& point);
    void ChooseCardsTable();
    void ChooseAlternativeTable();
    void CreateTempStrategies(GameNode* cNode);
    void ApplyTempStrategies(GameNode* cNode);
    void CheckAndEditTree(GameNode* cNode);
    void DeleteNode(GameNode* cNode);
    void DeleteMenu(QMenu* cMenu);
    // Saved trees and sizing plans, each offered from its folder as a button's menu.
    QMenu* CreateMenuSituations(QDir CurDir, QToolButton* parent);
    void ChooseSituation();
    void PushSaveSituation();
    QMenu* CreateMenuBetSizing(QDir CurDir, QToolButton* parent);
    void PushBetSizing();
    void ChooseBetSizing();
    // Files the results of a situation file into the tree numbered by nodeIdMap, suits
    // relabelled through suitmaps (null: as stored); false when nothing was read.
    bool OpenResultFile(const QString& FilePath, const int* suitmaps);
    // Opening and saving situations. A buffer or file is read and checked whole before the
    // window changes; false, with the window as it was, when it is refused.
    bool ReadTreeFromBuffer(const char* buff, int size, bool setCards);
    bool OpenResultFile(const QString& FilePath);
    void PushOpen();
    void PushSave();
    // Saves the tree of the checked street's view; workerMessage holds the failure, if any.
    void SaveResultFile(const QString& FilePath);
    // Persisted settings.
    void ReadShowConfig();
    void WriteShowConfig();
    void ReadConfig();
    void WriteConfig();
    void ReadCalculateSetting();
    void WriteCalculateSetting();
    // Engine and calculation settings.
    void RunEngineProcess();
    void PushSettings();
    // "Stop" of a running calculation or job, and of a running aggregation.
    void StopCalculate();
    void StopAggregate();
    // Refuses to go on while a listed poker client runs.
    void CheckClients();
    // Calculation commands and the operations their workers run.
    void PushCalculate();
    void PushAddJob();
    void PushHide();
    void RemoteRunCalculate(GameNode* cNode) override;
    void RunDownloadSituation(int situation_id) override;
    void LocalRunCalculate(GameNode* cNode) override;
    void RunoutsProcess() override;
    void EvAggregationProcess() override;
    void RunDownloadPreflopSituation(int situation_id) override;
    void RunDownloadSituation(int situation_id, int node_id, int card) override;
    void LocalCFRMRunCalculate(GameNode* cNode);
    void LocalRemoteRunCalculate(GameNode* cNode);
    // The range and strategy editor on a node or a range stub, and the range buttons' menus
    // of the range files.
    void PushEditStrategy();
    void PushRange();
    void EditStrategy(GameNode* cNode);
    QMenu* CreateMenuRanges(QDir CurDir, QToolButton* parent);
    void ChooseRanges();
    void UpdateRangesMenu();
    // Batch jobs and the windows that browse situation files.
    void PushExplorer();
    void PushJobs();
    // The preflop window, given the account and told whether the board holds a flop.
    void PushHUPreflop();
    // Takes the flop tree the preflop window left in its localBuffer, on this window's flop.
    void GetTreeFromPreflop();
    // Solves the job files one after the other with the jobs' own calculation settings.
    void CalculateJobs(QStringList JobsPath, CalculateSetting ncalcSetting);
    // Reshaping the tree by hand, and locking, copying and pasting an action's strategy; each
    // command works on the current node.
    GameNode* GenTreeFromDialog(QString title, float minBet, float maxBet, float startBet, GameNode* nGameNode);
    void ChangeBetValue(double value);
    void AddNode(GameNode* cNode, GameNode* nNode, int position);
    void PushAddNode();
    void PushAddCheck();
    void PushAddCall();
    void PushAddFold();
    void PushEditNode();
    void PushDeleteNode();
    void PushRecreateNode();
    void PushLockStrategy();
    void PushCopyStrategy();
    void PushCopyAbsStrategy();
    void PushPasteStrategy();
    // Solved situation files of a folder that hold the tree on show become its path flops.
    void PushMergeTries();
    // Files the results of a restore file named by a saved tree into the tree; a file that
    // cannot be read is passed over.
    void ReadRestoreFlopFile(QString FilePath);
    // Flop sets: the board generator on the applied flop tree, and one job file per flop of
    // its list.
    void PushGenerateBoards();
    void SaveBoards(QString FolderPath, QString PatternNames);
    // Runouts: the strategy aggregation over the cards of the current node's street or over
    // the stored flops, and the "Flop runouts" entry of the "Apply Situation" menu.
    void PushRunouts();
    void UpdateRunouts();
    void UpdateFlopRunnaouts();
    // EV aggregation over the stored flops, and the menu entries that work on them.
    void PushEvAggregation();
    void UpdatePathFlops();
    // A turn or river card, or a flop, chosen in the strategy aggregation window.
    void ChooseCard(int street, int card);
    void ChooseFlopCards(qint64 cMask);
    // A receiver that has nothing to do; nothing is connected to it.
    void UpdateMainAction();
    // The cloud: login and logout, the situations list and its downloads, the send of a flop
    // to be solved in the cloud, registration and links.
    void LoginSuccess(QString login, QString access_token);
    void PushLogin();
    void PushLogout();
    void PushSituations();
    void DownloadSituation(int situation_id);
    void DownloadSituation(int situation_id, int node_id, int card);
    void PushNodeDownload();
    void ApplyDownloadSituation();
    // A preflop situation of the preflop situations window, downloaded on the worker and
    // handed to the preflop window.
    void DownloadPreflopSituation(int situation_id);
    void SendSituation(GameNode* cNode);
    void PushRegister();
    // Opens or copies a link text ("Open <address>", "Copy <text>"). Reached by name only: no
    // control of this window carries such texts.
    void PushUrl(QString UrlHand);
    // The share of a solved flop, the update check, and the "Update config" dialog.
    QString CreateJson(GameNode* nGameNode);
    void PushShare();
    void ShareFinished();
    void UpdateCheckFiniched();
    // True when the list is signed by the release key and names a file that differs here.
    bool CheckUpdateXml(const QByteArray& UpdateList, const QByteArray& Signature);
    void PushUpdate();
    void ChooseUpdate(int type);
    // The calculation server's older exchange, on the worker thread while a progress dialog
    // is open. Nothing in the program calls it: it is reached by name.
    void RunCalculate(GameNode* cNode);

public:
    TableScrool* scrollArea = nullptr;
    QMenu* fileMenu = nullptr;
    QMenu* cloudMenu = nullptr;
    QMenu* standaloneMenu = nullptr;
    QMenu* preflopMenu = nullptr;   // created, never placed in the menu bar
    QAction* mergeAction = nullptr;   // "Merge situations..." of the File menu
    QAction* shareAction = nullptr;   // "Share..." of the File menu

    // Board, stacks, bets, start pot, out-of-position player, plans, pay configuration, range
    // stubs and the bookkeeping of the binary formats: what the model's operations read.
    SituationContext situation;
    int playerFolds[kPlayerCount] = {};   // 1 for a player who folded before the situation
    float effStack = 0.0f;
    float icmSeatEquity[2] = {};   // at the seats of Player 1 and Player 2

    int cardStates[kBoardCardCount] = {};
    int boardCardCount = 0;   // board cards of the viewed street
    int situationApplied = 0;
    int selectedHand = -1;   // grid cell, -1 none
    BoardMask viewBoardMask = 0;
    GameNode* streetRoots[kStreetCount] = {};
    GameNode* treeRoot = nullptr;
    int treeVersion = 0;
    GameNode* currentNode = nullptr;
    NodeInfo* currentStrategy = nullptr;
    QTreeWidgetItem* currentItem = nullptr;
    std::vector<int> categoryHands[kHandCategoryCount];
    std::vector<int> gridCellHands[kGridCellCount];
    int gridCellLiveCounts[kGridCellCount] = {};   // combos of each cell not blocked by the board
    int comboMadeClass[kComboCount] = {};   // made class of each combo on the node's board, -1 blocked
    int comboDrawClass[kComboCount] = {};   // draw class, -1 blocked
    // The card of the board slot whose chooser is open, as it was when the chooser opened:
    // whoever opens a chooser sets it, and a chooser that filled an empty slot opens the
    // street of that card when it closes (ChooseCardDestroyed).
    int chooserStartCard = kNoCard;
    bool labelTreeItems = true;   // workers clear it while they rebuild the tree

    QColor actionColours[kActionColourCount];
    int showMode = 0;
    int weightMode = 0;
    int rounding[kStreetCount] = {};
    CalculateSetting calculateSetting;
    // Where the river calculation server listens: settings "Servers->RiverHost" and
    // "Servers->RiverPort", read with the calculation settings.
    QString riverServerHost;
    quint16 riverServerPort = 0;
    QString lastOpenDir;
    QString lastSaveDir;
    QString lastMergeDir;

    QString workerMessage;
    QString login;
    QString accessToken;
    QIcon actionIcons[kActionIconCount];
    QString lockImageHtml;   // inline image that marks locked items
    QProcess engineProcess;   // the local engine, kept running while the program runs
    int engineStatus = 0;
    bool restoreRequested = false;   // the running calculation came from "Calculate Restore"
    // Raised by "Stop" on the GUI thread, polled by the worker.
    std::atomic<bool> stopCalculation{false};
    std::atomic<bool> stopAggregation{false};
    // "Stop" was pressed during the running calculation; the dialog's end raises
    // stopCalculation in any case, this only when the user asked.
    bool stopPressed = false;
    QProgressDialog* progressDialog = nullptr;      // of the running calculation, job or download
    QProgressDialog* aggregationDialog = nullptr;   // of the running runout or EV aggregation
    ExplorerWindow* explorerWindow = nullptr;
    JobsWindow* jobsWindow = nullptr;
    // The bet-amount dialog's title: the base, then the amount and, when the street started
    // with chips in, the total in parentheses.
    float betDialogStreetBet = 0.0f;
    QString betDialogTitle;
    std::unique_ptr<BoardGeneratorWindow> boardGeneratorWindow;   // has no parent
    StrategyAggregationWindow* strategyAggregationWindow = nullptr;
    // Set by the runout worker: its walk went through every board without a stop.
    bool runoutsCompleted = false;
    // Stored flop -> its players' EVs, as the last EV aggregation left them.
    FlopEvMap EvAggregationMap;
    QPointer<EvAggregationWindow> evAggregationWindow;   // the last one opened, while it is open
    SituationsWindow* situationsWindow = nullptr;
    PreflopWindow* preflopWindow = nullptr;
    QByteArray downloadBuffer;   // the last download, until it is applied
    // Read from the settings at the start: workers cannot read the settings store.
    CloudEndpoint accountServer;
    CloudEndpoint situationsServer;
    CloudEndpoint calculationServer;
    CloudEndpoint legacyCalculationServer;
    // The update check and the share upload; created with the window.
    QNetworkAccessManager* networkManager = nullptr;
    QPointer<QNetworkReply> updateReply;   // of the update check, until it has finished
    QPointer<QLineEdit> updateUrlEdit;     // of the open "Update config" dialog
    // Starts the updater detached (program, arguments, working folder); false when it could not
    // be started. Tests replace it.
    std::function<bool(const QString&, const QStringList&, const QString&)> startDetached =
        [](const QString& program, const QStringList& arguments, const QString& folder) {
            return QProcess::startDetached(program, arguments, folder);
        };

private:
    // The controls that work one street.
    struct StreetControls {
        QTreeWidget* tree = nullptr;
        QToolButton* calculateButton = nullptr;
        QPushButton* roundButton = nullptr;
        QPushButton* addJobButton = nullptr;
        QPushButton* runoutsButton = nullptr;   // turn and river only
        QToolButton* rangeButtons[kPlayerCount] = {};
        QLabel* rangeLabels[kPlayerCount] = {};
    };

    // Construction.
    void createMenus();
    void createCategoryControls();
    void createNodeFigures();
    void createDisplayBoxes();
    void createSituationForm();
    void createSizingRows();
    void createSituationButtons();
    void createPayAndOopRows();
    void createTables();
    void loadActionImages();
    void createStreetControls(int street);
    void createJobWindows();
    void createBoardWindows();
    // Rounding per street from the settings; the street's Nash distances are unknown again.
    void readRounding();

    // The lock image for a hand whose strategy at the current node is locked, else empty.
    QString lockMark(int hand) const;
    // Ticks or unticks every category, then shows what remains.
    void tickCategories(bool ticked);
    // Which board card a click on a board slot changes, and how.
    void clickBoardSlot(int slot, Qt::MouseButton button);
    // The board chooser on the whole board; an accepted board replaces it.
    void chooseWholeBoard();

    // The weight or show mode chosen in its box.
    void chooseDisplayMode(int& mode, int index);
    // Street views.
    // Closes a street: its view, its controls, its stub chain and its Nash distances.
    void closeStreet(int street);
    // Frees the street's stubs; its first node belongs to the tree of the street before (or
    // is the applied tree's root) and stays.
    void freeStubChain(int street);
    void closeStreetsFrom(int street);
    void clearStreetView(int street);
    void enableStreet(int street, bool enabled);
    void showStreetTree(int street, GameNode* first);
    GameNode* firstNodeOfView(int street) const;
    // The share of player's hands that reaches node, from the ranges that entered street:
    // the first node of street's view hangs below the street's Player3 range stub meanwhile.
    void parentStrategyOnStreet(int street, GameNode* node, int player, float* range);
    // Adds an entry for a command of this window; false, with nothing added, while the
    // window has no such command.
    bool addCommand(QMenu* menu, const QString& text, const QIcon& icon, const char* slot);
    // Runs a command of this window by its signature; false while the window has none.
    bool runCommand(const char* slot);
    // Empties the figures of the current node.
    void clearNodeFigures();
    void showNashEVs(const NodeInfo& result);
    void correctShowMode(const NodeInfo& result);
    void collectGridCellHands(const NodeInfo& result);
    // The form that describes the situation is locked while a situation is applied, and the
    // street commands that work on it show meanwhile.
    void lockSituationForm(bool locked);
    void showStreetCommands(bool shown);
    // Enables the File menu's commands on the situation where they can work.
    void offerFileCommands();
    // The spot on show is a heads-up flop of Player1 and Player2, solved, paid in chips.
    bool shareAvailable() const;
    void giveSaveTreeMenu();
    // The editors of the pay button: ICM stacks and prizes, or rake.
    void editIcmStacks();
    void editRake();
    void readPayAmounts();
    float unroundedNashDistance(int street) const;
    // The "Stacks of Players" tooltip: a row per player, named `rowPrefix` + number, with
    // stack, bet and a fold mark.
    void showPlayerStacks(const QString& rowPrefix);
    // The pot display: the start pot with every player's bet.
    void showPotWithBets();
    void closeEngine();
    // Sends the update check of the start, when the settings ask for one.
    void startUpdateCheck();
    // The list has come; its signature is fetched beside it before anything is decided.
    void fetchUpdateSignature(const QUrl& listUrl, const QByteArray& listText);
    // Writes "Update.bat", starts the updater and quits; says why when it cannot.
    void handOverToUpdater();
    // Puts `menu` on `button`, disposing of the one it had.
    void replaceMenu(QToolButton* button, QMenu* menu);
    void giveSizingMenus();
    // The player whose sizing button `control` is; 0 for any other control.
    int sizingButtonOf(QObject* control) const;

    // The range stub a range button edits, or null.
    GameNode* rangeStubOf(const QToolButton* button) const;
    // Gives the enabled range buttons of a street a fresh menu of the range files.
    void giveRangeMenus(int street);

    // Tree editing.
    // The current node when a player is to act there: only decisions get new actions.
    GameNode* currentDecision() const;
    // The bet-amount dialog at decision n, opening on startBet; the new action or null.
    GameNode* askBetAction(GameNode* n, float startBet);
    // Links a new action of n, first dropping what leads nowhere in it.
    void addAction(GameNode* n, GameNode* action, int position);
    // After an edit that may have freed the current node: the view's selection, if any,
    // becomes current; the displays follow.
    void chooseSelectedNode(int street);
    void refreshNodeDisplays();
    // The actions of a decision changed: their results no longer hold.
    void forgetActionResults(GameNode* decision);
    // Sets how often node's action is played per hand, the siblings taking the rest, and
    // stores the result locked.
    void playWeights(GameNode* node, const float* weights);
    // Puts the current node's strategy on the clipboard as range text; timesReach scales each
    // hand by the share of it that reaches the node.
    void copyStrategy(bool timesReach);

    // Pay mode 1 (ICM) shows the effective stack and pot of the ICM configuration; the other
    // modes show the spin boxes that edit them.
    void showPayAmounts(bool icmAmounts);

    // The first node of the view of the street chosen by the street buttons, which stay
    // disabled from now on; the board then counts that street's cards.
    GameNode* checkedStreetRoot();
    // The tree buffer of that street for the commands that compare trees across flops; false,
    // with the reason shown, when there is none or the ranges depend on suits.
    bool suitFreeStreetTree(QByteArray& tree);
    // Applying a situation that was read and checked whole.
    void applySituation(ReadSituation& read, bool setCards);
    // The same once the board holds the cards the tree's street needs (with setCards false);
    // false, with the reason shown, otherwise.
    bool takeReadTree(ReadSituation& read, bool setCards);
    void takePayAmounts(const ReadSituation& read);
    // The equities of the two players' seats, the start pot counting as one more stack.
    void takeIcmSeatEquities();
    // Under ICM the two players' stacks come from their seats.
    void takeIcmStacks();
    // The ICM displays: the smaller stack of the two seats and the pot, to every digit.
    void showIcmAmounts();
    // "Apply Situation" becomes "Save Tree", with the menu of a saved street.
    void giveSaveTreeButton(int street);
    // The Calculate button of street gets "Calculate Restore" and "Download" when first, the
    // street's first node, has restore data or a download.
    void giveCalculateMenu(int street, GameNode* first);
    // Calculations.
    // Painting and clicks leave the tree alone while a worker may be changing it.
    bool workerRunning() const;
    QProgressDialog* createProgressDialog(const QString& title);
    // The street whose Calculate button or "Calculate Restore" entry sent the command.
    int streetOfCalculateSender(bool& restore) const;
    void runLocalEngine(GameNode* cNode);
    // Runs the worker under its progress dialog until it has finished.
    void runWorker(CalculateThread* worker, QProgressDialog* dialog);
    // Batch jobs.
    enum class JobOutcome { Saved, Failed, Stopped };
    JobOutcome runJob(const QString& path, int number, int count, const QString& resultPath);
    // Opens a situation file without a message; false, with the window as it was, when refused.
    bool openSituationFile(const QString& FilePath);
    // The held situation file moved from `from` to `to`: a title that names it follows.
    void followSituationFile(const QString& from, const QString& to);
    // The dialog of a runout or EV aggregation: "Stop" and nothing else.
    QProgressDialog* createAggregationDialog(const QString& title);
    // The strategy aggregation window and what leads to it.
    void createRunoutsWindow();
    // Refreshes the figures of the streets from `street` on without touching a widget.
    void refreshWithoutLabels(int street);
    // The cloud.
    void createCloudWindows();
    // Logs in without asking when a login and its credential are kept, else asks.
    void autoLogin();
    void fillCloudMenu(bool loggedIn);
    // The preflop window sends and lists for the account of this window.
    void shareAccountWithPreflopWindow();
    // A download on the worker under its progress dialog; true when it arrived whole, in
    // downloadBuffer. A failure has been shown.
    bool runDownload(CalculateThread::Mode mode, int situation_id, int node_id, int card);
    // The worker's side: one download request; its payload goes to downloadBuffer.
    void downloadRequest(qint32 opcode, const QByteArray& data);

    // Parts of ReadConfig.
    void readBoard();
    void readPlayers();
    void readPot();
    void readBetSizings();
    void readPayConfig();

    // The ranges the players bring into the applied tree's street.
    void startingRanges(PlayerRanges& ranges) const;

    PokerClientGuard clientGuard_;

    QPushButton* checkAllButton = nullptr;
    QPushButton* emptyAllButton = nullptr;
    QCheckBox* categoryChecks[kHandCategoryCount] = {};
    QLabel* categoryLabels[kHandCategoryCount] = {};
    QLabel* potValueLabel = nullptr;
    QLabel* stackValueLabels[kPlayerCount] = {};
    QLabel* nashEvValueLabels[kPlayerCount] = {};
    QComboBox* weightModeBox = nullptr;
    QComboBox* showModeBox = nullptr;
    QToolButton* stacksButton = nullptr;
    QLabel* effStackLabel = nullptr;
    QDoubleSpinBox* effStackSpin = nullptr;
    QLineEdit* effStackEdit = nullptr;
    QDoubleSpinBox* potSpin = nullptr;
    QLineEdit* potEdit = nullptr;
    QButtonGroup* streetGroup = nullptr;   // ids 0, 1, 2: flop, turn, river
    QToolButton* sizingButtons[kPlayerCount] = {};
    QPushButton* clearSituationButton = nullptr;
    QToolButton* applySituationButton = nullptr;
    QComboBox* payModeBox = nullptr;
    QPushButton* payButton = nullptr;
    QComboBox* oopPlayerBox = nullptr;
    QTableWidget* cardsTable = nullptr;
    QTableWidget* alternativesTable = nullptr;
    StreetControls streetControls[kStreetCount];
};
