/*
 * Keeps a slider in tenths and a box in cents on the same bet: moving the slider sets the box, and
 * a typed amount moves the slider without being echoed back.
 */
#include "widgets/sizing/BetAmountDialog.h"

#include "widgets/controls/WidgetPlacement.h"
#include "widgets/sizing/DoubleSlider.h"

#include <QDoubleSpinBox>
#include <QSignalBlocker>

#include <algorithm>

BetAmountDialog::BetAmountDialog(QWidget* parent, const QString& title, float minBet, float maxBet)
    : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(title);
    setFixedSize(240, 80);
    // With minBet 5 and maxBet 3 both controls run from 3 to 3, so the lower bound is never above
    // the upper.
    const float lowest = std::min(minBet, maxBet);
    slider_ = Place<DoubleSlider>(this, {10, 10, 160, 20}, QStringLiteral("betSlider"));
    // Truncated to tenths: bounds of 2.35 and 7.99 give slider positions 23 to 79.
    slider_->setRange(int(lowest * 10), int(maxBet * 10));
    box_ = Place<QDoubleSpinBox>(this, {180, 10, 50, 20}, QStringLiteral("betAmount"));
    box_->setDecimals(2);
    box_->setRange(lowest, maxBet);
    box_->setSingleStep(0.01);
    box_->setAlignment(Qt::AlignRight);
    connect(slider_, &DoubleSlider::doubleValueChanged, box_, &QDoubleSpinBox::setValue);
    connect(box_, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &BetAmountDialog::followBox);
    PlaceOkCancel(this, {40, 40, 70, 30}, {130, 40, 70, 30});
}

void BetAmountDialog::setStartAmount(float amount)
{
    slider_->setValue(int(amount * 10));
    box_->setValue(amount);
}

double BetAmountDialog::amount() const { return box_->value(); }

void BetAmountDialog::followBox(double value)
{
    // With the slider's signals blocked, its new position cannot send its tenth back and overwrite
    // the cents just typed, as 2.37 would become 2.3.
    const QSignalBlocker quiet(slider_);
    slider_->notifyValueChanged(value);
}
