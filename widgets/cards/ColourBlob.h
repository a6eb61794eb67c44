#pragma once

#include <QByteArray>
#include <QColor>

#include <optional>

// The stored form of a colour of the hand grids' palette ("DrawColor" followed by the slot):
// red, green, blue and alpha as little-endian 32-bit integers.

// Nothing when the blob is too short or a component lies outside 0..255.
std::optional<QColor> ColourFromBlob(const QByteArray& blob);

// A slot without a colour is stored as four zeros.
QByteArray BlobFromColour(const QColor& colour);
