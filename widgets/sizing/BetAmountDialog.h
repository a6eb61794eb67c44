#pragma once

#include <QDialog>

class DoubleSlider;
class QDoubleSpinBox;

// The dialog in which the tree views take the amount of a new or changed bet: a slider in
// tenths ("betSlider") and a box in cents ("betAmount") that follow each other, Ok and Cancel.
class BetAmountDialog : public QDialog {
    Q_OBJECT

public:
    // The range runs from the smaller of the two bounds to maxBet.
    BetAmountDialog(QWidget* parent, const QString& title, float minBet, float maxBet);

    DoubleSlider* slider() const { return slider_; }
    // The slider goes to the tenth of `amount` first and the box to the exact amount last,
    // so that confirming it unchanged offers that amount.
    void setStartAmount(float amount);
    double amount() const;

private:
    // The slider shows a typed amount without sending its tenth back to the box.
    void followBox(double value);

    DoubleSlider* slider_ = nullptr;
    QDoubleSpinBox* box_ = nullptr;
};
