/*
 * Parses the client's calculation stream one request at a time. Next finds the session tag, then
 * reads either a header or a restore block, and then the settings integers and the tree. Every
 * read goes through ReadBytes, which drains the bytes given back into pending_ before it touches
 * the device. A length or count out of bounds calls LostTrack, which sets searching_ so that the
 * next call scans byte by byte for the tag. After a restore marker the reader reads fourteen bytes
 * ahead, decides between the bare form and the form with rows, and gives back whatever that form
 * has not consumed.
 */
#include "engine/program/CalculationStreamReader.h"

#include "model/formats/ByteStream.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kWordSize = 4;
// Upper bound for linearModeDuring when the words after a restore marker are tested as the bare
// form.
constexpr qint32 kMostLinearPercent = 100;

// Decodes one 4-byte word through ByteReader, so tags, markers, lengths and settings all share its
// byte order.
qint32 WordAt(const char* bytes)
{
    qint32 value = 0;
    ByteReader(bytes, kWordSize).getI32(value);
    return value;
}

bool IsSessionTag(const char* bytes) { return quint32(WordAt(bytes)) == SessionTag; }

// The two bytes that open every zlib stream: deflate with a window of at most 32 KB, and a
// check value that makes them a multiple of 31.
bool IsZlibHeader(const char* bytes)
{
    const int method = quint8(bytes[0]);
    const int flags = quint8(bytes[1]);
    // A low nibble of 8 is deflate, and a high nibble of at most 7 is a window of at most 32 KB.
    // For example, 0x78 0x9C gives 0x789C = 30876 = 31 × 996.
    return (method & 0x0f) == 8 && (method >> 4) <= 7 && ((method << 8) | flags) % 31 == 0;
}

} // namespace

CalculationStreamReader::Outcome CalculationStreamReader::Next(CalculationRequest& request)
{
    // Cleared first, so fields of an earlier request never survive into this one, whichever path
    // returns.
    request = CalculationRequest();
    if (opening_ == StreamOpening::TreeOnly)
        return ReadSettingsAndTree(request);
    const Outcome opening = ReadSessionTag();
    if (opening != Outcome::Request)
        return opening;
    char head[kWordSize];
    if (!ReadBytes(head, kWordSize))
        return Outcome::EndOfInput;
    // A restore marker takes the header's place; otherwise these four bytes are the header.
    if (WordAt(head) == RestoreBlockMarker) {
        request.restoreRequested = true;
        return ReadAfterRestoreMarker(request);
    }
    request.header = {quint8(head[0]), quint8(head[1]), quint8(head[2]), quint8(head[3])};
    return ReadSettingsAndTree(request);
}

bool CalculationStreamReader::ReadAnswer(StreamMessage& answer)
{
    // Reads code, a and b in that order and stops at the first failure, which leaves the later
    // fields unchanged.
    return ReadI32(answer.code) && ReadI32(answer.a) && ReadI32(answer.b);
}

CalculationStreamReader::Outcome CalculationStreamReader::ReadSessionTag()
{
    char window[kWordSize];
    if (!ReadBytes(window, kWordSize))
        return Outcome::EndOfInput;
    // Outside a search, a wrong tag means the stream is out of step. Three bytes go back so that
    // the next call's search also tries tag positions that begin inside this word.
    if (!searching_ && !IsSessionTag(window)) {
        GiveBack(window + 1, kWordSize - 1);   // the tag may start inside the wrong word
        return LostTrack();
    }
    // Slides the 4-byte window one byte at a time and leaves only on the tag or at the end of
    // input.
    while (!IsSessionTag(window)) {
        std::memmove(window, window + 1, kWordSize - 1);
        if (!ReadBytes(window + kWordSize - 1, 1))
            return Outcome::EndOfInput;
    }
    searching_ = false;
    return Outcome::Request;
}

CalculationStreamReader::Outcome CalculationStreamReader::ReadAfterRestoreMarker(CalculationRequest& request)
{
    // Three words and two bytes: the bare form's settings integers, tree length and the
    // start of the tree in either layout, or the restore values and the row count.
    char ahead[3 * kWordSize + 2];
    if (!ReadBytes(ahead, sizeof ahead))
        return Outcome::EndOfInput;
    const bool nextStreet = settings_ == StreamSettings::NextStreetAndLinearMode;
    // The number of settings words before the tree length: 2, 1 or 0, depending on settings_.
    const int settingsCount = nextStreet ? 2 : settings_ == StreamSettings::LinearModeOnly ? 1 : 0;
    const qint32 words[3] = {WordAt(ahead), WordAt(ahead + kWordSize), WordAt(ahead + 2 * kWordSize)};
    const qint32 linearModeDuring = settingsCount > 0 ? words[settingsCount - 1] : 0;
    const qint32 length = words[settingsCount];
    const char* tree = ahead + (settingsCount + 1) * kWordSize;
    // With both settings, the words 1, 40, 5000 followed by 0x78 0x9C read as the bare form:
    // loadNextStreet 1, linearModeDuring 40, and a 5000-byte tree. Without settings, words[0]
    // alone is the length and the tree starts at ahead + 4.
    const bool bareMarker = (!nextStreet || words[0] == 0 || words[0] == 1) && linearModeDuring >= 0
        && linearModeDuring <= kMostLinearPercent && length > 0 && length <= limits_.maxTreeBytes && IsZlibHeader(tree);
    if (bareMarker) {
        // Gives back everything from the tree's start, so ReadTree reads the full length,
        // including the bytes already inspected and any unused words.
        GiveBack(tree, int(ahead + sizeof ahead - tree));
        if (nextStreet)
            request.loadNextStreet = words[0];
        request.linearModeDuring = linearModeDuring;
        return ReadTree(request, length);
    }
    // In the row form all three words are consumed (two restore values and the row count), and
    // only the two trailing bytes go back.
    GiveBack(ahead + 3 * kWordSize, 2);
    const qint32 rows = words[2];
    // Checked before any row is read, so an out-of-range count never drives a long read.
    if (rows < 0 || rows > limits_.maxRestoreRows)
        return LostTrack();
    request.restoreValues[0] = words[0];
    request.restoreValues[1] = words[1];
    if (!ReadRestoreRows(rows, request.restoreRows))
        return Outcome::EndOfInput;
    // The settings and the tree follow the rows just as they follow a header.
    return ReadSettingsAndTree(request);
}

CalculationStreamReader::Outcome CalculationStreamReader::ReadSettingsAndTree(CalculationRequest& request)
{
    qint32 length = 0;
    if (!ReadSettings(request) || !ReadI32(length))
        return Outcome::EndOfInput;
    return ReadTree(request, length);
}

bool CalculationStreamReader::ReadSettings(CalculationRequest& request)
{
    if (settings_ == StreamSettings::None)
        return true;
    if (settings_ == StreamSettings::NextStreetAndLinearMode && !ReadI32(request.loadNextStreet))
        return false;
    return ReadI32(request.linearModeDuring);
}

CalculationStreamReader::Outcome CalculationStreamReader::ReadTree(CalculationRequest& request, qint32 length)
{
    // A zero, negative or oversized length counts as lost sync and is never allocated.
    if (length <= 0 || length > limits_.maxTreeBytes)
        return LostTrack();
    request.tree.resize(length);
    if (!ReadBytes(request.tree.data(), length))
        return Outcome::EndOfInput;
    return Outcome::Request;
}

CalculationStreamReader::Outcome CalculationStreamReader::LostTrack()
{
    // Affects only the next call, which starts by searching; the current request is abandoned.
    searching_ = true;
    return Outcome::Malformed;
}

bool CalculationStreamReader::ReadBytes(char* data, qint64 size)
{
    // Bytes given back are consumed first, and the device supplies only the remainder.
    const qint64 given = std::min<qint64>(size, pending_.size());
    std::memcpy(data, pending_.constData(), size_t(given));
    pending_.remove(0, int(given));
    for (qint64 done = given; done < size;) {
        const qint64 read = input_.read(data + done, size - done);
        if (read < 0)
            return false;
        // Devices that do not block report 0 until more arrives; the others have ended.
        if (read == 0 && !input_.waitForReadyRead(-1))
            return false;
        done += read;
    }
    return true;
}

bool CalculationStreamReader::ReadI32(qint32& value)
{
    char bytes[kWordSize];
    if (!ReadBytes(bytes, kWordSize))
        return false;
    value = WordAt(bytes);
    return true;
}

// Row by row, so that memory grows only with what has arrived.
bool CalculationStreamReader::ReadRestoreRows(qint32 count, std::vector<RestoreInfo>& rows)
{
    char bytes[kRestoreRowSize];
    for (qint32 i = 0; i < count; ++i) {
        if (!ReadBytes(bytes, kRestoreRowSize))
            return false;
        ByteReader in(bytes, kRestoreRowSize);
        RestoreInfo row;
        in.getI32(row.firstValue);
        in.getI32(row.secondValue);
        for (float& value : row.row)
            in.getF32(value);
        // Rows already read stay in rows when a later row fails.
        rows.push_back(row);
    }
    return true;
}

// Prepends, so these bytes come out before any bytes given back earlier.
void CalculationStreamReader::GiveBack(const char* data, int size) { pending_.prepend(data, size); }
