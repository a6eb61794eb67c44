#pragma once

#include "model/formats/ByteStream.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <initializer_list>
#include <vector>

// The framing of every cloud request on port 3919, shared by the program and our server:
// a 36-byte head (opcode, login field, token field) followed by the opcode's request data.
// Replies are 12-byte stream messages; a ResultMessage announces the payload that follows.
namespace Cloud {

constexpr quint16 kPort = 3919;
constexpr int kFieldSize = 16;
constexpr int kHeadSize = 4 + 2 * kFieldSize;
constexpr int kDigestSize = 16;

enum Opcode : qint32 {
    LoginRequest = 0x4be15d0c,
    SituationListRequest = 0x6b009f83,
    SendSituationRequest = 0x2affe52,
    DownloadSituationRequest = 0x127846d3,
    DownloadNodeRequest = qint32(0x8c1cd370),
    DownloadPreflopRequest = 0x657f7645,
    // The preflop requests of the account host; its send shares the postflop send's opcode.
    PreflopListRequest = 0x1c07af15,
    ShareFlopsRequest = 0x61c5073d,
    RenamePreflopRequest = qint32(0x84a2fb08),
    DeletePreflopRequest = qint32(0x8172d524),
};

// Error sub-codes of a cloud reply.
enum ErrorCode : qint32 {
    InitializationError = 0,
    ServerBusy = 1,
    AuthorizationError = 3,
    NotFoundData = 4,
    SituationNotFound = 5,
    TreeTooLarge = 7,
    MonikerExists = 8,
};

// The reply code of a send: the situation waits in the solving queue.
constexpr qint32 kQueuedReply = 1;

// The texts of the sub-codes; "Unknow error" for one without a text.
QString ErrorText(qint32 subCode);
const QString kUnknownError = QStringLiteral("Unknow error");
const QString kConnectionTimeout = QStringLiteral("Connection timeout error");
const QString kConnectionError = QStringLiteral("Connection error");
const QString kDownloadError = QStringLiteral("Download error");

// The login digest: MD5 over salt prefix + password + salt suffix as Latin-1 (a character
// outside Latin-1 counts as a question mark). The salts are shared with the account server.
QByteArray LoginDigest(const QString& password);
// The digest as the program keeps it: 32 lowercase hexadecimal digits.
QString LoginDigestText(const QString& password);
// Whether `text` is 32 hexadecimal digits.
bool IsDigestText(const QString& text);

struct Head {
    qint32 opcode = 0;
    QByteArray login;   // the raw field, cut at 16 bytes
    QByteArray token;   // the raw field: for a login, the 16 digest bytes
};

// The head with each field cut to 16 bytes and zero-padded.
void AppendHead(QByteArray& out, const Head& head);
// Reads a head; the fields keep all 16 bytes.
bool ReadHead(ByteReader& in, Head& head);
// A field's text: its bytes up to the first zero byte.
QByteArray FieldText(const QByteArray& field);

// The data after the head of the download requests: little-endian i32 words.
QByteArray Words(std::initializer_list<qint32> words);

// The data of a node download.
struct NodeReference {
    qint32 situationId = 0;
    qint32 nodeId = 0;
    qint32 card = -1;
};

// One row of the situation list: every field is text, cut to its width.
struct SituationRecord {
    static constexpr int kSize = 256;
    QString id;
    QString cards;
    QString startPot;
    QString stacks[3];
    QString ranges[3];
    QString createDate;
    QString status;
    QString nashDistance;
    QString packName;
};

void AppendSituationRecord(QByteArray& out, const SituationRecord& record);
// Reads every whole record of a list payload; bytes past the last whole record are ignored.
std::vector<SituationRecord> ReadSituationRecords(const QByteArray& payload);

// The payload of a postflop download: the zlib tree buffer and the zlib strategies block,
// each with its length in front; an empty block is sent as length 0.
struct DownloadedSituation {
    QByteArray tree;
    QByteArray results;
};

QByteArray EncodeDownloadedSituation(const DownloadedSituation& situation);
// A block whose length is 0 or less, or does not fit within the payload, is missing.
DownloadedSituation DecodeDownloadedSituation(const QByteArray& payload);

} // namespace Cloud
