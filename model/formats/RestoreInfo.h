#pragma once

#include "model/cards/Cards.h"

#include <QtGlobal>

// One row of restore data handed back by the solver so that a calculation can resume.
// Rows are always filled whole.
struct RestoreInfo {
    qint32 firstValue = 0;
    qint32 secondValue = 0;
    float row[kComboCount] = {};
};
