/*
 * Packs and unpacks the preflop cloud data: list rows made of fixed-width text fields, a send
 * payload made of a fixed head followed by the tree buffer, and a download made of two
 * length-prefixed blocks. VisitRecordFields is the one field table that both the record writer and
 * the list reader walk, which keeps the two in step. Writers append through ByteWriter. Readers go
 * through ByteReader, whose sticky failure flag lets a decoder test once after all its reads and
 * fill its output only when everything fit.
 */
#include "model/cloud/PreflopCloud.h"

#include "model/formats/ByteStream.h"
#include "model/formats/TreeBuffer.h"

#include <algorithm>

namespace Cloud {

namespace {

constexpr int kLongFieldSize = 32;

// The record's fields in their order, with their widths; one table for reading and writing.
template <typename Record, typename Visit>
void VisitRecordFields(Record& record, Visit visit)
{
    // Written as an all-zero field, and its contents are dropped on reading, so this place keeps
    // its width in every record.
    QString unused;   // a field this program leaves empty
    // The visited widths must add up to one record, because ReadPreflopSituationRecords steps by
    // PreflopSituationRecord::kSize. Changing a width here without changing kSize puts every later
    // record out of step.
    visit(record.id, kFieldSize);
    visit(record.name, kMonikerSize);
    visit(record.startPot, kFieldSize);
    visit(record.effectiveStack, kFieldSize);
    visit(record.ante, kFieldSize);
    visit(record.smallBlind, kFieldSize);
    visit(record.bigBlind, kFieldSize);
    visit(record.oopPlayer, kFieldSize);
    visit(record.createDate, kLongFieldSize);
    visit(record.status, kLongFieldSize);
    visit(record.nashDistance, kFieldSize);
    visit(unused, kFieldSize);
    visit(record.renameAllowed, kFieldSize);
    visit(record.deleteAllowed, kFieldSize);
    visit(record.shareAllowed, kFieldSize);
    visit(record.flops, kFieldSize);
}

// Reads an i32 length and then that many bytes; for example, 03 00 00 00 'a' 'b' 'c' gives "abc".
// A negative length, or one that runs past the end, fails and leaves block unchanged.
bool TakeBlock(ByteReader& in, QByteArray& block)
{
    qint32 size = -1;
    const char* view = nullptr;
    if (!in.getI32(size) || size < 0 || !in.getView(view, size))
        return false;
    block = QByteArray(view, size);
    return true;
}

} // namespace

void AppendPreflopSituationRecord(QByteArray& out, const PreflopSituationRecord& record)
{
    ByteWriter writer(out);
    // Each text is written as UTF-8, cut to its field width and zero-padded, so every record has
    // the same size.
    VisitRecordFields(record, [&](const QString& text, int width) { writer.putText(text.toUtf8(), width); });
}

std::vector<PreflopSituationRecord> ReadPreflopSituationRecords(const QByteArray& payload)
{
    std::vector<PreflopSituationRecord> records;
    ByteReader in(payload);
    // A tail shorter than one record is left unread.
    while (in.remaining() >= PreflopSituationRecord::kSize) {
        PreflopSituationRecord record;
        VisitRecordFields(record, [&](QString& text, int width) { in.getText(text, width); });
        records.push_back(std::move(record));
    }
    return records;
}

QByteArray EncodePreflopSituationPayload(const PreflopSituationPayload& payload)
{
    QByteArray out;
    ByteWriter writer(out);
    // Cutting to kMaxMonikerLength keeps at least two zero bytes in the 128-byte field, so the
    // decoder's qstrnlen always finds where the name ends.
    writer.putText(payload.moniker.left(kMaxMonikerLength), kMonikerSize);
    writer.putF32(payload.ante);
    writer.putF32(payload.smallBlind);
    writer.putF32(payload.bigBlind);
    writer.putI32(payload.oopPlayer);
    // The tree buffer has no length prefix; it runs to the end, and the decoder takes every byte
    // past the head.
    writer.putBytes(payload.tree);
    return out;
}

bool DecodePreflopSituationPayload(const QByteArray& bytes, PreflopSituationPayload& payload)
{
    ByteReader in(bytes);
    const char* moniker = nullptr;
    PreflopSituationPayload read;
    // These reads are not checked one by one: after a short input the reader fails, and every
    // later read fails too, so the single ok() test covers all five.
    in.getView(moniker, kMonikerSize);
    in.getF32(read.ante);
    in.getF32(read.smallBlind);
    in.getF32(read.bigBlind);
    in.getI32(read.oopPlayer);
    if (!in.ok())
        return false;
    // The name ends at the first zero byte inside its field, which drops the padding.
    read.moniker = QByteArray(moniker, int(qstrnlen(moniker, kMonikerSize)));
    // This is empty when nothing follows the head.
    read.tree = bytes.mid(kPreflopPayloadHeadSize);
    payload = std::move(read);
    return true;
}

void ClearPayloadCredentials(QByteArray& payload)
{
    const int start = kPreflopPayloadHeadSize + kTreeBufferCredentialsOffset;
    // The range is clipped to the payload, so a short payload has only the part it holds cleared,
    // and nothing is cleared when it ends before start.
    const int end = std::min(payload.size(), start + 2 * kCredentialSize);
    if (end > start)
        std::fill(payload.begin() + start, payload.begin() + end, '\0');
}

QByteArray EncodeDownloadedPreflopSituation(const DownloadedPreflopSituation& download)
{
    QByteArray out;
    ByteWriter writer(out);
    // An absent strategies block is written as length 0 with no bytes after it.
    writer.putI32(download.payload.size());
    writer.putBytes(download.payload);
    writer.putI32(download.strategies.size());
    writer.putBytes(download.strategies);
    return out;
}

bool DecodeDownloadedPreflopSituation(const QByteArray& bytes, DownloadedPreflopSituation& download)
{
    ByteReader in(bytes);
    DownloadedPreflopSituation read;
    // Both blocks must be present, in order, and must end the bytes exactly. download is assigned
    // only after every check passes.
    if (!TakeBlock(in, read.payload) || !TakeBlock(in, read.strategies) || !in.atEnd())
        return false;
    download = std::move(read);
    return true;
}

} // namespace Cloud
