#pragma once

#include "engine/program/CalculationStreamReader.h"
#include "engine/solver/SolverState.h"
#include "model/formats/RestoreInfo.h"

#include <vector>

// A solver state as restore rows of the calculated street's root, the form in which the
// main window keeps it (also in situation files) and sends it back on "Calculate Restore".
// The two restore values are the iterations done and the layout check. Every row carries
// kComboCount figures of one array: its first value names the array (regrets or strategy
// sums) and the row's place in it, its second value the stream header the state was solved
// under, which a restore request does not carry itself.
namespace RestoreRows {

// Whether a state of `figureCount` figures per array fits into kMaxRestoreRows rows.
bool Fit(qint64 figureCount);

// Rows that go with `state`; empty when the state is empty or does not Fit.
std::vector<RestoreInfo> Encode(const SolverState& state, const StreamHeader& header);

// The header the rows were solved under; false when there are no rows.
bool HeaderOf(const std::vector<RestoreInfo>& rows, StreamHeader& header);

// The state in `rows` with `figureCount` figures per array. False when the rows are not a
// whole state of that size in order, or disagree about their header.
bool Decode(qint32 iterations, qint32 layout, const std::vector<RestoreInfo>& rows, qint64 figureCount,
            SolverState& state);

} // namespace RestoreRows
