/*
 * Keeps the regrets and the strategy sums as two flat byte arrays, each coded in its own form,
 * sharing one table of row starts and widths. Rows are appended with AddRows, and then Allocate
 * gets both arrays zeroed. FaultPieces and FaultIn let threads make the pages resident before the
 * first pass. Load widens a run of rows to floats and Store codes them back: half floats go
 * through HalfRows, and the narrow codes go through NarrowRows with a scale kept per row. Widened
 * and Narrow walk every row in order.
 */
#include "engine/solver/StrategyStorage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// Bits per figure; Int8 and UInt8 fall to the default of 8.
int BitsOf(FigureForm form)
{
    switch (form) {
    case FigureForm::Float:
        return 32;
    case FigureForm::Half:
    case FigureForm::Int16:
        return 16;
    case FigureForm::Int4:
        return 4;
    default:
        return 8;
    }
}

// Only the narrow forms keep a scale per row and a NarrowRows.
bool IsNarrow(FigureForm form) { return form != FigureForm::Float && form != FigureForm::Half; }

// Called only for narrow forms, so Int4 is the one case left to the default.
NarrowCode CodeOf(FigureForm form)
{
    switch (form) {
    case FigureForm::Int16:
        return NarrowCode::Int16;
    case FigureForm::Int8:
        return NarrowCode::Int8;
    case FigureForm::UInt8:
        return NarrowCode::UInt8;
    default:
        return NarrowCode::Int4;
    }
}

// Each row of each array rounds with draws of its own (splitmix64's finaliser over seed,
// array and row).
quint32 RowSeed(quint32 seed, int array, qint64 row)
{
    quint64 x = (quint64(seed) << 32 | quint64(array)) ^ (quint64(row) * 0x9E3779B97F4A7C15ull);
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return quint32(x);
}

// Each array is split into pieces of 16 MiB for FaultIn.
constexpr qint64 kFaultPieceBytes = qint64(16) << 20;

// Asks for huge pages where the system gives them on request: a fault then brings in 2 MiB at
// once instead of 4 KiB, and the passes miss the address cache less.
void PreferHugePages(quint8* bytes, size_t size)
{
#ifdef __linux__
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    // Only whole pages inside the block are advised: begin rounds up and end rounds down. With
    // 4096-byte pages, a block at 0x1010 of 0x3000 bytes advises 0x2000 to 0x4000.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(bytes) + page - 1) / page * page;
    const uintptr_t end = reinterpret_cast<uintptr_t>(bytes + size) / page * page;
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(bytes);
    Q_UNUSED(size);
#endif
}

} // namespace

std::array<FigureForm, 2> StrategyStorage::FormsOfLevel(int compressionLevel)
{
    // The regrets give way first: their rounding only stirs the current strategy, which
    // the sums average out, while the sums are the result itself.
    static const std::array<FigureForm, 2> forms[] = {
        {FigureForm::Float, FigureForm::Half},
        {FigureForm::Int8, FigureForm::Half},
        {FigureForm::Int8, FigureForm::UInt8},
        {FigureForm::Int4, FigureForm::UInt8},
    };
    // Negative levels are taken as 0.
    return forms[std::clamp(compressionLevel, 0, kMostCompressionLevel)];
}

StrategyStorage::StrategyStorage(FigureForm regrets, FigureForm sums)
{
    arrays_[Regrets].form = regrets;
    arrays_[Sums].form = sums;
    for (Figures& figures : arrays_)
        if (IsNarrow(figures.form))
            figures.narrow = &FastestNarrowRows(CodeOf(figures.form));
}

qint64 StrategyStorage::AddRows(qint64 count, int width)
{
    const qint64 first = qint64(widths_.size());
    // Widths round up to even: width 5 takes 6 places, which at Int4 is 3 bytes, so the next row
    // starts on a byte of its own.
    const qint64 places = width + width % 2;
    for (qint64 i = 0; i < count; ++i) {
        widths_.push_back(width);
        // starts_ begins with a 0, so back() is always the end of the last row.
        starts_.push_back(starts_.back() + places);
    }
    // Counts true figures, not padded places; Widened sizes its vector by it.
    figureCount_ += count * width;
    return first;
}

qint64 StrategyStorage::Bytes() const
{
    qint64 bytes = qint64(starts_.size() * sizeof(qint64) + widths_.size() * sizeof(qint32));
    for (const Figures& figures : arrays_) {
        // The array bytes include the padding places; the scales add one per row for each narrow
        // array.
        bytes += starts_.back() * BitsOf(figures.form) / 8;
        if (IsNarrow(figures.form))
            bytes += qint64(widths_.size() * sizeof(RowScale));
    }
    return bytes;
}

qint64 StrategyStorage::ArrayBytes(const Figures& figures) const
{
    return starts_.back() * BitsOf(figures.form) / 8;
}

void StrategyStorage::Allocate()
{
    for (Figures& figures : arrays_) {
        const size_t size = size_t(ArrayBytes(figures));
        // At least one byte is asked for, so an empty storage still gets a block and a null result
        // can only mean the allocation failed.
        figures.bytes.reset(static_cast<quint8*>(std::calloc(std::max<size_t>(size, 1), 1)));
        if (!figures.bytes)
            throw std::bad_alloc();
        PreferHugePages(figures.bytes.get(), size);
        // Every row's scale starts at its default, matching the zeroed bytes.
        figures.scales.assign(IsNarrow(figures.form) ? widths_.size() : 0, RowScale());
    }
}

bool StrategyStorage::Allocated() const { return figureCount_ > 0 && arrays_[Regrets].bytes != nullptr; }

int StrategyStorage::FaultPieces() const
{
    qint64 pieces = 0;
    for (const Figures& figures : arrays_)
        pieces += (ArrayBytes(figures) + kFaultPieceBytes - 1) / kFaultPieceBytes;
    return int(pieces);
}

// Writes a 0 into every page of the piece, which holds 0 already: a write, unlike a read,
// leaves the page resident rather than mapped to a shared page of zeros.
void StrategyStorage::FaultIn(int piece)
{
    constexpr qint64 kPageBytes = 4096;
    for (Figures& figures : arrays_) {
        const qint64 bytes = ArrayBytes(figures);
        const qint64 pieces = (bytes + kFaultPieceBytes - 1) / kFaultPieceBytes;
        // Piece numbers run through the regret array's pieces first and then the sums'.
        if (piece >= pieces) {
            piece -= int(pieces);
            continue;
        }
        // volatile keeps the stores of a zero the memory already holds from being dropped.
        volatile quint8* base = figures.bytes.get();
        const qint64 end = std::min(bytes, (piece + 1) * kFaultPieceBytes);
        // One byte per 4 KiB page is enough to fault the page in.
        for (qint64 at = piece * kFaultPieceBytes; at < end; at += kPageBytes)
            base[at] = 0;
        return;
    }
}

quint8* StrategyStorage::RowBytes(Figures& figures, qint64 row)
{
    // Places times bits over 8 gives the byte offset; for Int4 this is exact because starts are
    // even.
    return figures.bytes.get() + starts_[size_t(row)] * BitsOf(figures.form) / 8;
}

const quint8* StrategyStorage::RowBytes(const Figures& figures, qint64 row) const
{
    return figures.bytes.get() + starts_[size_t(row)] * BitsOf(figures.form) / 8;
}

void StrategyStorage::Load(Array array, qint64 firstRow, int rows, int width, float* out) const
{
    const Figures& figures = arrays_[array];
    // Each of the `rows` rows is taken to be `width` wide; out moves on by width per row.
    for (qint64 row = firstRow; row < firstRow + rows; ++row, out += width) {
        const quint8* bytes = RowBytes(figures, row);
        switch (figures.form) {
        case FigureForm::Float:
            std::memcpy(out, bytes, size_t(width) * sizeof(float));
            break;
        case FigureForm::Half:
            halfRows_->widen(reinterpret_cast<const quint16*>(bytes), out, size_t(width));
            break;
        default:
            // Widens with the scale stored when the row was last written.
            figures.narrow->widen(bytes, figures.scales[size_t(row)], out, size_t(width));
            break;
        }
    }
}

void StrategyStorage::Store(Array array, qint64 firstRow, int rows, int width, const float* in, quint32 seed)
{
    Figures& figures = arrays_[array];
    for (qint64 row = firstRow; row < firstRow + rows; ++row, in += width) {
        quint8* bytes = RowBytes(figures, row);
        switch (figures.form) {
        case FigureForm::Float:
            std::memcpy(bytes, in, size_t(width) * sizeof(float));
            break;
        case FigureForm::Half:
            halfRows_->narrow(in, reinterpret_cast<quint16*>(bytes), size_t(width));
            break;
        default:
            // The scale the narrowing chose is kept for the row. Its draws come from seed, array
            // and row only, so they do not depend on which thread or call writes the row.
            figures.scales[size_t(row)] = figures.narrow->narrow(in, size_t(width), RowSeed(seed, array, row), bytes);
            break;
        }
    }
}

std::vector<float> StrategyStorage::Widened(Array array) const
{
    std::vector<float> figures(static_cast<size_t>(figureCount_));
    float* out = figures.data();
    for (size_t row = 0; row < widths_.size(); ++row) {
        // Rows are read one at a time because their widths differ.
        Load(array, qint64(row), 1, widths_[row], out);
        out += widths_[row];
    }
    return figures;
}

void StrategyStorage::Narrow(Array array, const std::vector<float>& figures, quint32 seed)
{
    const float* in = figures.data();
    for (size_t row = 0; row < widths_.size(); ++row) {
        // Takes the figures in the same order Widened gives them, one row of its own width at a
        // time.
        Store(array, qint64(row), 1, widths_[row], in, seed);
        in += widths_[row];
    }
}
