#pragma once

#include "model/cards/Cards.h"

#include <QDialog>
#include <QString>

#include <array>
#include <map>

class QCheckBox;
class QPushButton;
class QTableWidget;

// The modal dialog in which the user picks the main window's board: up to five cards from
// a grid of the deck. In flop mode (a situation is applied) it also lists every concrete
// flop of the stored results ("Merge Flops"), optionally narrowed to the cards chosen, and
// accepts only a board of at least three cards.
//
// The opener runs it with exec() and, when that returns Accepted, takes boardCards().
class ChooseBoardWindow : public QDialog {
    Q_OBJECT

public:
    static constexpr int kSlotCount = 5;
    enum Mode { BoardMode = 0, FlopMode = 1 };

    // `board`: the current five cards (-1 for an empty place). `flag`: BoardMode or FlopMode.
    // `pathFlops`: the stored flop results by flop mask; only the keys are read, and only
    // in flop mode (it may be null).
    ChooseBoardWindow(const int board[kSlotCount], int flag,
                      const std::map<BoardMask, QString>* pathFlops, QWidget* parent = nullptr);

    // The chosen cards, in the order chosen, then -1 for every empty place.
    const std::array<int, kSlotCount>& boardCards() const { return boardCards_; }

    // Fills the flop list with every suit variant of the stored flops, by ascending mask.
    void UpdateFlops(const std::map<BoardMask, QString>& pathFlops);

public slots:
    void PushClearBoard();
    // Closes the gaps between chosen cards and enables "Ok" for what the mode accepts.
    void UpdateCards();
    // With the filter on, shows only the flops that hold the chosen flop cards or are held
    // by them.
    void FilterFlops();
    // Takes the selected flop as the board.
    void ChooseFlopsTable();
    void CheckFilter();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void createFlopList();
    // The slot that holds `card`, or -1.
    int slotOf(int card) const;
    void takeGridCard(int card);
    // After any change of the board: tidy it, narrow the list, repaint.
    void boardChanged();

    std::array<int, kSlotCount> boardCards_;
    int nextSlot_ = 0;   // the first empty place, -1 when all five hold a card
    int flag_ = BoardMode;
    QPushButton* clearButton_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QCheckBox* filterCheck_ = nullptr;     // flop mode only
    QTableWidget* flopsTable_ = nullptr;   // flop mode only
};
