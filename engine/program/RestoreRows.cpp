/*
 * Turns a solver state's two arrays (regrets and strategy sums, always of equal length) into
 * restore rows and back. Encode writes every regrets row first, then every strategy-sums row. Each
 * row carries a tag, with the array in the top byte and the row's place in the low 24 bits, and
 * the packed stream header. Decode expects exactly that count and order, checks every tag and that
 * all headers agree, and only then replaces the state. HeaderOf unpacks the header from the first
 * row.
 */
#include "engine/program/RestoreRows.h"

#include <algorithm>
#include <cstring>

namespace RestoreRows {

namespace {

enum Array : qint32 { kRegrets = 0, kStrategySums = 1 };
constexpr int kArrayShift = 24;
// Places must stay below 2^24 so that they never reach the array bits; Fit checks this.
constexpr qint32 kPlaceMask = (qint32(1) << kArrayShift) - 1;

// Rounds up: with 2 * kComboCount + 1 figures this gives 3 rows, the last holding one figure.
qint64 RowsPerArray(qint64 figureCount) { return (figureCount + kComboCount - 1) / kComboCount; }

qint32 HeaderWord(const StreamHeader& header)
{
    // Packs one byte per field, from low to high; HeaderOf unpacks them in the same order.
    return qint32(quint32(header.algorithm) | quint32(header.accuracy) << 8 | quint32(header.compressionLevel) << 16
                  | quint32(header.flags) << 24);
}

void AppendArray(Array array, const std::vector<float>& figures, qint32 header, std::vector<RestoreInfo>& rows)
{
    const qint64 count = RowsPerArray(qint64(figures.size()));
    for (qint64 place = 0; place < count; ++place) {
        RestoreInfo row;
        row.firstValue = qint32(array) << kArrayShift | qint32(place);
        row.secondValue = header;
        const size_t first = size_t(place) * kComboCount;
        // The last row copies only the figures that remain.
        const size_t taken = std::min<size_t>(kComboCount, figures.size() - first);
        std::copy_n(figures.begin() + qint64(first), taken, row.row);
        rows.push_back(row);
    }
}

bool ReadArray(Array array, const RestoreInfo* rows, qint64 figureCount, std::vector<float>& figures)
{
    // Sizes the array before the copy so that each row can fill its own slice.
    figures.assign(size_t(figureCount), 0.0f);
    for (qint64 place = 0; place < RowsPerArray(figureCount); ++place) {
        const RestoreInfo& row = rows[place];
        // A row that is out of place, or that belongs to the other array, fails the whole decode.
        if (row.firstValue != (qint32(array) << kArrayShift | qint32(place)))
            return false;
        const qint64 first = place * kComboCount;
        std::copy_n(row.row, std::min<qint64>(kComboCount, figureCount - first), figures.begin() + first);
    }
    return true;
}

} // namespace

bool Fit(qint64 figureCount)
{
    const qint64 perArray = RowsPerArray(figureCount);
    // Each array takes perArray rows, so the two together need twice that.
    return 2 * perArray <= kMaxRestoreRows && perArray <= kPlaceMask;
}

std::vector<RestoreInfo> Encode(const SolverState& state, const StreamHeader& header)
{
    std::vector<RestoreInfo> rows;
    const qint64 perArray = RowsPerArray(qint64(state.regrets.size()));
    // Unequal array sizes or a state that does not fit give no rows, the same answer as an empty
    // state.
    if (state.Empty() || state.strategySums.size() != state.regrets.size() || !Fit(qint64(state.regrets.size())))
        return rows;
    rows.reserve(size_t(2 * perArray));
    AppendArray(kRegrets, state.regrets, HeaderWord(header), rows);
    AppendArray(kStrategySums, state.strategySums, HeaderWord(header), rows);
    return rows;
}

bool HeaderOf(const std::vector<RestoreInfo>& rows, StreamHeader& header)
{
    if (rows.empty())
        return false;
    const quint32 word = quint32(rows.front().secondValue);
    header = {quint8(word), quint8(word >> 8), quint8(word >> 16), quint8(word >> 24)};
    return true;
}

bool Decode(qint32 iterations, qint32 layout, const std::vector<RestoreInfo>& rows, qint64 figureCount,
            SolverState& state)
{
    const qint64 perArray = RowsPerArray(figureCount);
    // Only a whole state of exactly two arrays' worth of rows is accepted.
    if (figureCount <= 0 || iterations < 0 || qint64(rows.size()) != 2 * perArray)
        return false;
    const qint32 header = rows.front().secondValue;
    if (std::any_of(rows.begin(), rows.end(), [header](const RestoreInfo& row) { return row.secondValue != header; }))
        return false;
    // Decodes into a local so that `state` stays untouched when any check fails.
    SolverState decoded;
    decoded.iterations = iterations;
    decoded.layout = quint32(layout);
    // The strategy-sums rows begin right after the perArray regrets rows.
    if (!ReadArray(kRegrets, rows.data(), figureCount, decoded.regrets)
        || !ReadArray(kStrategySums, rows.data() + perArray, figureCount, decoded.strategySums))
        return false;
    state = std::move(decoded);
    return true;
}

} // namespace RestoreRows
