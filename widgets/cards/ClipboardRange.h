#pragma once

#include "model/cards/Cards.h"

// Reads range text from the system clipboard into `weights`. Text it cannot read is answered
// with the "Clipboard error" box; the weights are then untouched and the result is false.
bool ReadClipboardRange(float (&weights)[kComboCount]);
