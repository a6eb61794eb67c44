#pragma once

#include <QWidget>

class QPushButton;

// The popup that picks one card for a board slot. It edits the caller's board in place and
// closes (deleting itself) once a card is picked or the slot emptied; the caller learns of
// it through `destroyed`.
class ChooseCardWindow : public QWidget {
    Q_OBJECT

public:
    // (x, y) is the global point below the slot; the popup is centred on it horizontally.
    // `board` holds five cards (-1 empty) and must outlive the popup.
    ChooseCardWindow(int x, int y, int* board, int index, bool emptyEnabled, QWidget* parent);

    // The card under a point of the popup, or -1 between and outside the cards.
    static int CardAt(const QPoint& point);

public slots:
    void PushEmptyButton();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool onBoard(int card) const;

    int* board_;
    int index_;
    QPushButton* emptyButton_;
};
