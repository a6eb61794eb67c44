#pragma once

#include "model/cards/Cards.h"

#include <QString>

// Clipboard text of a range: 1326 weights by combo index, 1.0 = the whole combo.
// Both need the hand tables (InitHandTables).

// Single combos grouped by weight, lowest weight first, e.g.
// "[50.00]AdAh, AsAh[/50.00], KdKh"; combos that print as 0.00 % are left out.
QString RangeToText(const float weights[kComboCount]);

// Reads RangeToText's form and the usual shorthand (AKs, AKo, QQ+, ATs+, QQ-88, KQs-K9s,
// AhKd, [w]...[/w] groups). On success every weight is overwritten and true is returned;
// text with an item that fits no shape gives false and leaves the weights untouched.
bool ParseRangeText(QString text, float weights[kComboCount]);
