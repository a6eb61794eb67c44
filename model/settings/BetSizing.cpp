/*
 * Turns a bet-size plan into a fixed-size byte form and back, for tree buffers, stored settings
 * and sizing files, and builds the plan a player starts from. WriteBetSizing and ReadBetSizing
 * define that form once: every size street by street, level by level, slot by slot, then maxBets,
 * two all-in bytes, one shared flag byte and two floats. The buffer and file functions wrap this
 * pair, and a file puts a magic number in front. Names never travel in the form: a buffer gives an
 * empty name, a file takes its base name, and the settings take a separately stored name.
 */
#include "model/settings/BetSizing.h"

#include "model/formats/ByteStream.h"
#include "model/formats/WholeFile.h"
#include "model/settings/SettingsStore.h"

#include <QFileInfo>

namespace {

// Rounding and the donk-bet switch share one byte of the serial form, one bit each.
constexpr quint8 kRoundToNearestBit = 0x01;
constexpr quint8 kDeleteDonkBetBit = 0x02;

quint8 SharedFlagByte(const BetSizing& plan)
{
    return quint8((plan.roundToNearest ? kRoundToNearestBit : 0)
                  | (plan.deleteDonkBet ? kDeleteDonkBetBit : 0));
}

} // namespace

BetSizing BetSizing::Default(int playerNumber)
{
    BetSizing plan;
    plan.name = QStringLiteral("Player") + QString::number(playerNumber);
    // Only slot 0 of each level gets 1.0, a pot-size bet; the other three slots stay 0, which
    // means unused.
    for (auto& street : plan.sizes)
        for (auto& level : street)
            level[0] = 1.0f;
    return plan;
}

void WriteBetSizing(ByteWriter& out, const BetSizing& plan)
{
    // 3 streets × 4 levels × 4 slots = 48 floats, or 192 bytes, plus 4 for maxBets, 3 flag bytes
    // and 8 for the last two floats, gives the 207 bytes of kBetSizingBufferSize.
    for (const auto& street : plan.sizes)
        for (const auto& level : street)
            for (float size : level)
                out.putF32(size);
    out.putI32(plan.maxBets);
    out.putU8(plan.firstActionAllIn ? 1 : 0);
    out.putU8(plan.lastActionAllIn ? 1 : 0);
    out.putU8(SharedFlagByte(plan));
    out.putF32(plan.roundStep);
    out.putF32(plan.allInThreshold);
}

bool ReadBetSizing(ByteReader& in, BetSizing& plan)
{
    if (!in.has(kBetSizingBufferSize))
        return false;
    // Reading into a copy and assigning only at the end leaves the caller's plan untouched when a
    // read fails.
    BetSizing read;
    for (auto& street : read.sizes)
        for (auto& level : street)
            for (float& size : level)
                in.getF32(size);
    quint8 firstActionAllIn = 0;
    quint8 lastActionAllIn = 0;
    quint8 sharedFlags = 0;
    in.getI32(read.maxBets);
    in.getU8(firstActionAllIn);
    in.getU8(lastActionAllIn);
    in.getU8(sharedFlags);
    in.getF32(read.roundStep);
    in.getF32(read.allInThreshold);
    if (!in.ok())
        return false;

    // The caller's name is carried over because the serial form holds none.
    read.name = plan.name;
    read.firstActionAllIn = firstActionAllIn != 0;
    read.lastActionAllIn = lastActionAllIn != 0;
    read.roundToNearest = (sharedFlags & kRoundToNearestBit) != 0;
    read.deleteDonkBet = (sharedFlags & kDeleteDonkBetBit) != 0;
    plan = std::move(read);
    return true;
}

QByteArray GetBufferFromBetSizing(const BetSizing& plan)
{
    QByteArray buffer;
    buffer.reserve(kBetSizingBufferSize);
    ByteWriter out(buffer);
    WriteBetSizing(out, plan);
    return buffer;
}

std::optional<BetSizing> GetBetSizingFromBuffer(const QByteArray& buffer)
{
    ByteReader in(buffer);
    BetSizing plan;
    if (!ReadBetSizing(in, plan))
        return std::nullopt;
    return plan;
}

bool WriteBetSizingFile(const QString& path, const BetSizing& plan)
{
    QByteArray contents;
    ByteWriter out(contents);
    out.putU32(kBetSizingFileMagic);
    WriteBetSizing(out, plan);

    return ReplaceFile(path, contents);
}

std::optional<BetSizing> ReadBetSizingFile(const QString& path)
{
    const auto contents = ReadExactFile(path, kBetSizingFileSize);
    if (!contents)
        return std::nullopt;

    ByteReader in(*contents);
    quint32 magic = 0;
    BetSizing plan;
    if (!in.getU32(magic) || magic != kBetSizingFileMagic || !ReadBetSizing(in, plan))
        return std::nullopt;
    plan.name = QFileInfo(path).baseName();
    return plan;
}

bool CompareBetSizing(const BetSizingConfig& first, const BetSizingConfig& second)
{
    // QStringList compares item by item in order, so the same sizes listed in another order count
    // as different.
    for (int street = 0; street < kStreetCount; ++street)
        if (first.streetSizes[street] != second.streetSizes[street])
            return false;
    return first.maxBets == second.maxBets
           && first.firstActionAllIn == second.firstActionAllIn
           && first.lastActionAllIn == second.lastActionAllIn
           && first.roundToNearest == second.roundToNearest
           && first.roundStep == second.roundStep
           && first.allInThreshold == second.allInThreshold;
}

BetSizing StoredBetSizing(int playerNumber)
{
    const QString number = QString::number(playerNumber);
    const std::optional<BetSizing> stored = GetBetSizingFromBuffer(GetSettingBlob(QStringLiteral("BetSizing") + number));
    // A blob shorter than kBetSizingBufferSize bytes yields nothing and falls back to the default
    // plan.
    BetSizing plan = stored ? *stored : BetSizing::Default(playerNumber);
    const QString name = GetSettingString(QStringLiteral("BetSizingName") + number);
    if (!name.isEmpty())
        plan.name = name;
    return plan;
}
