#pragma once

#include "calc/EngineProcess.h"
#include "model/boards/FlopSubset.h"
#include "model/cards/Cards.h"
#include "model/preflop/PreflopTreeContext.h"
#include "model/settings/BetSizing.h"
#include "model/tree/GameNode.h"
#include "platform/Platform.h"
#include "widgets/cards/HandGrid.h"

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QMainWindow>
#include <QModelIndex>
#include <QString>

#include <atomic>
#include <map>
#include <vector>

class BoardWeightWindow;
class PreflopSettingsWindow;
class PreflopSituationsWindow;
struct PreflopSituationContents;
struct PreflopSituationContext;
struct PreflopTree;
struct ActionRecord;
class QComboBox;
class QDoubleSpinBox;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QMenu;
class QMouseEvent;
class QPaintEvent;
class QPoint;
class QProgressDialog;
class QPushButton;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

constexpr int kPreflopColourCount = kPaletteSize;

// The record of a preflop node: its entry under board mask 0, or null.
NodeInfo* PreflopRecord(GameNode* node);

// The actions of the decision that led into `node` (its parent's children, in order) that
// have a record, with their records; none for a node without a parent.
std::vector<ActionRecord> PreflopActionRecords(const GameNode* node);

// Whether an action is a fold: the end of the hand, or a fold that leaves two players in.
bool IsFoldAction(const GameNode* action);

// The palette entry of each action of a decision, in order: a fold, a passive action (no
// chips, or no more than the highest commitment of any player before it) or the next bet.
std::vector<int> PreflopActionColourEntries(const GameNode* decision);
// The folder the calculation saves solved flops in unless the user chose another.
constexpr char kDefaultPreflopFlopFolder[] = "PreflopFlops/";

// The preflop module's window: one three-player preflop situation (forced bets, stacks,
// postflop plans, ranges, a weighted flop list), the tree built from it and the views of
// its selected node. The main window creates it once, as its child, and shows it on demand;
// it hides rather than closes, so tree and settings live as long as the program.
// Its member functions are split over the PreflopWindow*.cpp files by topic.
class PreflopWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit PreflopWindow(QWidget* parent);
    ~PreflopWindow() override;

signals:
    void SendTree();

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;

public slots:
    // Window state.
    void PushRange();
    void PushEditStrategy();
    void RefreshTreeHorizontalSize(const QModelIndex& index);
    void ChooseWeightMode(int index);
    void ChooseShowMode(int index);
    void ReadShowConfig();
    void WriteShowConfig();
    // Set-up: the folder menus of the plan, range and flop buttons and what their entries do.
    QMenu* CreateMenuBetSizing(QDir CurDir, QToolButton* parent);
    QMenu* CreateMenuFlops(QDir CurDir, QToolButton* parent);
    QMenu* CreateMenuRanges(QDir CurDir, QToolButton* parent);
    void UpdateRangesMenu();
    void ChooseBetSizing();
    void ChooseFlops();
    void ChooseRanges();
    void ChooseOOPPlayer(int index);
    void ChangeRakeState(int state);
    void ChangeRakeValue(double value);
    void ChangeCapValue(double value);
    void PushBetSizing();
    void PushApplySituation();
    void PushClearSituation();
    void PushFlops();
    // A flop branch's postflop plans, edited after Apply from the action tree's menu.
    void PushPlayer1BetSizing();
    void PushPlayer2BetSizing();
    void PushPlayer3BetSizing();
    void PushThreePlayersBetSizing();
    // Calculation settings.
    void PushSettings();
    // Calculation on the preflop engine: the command on the GUI thread, the run on its worker.
    void PushLocalCalculate();
    void LocalRunCalculate(GameNode* cNode);
    void StopCalculate();
    void PushHide();
    // Situation files.
    void PushOpen();
    void PushSave();
    // False, with the reason shown, when the file could not be read; the window is then as it was.
    bool OpenResultFile(const QString& FilePath);
    // False, with the reason shown, when the file could not be written; an old file stays.
    bool SaveResultFile(const QString& FilePath);
    // Merging solved flops: attaches to every line that reaches the flop the files of its flop tree.
    void PushMergeFlops();
    // Walks the lines below nGameNode, whose folder lies in cpath.
    void CollectPreflopOutput(GameNode* nGameNode, const QString& cpath, int& countFlops, int& countBranches);
    // A line's flop tree: saved to and replaced from a flop-tree file, or handed to the main
    // window through localBuffer ("Go to tree").
    void PushOpenFlopTree();
    void PushSaveFlopTree();
    void PushSendTree();
    // False, with the reason shown, when nothing was written; FilePath "localBuffer" fills localBuffer.
    bool SaveFlopTreeFile(const QString& FilePath);
    void OpenFlopTreeFile(const QString& FilePath);
    // The tree and its view.
    QTreeWidgetItem* GenTree(GameNode* nGameNode);
    void ExpandTree(QTreeWidgetItem* cItem);
    void DeleteNode(GameNode* cNode);
    void DeleteMenu(QMenu* cMenu);
    void ChooseTreeStrategy(QTreeWidgetItem* item, int column);
    void StrategyContextMenu(const QPoint& point);
    void EditStrategy(GameNode* cNode);
    // Editing the tree and its strategies from the action tree's menu; each acts on currentNode.
    void PushLockStrategy();
    void PushCopyStrategy();
    void PushCopyAbsStrategy();
    void PushPasteStrategy();
    void PushAddNode();
    void PushAddCheck();
    void PushAddCall();
    void PushAddFold();
    void PushEditNode();
    void PushDeleteNode();
    void CreateTempStrategies(GameNode* cNode);
    void ApplyTempStrategies(GameNode* cNode);
    GameNode* GenTreeFromDialog(QString title, float minBet, float maxBet, float startBet, GameNode* nGameNode);
    void AddNode(GameNode* cNode, GameNode* nNode, int position);
    // The figures of the selected node.
    void UpdateTree(GameNode* nGameNode, const float p[][kComboCount]);
    void UpdateStrategy();
    // The cards and alternatives tables of the selected node.
    void UpdateCards();
    void ChooseCardsTable();
    void UpdateAlternativeAction(int hand);
    void ChooseAlternativeTable();
    void CardsContextMenu(QPoint point);
    void PushExportCsvCardsTable();
    // The cloud: sending the situation to be solved, the list of sent ones, and taking a
    // downloaded one (its bytes as received) into the window.
    void PushSendSituation();
    void SendSituation(QString Moniker, GameNode* cNode);
    void PushPreflopSituations();
    void ApplyDownloadSituation(QByteArray buffSituation);

public:
    // The hand grid, its lock borders and legend, and what the mouse does on them.
    void DrawHadsRange(QPainter& painter, int sx, int sy, int sizeX, int sizeY);
    void DrawLocksRange(QPainter& painter, int sx, int sy, int sizeX, int sizeY);
    void DrawTips(QPainter& painter, int posX, int posY);
    void CheckTips(QMouseEvent* event, int posX, int posY);
    int GetHandFromCoord(int posX, int posY, int sizeX, int sizeY, int mouseX, int mouseY);

    QMenu* fileMenu = nullptr;
    QMenu* cloudMenu = nullptr;
    QMenu* standaloneMenu = nullptr;
    PreflopSituationsWindow* situationsWindow = nullptr;
    BoardWeightWindow* boardWeightWindow = nullptr;        // while PushFlops runs
    PreflopSettingsWindow* settingsWindow = nullptr;       // while PushSettings runs
    QLabel* potLabel = nullptr;
    QLabel* potValueLabel = nullptr;
    QLabel* stacksLabel = nullptr;
    QLabel* stackNameLabels[kPlayerCount] = {};
    QLabel* stackValueLabels[kPlayerCount] = {};
    QLabel* nashLabel = nullptr;
    QLabel* nashNameLabels[kPlayerCount] = {};
    QLabel* nashValueLabels[kPlayerCount] = {};
    QLabel* stackHeaderLabel = nullptr;
    QLabel* betSizingHeaderLabel = nullptr;
    QLabel* rangeHeaderLabel = nullptr;
    QDoubleSpinBox* stackSpins[kPlayerCount] = {};
    QComboBox* weightModeCombo = nullptr;
    QComboBox* showModeCombo = nullptr;
    QLabel* anteLabel = nullptr;
    QDoubleSpinBox* anteSpin = nullptr;
    QLabel* smallBlindLabel = nullptr;
    QDoubleSpinBox* smallBlindSpin = nullptr;
    QLabel* bigBlindLabel = nullptr;
    QDoubleSpinBox* bigBlindSpin = nullptr;
    QLabel* playerLabels[kPlayerCount] = {};
    QToolButton* betSizingButtons[kPlayerCount] = {};
    QToolButton* rangeButtons[kPlayerCount] = {};
    QPushButton* applyButton = nullptr;
    QToolButton* flopsButton = nullptr;
    QToolButton* sendButton = nullptr;
    QTreeWidget* actionTree = nullptr;
    QTableWidget* cardsTable = nullptr;
    QTableWidget* alternativesTable = nullptr;
    QProgressDialog* progressDialog = nullptr;

    BetSizing betSizings[kPlayerCount];
    int selectedCell = -1;   // grid cell, -1 none
    GridCellHands gridCells;                 // per cell, the shown node's hands with reach
    int cellComboCounts[kGridCellCount] = {};   // per cell, the combos of its hand class
    float effStack = 0.0f;
    float startPot = 0.0f;
    float ante = 0.0f;
    float smallBlind = 0.0f;
    float bigBlind = 0.0f;
    int oopPlayer = 0;
    QColor actionColors[kPreflopColourCount];
    GameNode* root = nullptr;   // owns the whole tree; null while no situation is applied
    GameNode* rangeNodes[kPlayerCount] = {};
    GameNode* currentNode = nullptr;
    NodeInfo* currentNodeInfo = nullptr;
    QString lastOpenDir;
    QString lastSaveDir;
    QString lastMergeDir;
    FlopWeightList flopList;
    QTreeWidgetItem* currentItem = nullptr;
    int showMode = 0;
    int weightMode = 0;
    bool mainBoardHasFlop = false;
    float playerStacks[kPlayerCount] = {};
    float playerBets[kPlayerCount] = {};   // always 0 here: the module starts before any bet
    int accuracy = 0;
    int mtype = 0;
    int numCPU = 1;
    int saveFlops = 0;
    QString flopFolder;
    QString login;
    QString accessToken;
    // The calculation of the moment: raised by "Stop" and once the run has ended, its outcome
    // for the user, and how the engine beside the program is started.
    std::atomic<bool> stopFlag{true};
    QString messageText;
    EngineProgram morvask{Platform::HelperProgramPath(QStringLiteral("Morvask"))};
    bool isRake = false;
    float rake = 0.0f;
    float cap = 0.0f;
    QByteArray localBuffer;   // a flop tree on its way to the main window, zlib-compressed

private:
    // What PushLocalCalculate hands its worker, and the worker hands back.
    QByteArray calculationRequest;
    QByteArray calculationStrategies;
    QString calculationFolder;   // where the engine runs and saves its flops; empty: anywhere

    void createMenus();
    // Whether the node's parent is the Player2 range node, whose children are no decision.
    bool followsRangeChain(const GameNode* node) const;
    // Tree editing. The range chain above the preflop actions carries the starting ranges
    // and is never reshaped; an action is a child of a decision of the preflop tree.
    void addEditingEntries(QMenu* menu, GameNode* node);
    bool inRangeChain(const GameNode* node) const;
    bool isTreeAction(const GameNode* node) const;
    bool hasAlternatives(const GameNode* node) const;
    bool mayAddBet(const GameNode* node) const;
    GameNode* currentDecision() const;
    GameNode* askBetAction(GameNode* decision, float startBet);
    void addAction(GameNode* decision, GameNode* action, int position);
    void forgetActionResults(GameNode* decision);
    void copyStrategy(bool timesReach);
    void updateWholeTree();
    void refreshNodeViews();
    void chooseSelectedNode();
    // The legend's palette entries: fixed rows, or in "Strategy Show" one per action.
    std::vector<int> legendEntries() const;
    void createNodeFigures();
    void createSetupBlock();
    void createTables();
    void createActionTree();
    // Settings read at construction.
    void readBetSizings();
    void readCalculationSettings();

    // What the tree generators read: the window's situation as it stands.
    PreflopTreeContext treeContext() const;
    // What the tree buffers and situation files read: the above with postflop order, rake and flops.
    PreflopSituationContext situationContext() const;
    // Takes over a situation that was read whole: its figures, then its tree.
    void adoptSituation(PreflopSituationContext& context, PreflopSituationContents&& contents);
    // Shows a freshly built or read tree with the set-up block locked.
    void showAppliedTree(const PreflopTree& tree);
    void createSendMenu();
    // The context menu's entries for a line that closes the preflop.
    void addFlopTreeFileEntries(QMenu& menu);
    void addGoToTreeEntry(QMenu& menu);
    // Whether currentNode holds a flop tree; otherwise the user is told.
    bool hasFlopTreeOrSays();
    void createCloudRequests();
    // Gives `closing` the map of the solved flop files in `folder` that hold its flop tree.
    void attachFlopFiles(GameNode* closing, const QString& folder, int& countFlops, int& countBranches);
    // The flop list back at every canonical flop, as at the start and after Clear.
    void resetFlopList();
    void showFlopCount();
    // The set-up block is open while no situation is applied; the rest the other way round.
    void lockSetup(bool applied);
    // Puts `menu` on `button`, disposing of the one it had.
    void replaceMenu(QToolButton* button, QMenu* menu);
    void giveBetSizingMenus();
    // The position of `control` among `buttons`; 0 for any other control.
    static int positionOf(QToolButton* const (&buttons)[kPlayerCount], const QObject* control);
    // The range node a range button edits, or null.
    GameNode* rangeNodeOf(const QObject* button) const;
    // Shows each player's range share on his range button.
    void showRangeShares();
    // Edits plan `player` (or, with kAllPlayers, one plan for all) of the current flop branch.
    void editBranchPlan(int player);
};
