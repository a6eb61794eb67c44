#include "widgets/sizing/DoubleSlider.h"

#include <cmath>

namespace {

// Decimal values such as 2.3 are a hair below their tenth in binary (2.3 x 10 is
// 22.999999999999996); truncating that would move the slider one tenth short.
constexpr double kTenthTolerance = 1e-6;

} // namespace

DoubleSlider::DoubleSlider(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
{
    connect(this, &QSlider::valueChanged, this, QOverload<int>::of(&DoubleSlider::notifyValueChanged));
}

void DoubleSlider::notifyValueChanged(int value) { emit doubleValueChanged(value / 10.0); }

void DoubleSlider::notifyValueChanged(double value)
{
    setValue(int(std::trunc(value * 10 + std::copysign(kTenthTolerance, value))));
}
