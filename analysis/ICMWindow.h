#pragma once

#include "model/settings/ICMConfig.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The modal dialog "Stacks for ICM (Feature is in beta test)": the chips of up to ten seats
// from the first to act down to the big blind, up to ten prizes, the pot and the two seats of
// Player1 and Player2, typed in or filled from a hand history on the clipboard.
// It edits its own copy of a configuration; a caller runs exec(), copies `config` back when
// that returned Accepted, then deleteLater()s the dialog either way. Mode and rake are
// carried along unchanged.
class ICMWindow : public QDialog {
    Q_OBJECT

public:
    static constexpr int kRowCount = 10;

    // With editable false every input is locked; "Ok" still returns the configuration.
    ICMWindow(ICMConfig initial, bool editable, QWidget* parent);

    // The working configuration, rebuilt from the form after every edit.
    ICMConfig config;

public slots:
    // Re-reads every edit (the text is not used) and redraws the rows.
    void ReBuildContext(QString text);
    // A seat selector chose Player1 (1) or Player2 (2): that player now sits on its row only.
    void ChoosePlayer(int index);
    // Fills stacks, seats and pot from a hand history on the clipboard.
    void PushPaste();

private:
    struct SeatRow {
        QLabel* label = nullptr;
        QLineEdit* stack = nullptr;
        QComboBox* player = nullptr;   // "None", "Player1", "Player2": the index is the player
    };
    struct PrizeRow {
        QLabel* label = nullptr;
        QLineEdit* prize = nullptr;
    };

    void createMainTable();
    void createPrizes();
    void showConfig();
    void connectInputs();
    void redrawSeats();
    void redrawPrizes();
    void seatNobody(SeatRow& seat);
    int rowOfPlayer(int player) const;
    bool playersSeated() const;

    bool editable_;
    SeatRow seats_[kRowCount];
    PrizeRow prizes_[kRowCount];
    QLineEdit* pot_ = nullptr;
    QPushButton* paste_ = nullptr;
    QPushButton* ok_ = nullptr;
};
