#pragma once

#include <QString>

// Chip amounts and prizes as the user edits them: every digit of a float, in plain notation
// (1000000, 150.5), so that reading the text back gives the same float.
QString AmountText(float amount);

// The amount a text holds: a plain decimal number, surrounding white space ignored. False,
// with *amount untouched, for an empty text, a text that is no number, or one that is
// negative or not finite.
bool ReadAmount(const QString& text, float* amount);
