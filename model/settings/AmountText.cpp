#include "model/settings/AmountText.h"

#include <charconv>
#include <cmath>

QString AmountText(float amount)
{
    // Fixed notation of a float's shortest round-trip form: at most 39 digits before the point.
    char digits[64];
    const auto written = std::to_chars(digits, digits + sizeof digits, amount, std::chars_format::fixed);
    return QString::fromLatin1(digits, int(written.ptr - digits));
}

bool ReadAmount(const QString& text, float* amount)
{
    bool ok = false;
    const float value = text.toFloat(&ok);
    if (!ok || !std::isfinite(value) || value < 0.0f)
        return false;
    *amount = value;
    return true;
}
