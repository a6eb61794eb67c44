#pragma once

#include "engine/solver/HalfRows.h"
#include "engine/solver/NarrowRows.h"

#include <QtGlobal>

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

// How the figures of one array are kept.
enum class FigureForm { Float, Half, Int16, Int8, UInt8, Int4 };

// The regrets and strategy sums of every decision, row by row (one action's hands at one
// node instance), each array in its own form. Rows are read and written whole: a row in a
// narrow code gets its scale anew from the figures written (NarrowRows). Rows of different
// indices may be read and written by different threads at once.
class StrategyStorage {
public:
    enum Array { Regrets, Sums };
    static constexpr int kMostCompressionLevel = 3;
    // The forms of the full-pass algorithms at a flop compression level: 0 "None" keeps
    // float regrets and half sums (6 bytes a figure), 1 "x2" about 3 bytes, 2 "x3" 2 bytes,
    // 3 "x4" 1.5 bytes. Levels above the last are taken as the last.
    static std::array<FigureForm, 2> FormsOfLevel(int compressionLevel);

    // Floats in both arrays.
    StrategyStorage() = default;
    StrategyStorage(FigureForm regrets, FigureForm sums);

    // Appends `count` rows of `width` figures; returns the index of the first.
    qint64 AddRows(qint64 count, int width);
    qint64 FigureCount() const { return figureCount_; }
    // What the arrays and their row tables take once allocated.
    qint64 Bytes() const;
    // Makes room for every row added, all figures 0.
    void Allocate();
    bool Allocated() const;
    // The allocated memory in pieces that threads can make resident side by side before the
    // first pass: a fresh page costs the system a fault on its first touch, and on a flop of
    // gigabytes those faults, taken one row at a time inside the first pass, made it several
    // times as slow as the ones after it. Touching them in large runs is far quicker.
    int FaultPieces() const;
    void FaultIn(int piece);

    // `rows` rows of `width` figures from `firstRow`, one after another.
    void Load(Array array, qint64 firstRow, int rows, int width, float* out) const;
    // Writes them; `seed` picks the stochastic rounding of narrow codes, so the same
    // figures and seed always give the same codes whichever thread writes them.
    void Store(Array array, qint64 firstRow, int rows, int width, const float* in, quint32 seed);

    // Every figure of every row in order, rows end to end.
    std::vector<float> Widened(Array array) const;
    // Takes `figures` (FigureCount() of them, in the order Widened gives) into the array.
    void Narrow(Array array, const std::vector<float>& figures, quint32 seed);

private:
    struct FreeBytes {
        void operator()(quint8* bytes) const { std::free(bytes); }
    };
    struct Figures {
        FigureForm form = FigureForm::Float;
        // From calloc: a large block comes as fresh pages that are zero already, so the
        // solve's threads fault them in side by side on their first writes instead of one
        // thread clearing a gigabyte before the first iteration.
        std::unique_ptr<quint8[], FreeBytes> bytes;
        std::vector<RowScale> scales;   // per row, narrow codes only
        const NarrowRows* narrow = nullptr;
    };
    quint8* RowBytes(Figures& figures, qint64 row);
    const quint8* RowBytes(const Figures& figures, qint64 row) const;

    qint64 ArrayBytes(const Figures& figures) const;

    std::array<Figures, 2> arrays_;
    // Per row its first place (rows start on an even place, so that Int4 rows start on a
    // byte of their own) and its width; one place more at the end.
    std::vector<qint64> starts_{0};
    std::vector<qint32> widths_;
    qint64 figureCount_ = 0;
    const HalfRows* halfRows_ = &FastestHalfRows();
};
