#pragma once

#include "calc/EvAggregation.h"
#include "model/boards/FlopSubset.h"
#include "widgets/cards/HandGrid.h"

#include <QDialog>
#include <QDir>

#include <map>
#include <vector>

class QLabel;
class QMenu;
class QMouseEvent;
class QPaintEvent;
class QPainter;
class QPoint;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class QToolButton;

// "Ev Aggregation": the EV of each player on every solved flop, and the EV of every hand of
// one player averaged over the flops the user selects, each flop counted with its weight.
// Every suit variant of a stored flop is a row of its own. The window keeps its own copy of
// the flops' records, so whatever happens to the main window's situation meanwhile, it reads
// only what it holds. It shows itself, application-modal, and goes when it is closed.
class EvAggregationWindow : public QDialog {
    Q_OBJECT

public:
    EvAggregationWindow(const PlayerRanges& startRanges, const FlopEvMap& records, QWidget* parent);

    // The stored flop a listed flop is a suit variant of, and the index of the suit
    // permutation that maps the stored flop onto it.
    struct FlopVariant {
        BoardMask storedFlop = 0;
        int permutation = 0;
    };

    QTableWidget* handsTable = nullptr;   // "Hand", "EV"
    QTableWidget* flopsTable = nullptr;   // "Flop", "EV 1", "EV 2", "EV 3", "Weight"
    QRadioButton* playerButtons[kPlayerCount] = {};
    QLabel* playerEvLabels[kPlayerCount] = {};
    QLabel* countLabel = nullptr;
    QSpinBox* randomCount = nullptr;
    QPushButton* randomButton = nullptr;
    QPushButton* allButton = nullptr;
    QToolButton* weightButton = nullptr;

    PlayerRanges ranges;
    // The aggregation of the selected flops, by player and hand.
    float handEv[kPlayerCount][kComboCount] = {};
    float handWeight[kPlayerCount][kComboCount] = {};
    GridCellHands gridCells;   // the current player's hands with weight and range, by cell
    FlopEvMap flopEvs;
    std::map<BoardMask, FlopVariant> flopVariants;
    FlopWeightList flopWeights;
    int selectedCell = -1;
    int currentPlayer = 0;
    bool selectionLive = true;   // off while a command changes the selection row by row

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

public slots:
    void UpdateFlops();
    void UpdateCards();
    void UpdateWeights();
    void ChooseHandsTable();
    void ChooseFlopsTable();
    void ChoosePlayer();
    void ChooseWeight();
    void TableContexMenu(const QPoint& point);
    void PushChooseRandom();
    void PushChooseAll();
    void PushWeight();
    void PushExportCsvFlopsTable();
    void PushExportCsvHandsTable();
    void DrawHadsRange(QPainter& painter, int sx, int sy, int sizeX, int sizeY);
    int GetHandFromCoord(int posX, int posY, int sizeX, int sizeY, int mouseX, int mouseY);
    QMenu* CreateMenuFlops(QDir CurDir, QToolButton* parent);

private:
    void createTables();
    void createPlayerRows();
    void createSelectionControls();
    void fillFlopRow(int row, BoardMask stored, BoardMask variant);
    // The cells' hands of the current player, in cell order, and the hands to list.
    void collectGridCells();
    std::vector<int> listedHands() const;
    void showPlayerAverages();
    // Selects whole rows without touching the others.
    void selectRows(const std::vector<int>& rows);
    // Runs a selection command with the aggregation held back until it is done.
    template <typename Command> void changeSelection(Command command);
    // The aggregated EV of a cell's hands for the current player, weighted by their weight.
    float cellValue(int cell) const;
};
