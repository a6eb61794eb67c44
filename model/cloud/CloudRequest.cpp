/*
 * Encodes and decodes the byte layouts of cloud messages through ByteWriter and ByteReader: the
 * fixed head, lists of i32 words, 256-byte situation list rows and the two length-prefixed blocks
 * of a downloaded situation. It also turns reply sub-codes into texts and makes the salted login
 * digest. Each writing function has a reading counterpart that walks the same fields in the same
 * order and widths, so a change to one must be mirrored in the other.
 */
#include "model/cloud/CloudRequest.h"

#include <QCryptographicHash>

#include <algorithm>

namespace Cloud {

namespace {

// Shared with the account server: a digest made with other salts never logs in.
const QByteArray kSaltPrefix = QByteArrayLiteral("qhvrtmlzke");
const QByteArray kSaltSuffix = QByteArrayLiteral("wpanx");

// This is the width of the date, status and pack name fields of a situation row; the other fields
// use kFieldSize.
constexpr int kLongFieldSize = 32;

QByteArray Field(const QByteArray& bytes)
{
    // The bytes are cut to 16 and then zero-padded: a 3-byte login becomes 3 bytes and 13 zeros,
    // an empty one becomes 16 zeros, and a 20-byte one keeps its first 16 bytes.
    QByteArray field = bytes.left(kFieldSize);
    field.append(kFieldSize - field.size(), '\0');
    return field;
}

// The text goes out as UTF-8, so the width counts bytes, not characters.
void PutText(ByteWriter& out, const QString& text, int width) { out.putText(text.toUtf8(), width); }

// Reads one block of a download: its length, then that many bytes when they fit.
QByteArray TakeBlock(ByteReader& in)
{
    qint32 size = 0;
    const char* view = nullptr;
    // A length of 0 or below reads nothing after the length word and gives an empty block, as does
    // a length that runs past the data.
    if (!in.getI32(size) || size <= 0 || !in.getView(view, size))
        return QByteArray();
    return QByteArray(view, size);
}

} // namespace

QString ErrorText(qint32 subCode)
{
    switch (subCode) {
    case InitializationError:
        return QStringLiteral("Initialization error");
    case ServerBusy:
        return QStringLiteral("The server is busy, please try again later");
    case AuthorizationError:
        return QStringLiteral("Authorization error");
    case NotFoundData:
        return QStringLiteral("Not found data error");
    case SituationNotFound:
        return QStringLiteral("Situation not found");
    case TreeTooLarge:
        return QStringLiteral("Tree is very large");
    case MonikerExists:
        return QStringLiteral("This moniker already exists");
    // Sub-codes with no case, such as 2 or 6, fall through to here.
    default:
        return kUnknownError;
    }
}

QByteArray LoginDigest(const QString& password)
{
    // MD5 yields 16 bytes, which matches kDigestSize.
    return QCryptographicHash::hash(kSaltPrefix + password.toLatin1() + kSaltSuffix, QCryptographicHash::Md5);
}

// toHex writes two lowercase digits per byte, so 16 bytes give 32 characters.
QString LoginDigestText(const QString& password) { return QString::fromLatin1(LoginDigest(password).toHex()); }

bool IsDigestText(const QString& text)
{
    // Uppercase digits are accepted too, although LoginDigestText writes only lowercase.
    if (text.size() != 2 * kDigestSize)
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
               || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    });
}

QByteArray Words(std::initializer_list<qint32> words)
{
    QByteArray bytes;
    ByteWriter out(bytes);
    for (qint32 word : words)
        out.putI32(word);
    return bytes;
}

void AppendHead(QByteArray& out, const Head& head)
{
    ByteWriter writer(out);
    // The order and widths give 4 + 16 + 16 = 36 bytes, which is kHeadSize; ReadHead reads them
    // back in the same order.
    writer.putI32(head.opcode);
    writer.putBytes(Field(head.login));
    writer.putBytes(Field(head.token));
}

bool ReadHead(ByteReader& in, Head& head)
{
    const char* login = nullptr;
    const char* token = nullptr;
    // Any short read returns false before login and token are set, though the opcode may already
    // hold the word that was read.
    if (!in.getI32(head.opcode) || !in.getView(login, kFieldSize) || !in.getView(token, kFieldSize))
        return false;
    head.login = QByteArray(login, kFieldSize);
    head.token = QByteArray(token, kFieldSize);
    return true;
}

QByteArray FieldText(const QByteArray& field)
{
    // A field with no zero byte, such as a full 16-byte login, is returned whole.
    const int end = field.indexOf('\0');
    return end < 0 ? field : field.left(end);
}

void AppendSituationRecord(QByteArray& out, const SituationRecord& record)
{
    ByteWriter writer(out);
    // The widths sum to 3×16 + 3×16 + 3×16 + 32 + 32 + 16 + 32 = 256 bytes, which is
    // SituationRecord::kSize.
    PutText(writer, record.id, kFieldSize);
    PutText(writer, record.cards, kFieldSize);
    PutText(writer, record.startPot, kFieldSize);
    for (const QString& stack : record.stacks)
        PutText(writer, stack, kFieldSize);
    for (const QString& range : record.ranges)
        PutText(writer, range, kFieldSize);
    PutText(writer, record.createDate, kLongFieldSize);
    PutText(writer, record.status, kLongFieldSize);
    PutText(writer, record.nashDistance, kFieldSize);
    PutText(writer, record.packName, kLongFieldSize);
}

std::vector<SituationRecord> ReadSituationRecords(const QByteArray& payload)
{
    std::vector<SituationRecord> records;
    ByteReader in(payload);
    // The guard checks that a whole 256-byte row lies ahead before any of its fields is read. A
    // 600-byte payload gives two records and leaves 88 bytes unread.
    while (in.remaining() >= SituationRecord::kSize) {
        SituationRecord record;
        in.getText(record.id, kFieldSize);
        in.getText(record.cards, kFieldSize);
        in.getText(record.startPot, kFieldSize);
        for (QString& stack : record.stacks)
            in.getText(stack, kFieldSize);
        for (QString& range : record.ranges)
            in.getText(range, kFieldSize);
        in.getText(record.createDate, kLongFieldSize);
        in.getText(record.status, kLongFieldSize);
        in.getText(record.nashDistance, kFieldSize);
        in.getText(record.packName, kLongFieldSize);
        records.push_back(std::move(record));
    }
    return records;
}

QByteArray EncodeDownloadedSituation(const DownloadedSituation& situation)
{
    QByteArray out;
    ByteWriter writer(out);
    // Each block's length goes first so the decoder can find where the results start; an empty
    // block is written as length 0 with no bytes after it.
    writer.putI32(situation.tree.size());
    writer.putBytes(situation.tree);
    writer.putI32(situation.results.size());
    writer.putBytes(situation.results);
    return out;
}

DownloadedSituation DecodeDownloadedSituation(const QByteArray& payload)
{
    ByteReader in(payload);
    DownloadedSituation situation;
    // Example: a payload that starts with length 0 gives an empty tree, and the results are then
    // read from byte 4.
    situation.tree = TakeBlock(in);
    // A tree block that does not fit leaves no place where the results would start.
    if (in.ok())
        situation.results = TakeBlock(in);
    return situation;
}

} // namespace Cloud
