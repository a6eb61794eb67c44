/*
 * Turns an ICMConfig into a fixed-width blob and reads one back, checking every field. Writing
 * goes in this order: mode, pot, both seats, ten stack slots, ten prize slots, then the rake pair.
 * Reading follows the same order into fixed arrays, drops entries that are not positive, then
 * checks mode and seats. Any failed read, non-finite number or unsound result gives
 * ICMConfig::Default().
 */
#include "model/settings/ICMConfigBlob.h"

#include "model/formats/ByteStream.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace {

using BlobEntries = std::array<float, kICMConfigBlobEntries>;

void putEntries(ByteWriter& out, const std::vector<float>& values)
{
    // Past the end of the list it writes 0, and entries beyond the tenth are dropped, so the field
    // width never changes.
    for (int i = 0; i < kICMConfigBlobEntries; ++i)
        out.putF32(i < int(values.size()) ? values[size_t(i)] : 0.0f);
}

void getEntries(ByteReader& in, BlobEntries& entries)
{
    for (float& value : entries)
        in.getF32(value);
}

bool allFinite(const BlobEntries& entries)
{
    return std::all_of(entries.begin(), entries.end(), [](float v) { return std::isfinite(v); });
}

std::vector<float> positiveEntries(const BlobEntries& entries)
{
    std::vector<float> kept;
    // Keeps the order: stacks {50, 0, 30, 0, ...} become {50, 30}, and the seat indices then refer
    // to this closed-up list.
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(kept), [](float v) { return v > 0.0f; });
    return kept;
}

bool isSeat(qint32 seat, const ICMConfig& config) { return seat >= 0 && seat < qint32(config.stacks.size()); }

bool isSound(const ICMConfig& config)
{
    const bool finite = std::isfinite(config.pot) && std::isfinite(config.rakePercent)
        && std::isfinite(config.rakeCap);
    // The seats are checked after the stacks close up, so a seat that pointed at a dropped zero
    // stack can now fall outside the list and fail.
    return finite && config.mode >= ICMConfig::NoIcm && config.mode <= ICMConfig::Rake
        && isSeat(config.seatPlayer1, config) && isSeat(config.seatPlayer2, config)
        && config.seatPlayer1 != config.seatPlayer2;
}

} // namespace

QByteArray GetBufferFromICMConfig(const ICMConfig& config)
{
    QByteArray blob;
    ByteWriter out(blob);
    out.putI32(config.mode);
    out.putF32(config.pot);
    out.putI32(config.seatPlayer1);
    out.putI32(config.seatPlayer2);
    putEntries(out, config.stacks);
    putEntries(out, config.prizes);
    out.putF32(config.rakePercent);
    out.putF32(config.rakeCap);
    return blob;
}

ICMConfig GetICMConfigFromBuffer(const char* buff, int len)
{
    // A blob too short for the old form gives the defaults before anything is read.
    if (len < kICMConfigBlobSizeWithoutRake)
        return ICMConfig::Default();
    ByteReader in(buff, len);
    ICMConfig config;
    BlobEntries stacks{};
    BlobEntries prizes{};
    in.getI32(config.mode);
    in.getF32(config.pot);
    in.getI32(config.seatPlayer1);
    in.getI32(config.seatPlayer2);
    getEntries(in, stacks);
    getEntries(in, prizes);
    // A blob that reaches past the old form must carry both rake fields.
    if (len > kICMConfigBlobSizeWithoutRake) {
        in.getF32(config.rakePercent);
        in.getF32(config.rakeCap);
    }
    if (!in.ok() || !allFinite(stacks) || !allFinite(prizes))
        return ICMConfig::Default();
    config.stacks = positiveEntries(stacks);
    config.prizes = positiveEntries(prizes);
    // The default goes back whole; no field read so far is kept.
    return isSound(config) ? config : ICMConfig::Default();
}
