#pragma once

#include "model/cloud/CloudRequest.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <vector>

// The preflop side of the cloud framing: what the preflop window sends, lists and downloads
// on the account host, and what that host keeps.
namespace Cloud {

constexpr int kMonikerSize = 128;
// A name keeps two bytes of its field free.
constexpr int kMaxMonikerLength = 126;
constexpr int kShareCodeSize = 32;
// The payload's fixed head before its preflop tree buffer.
constexpr int kPreflopPayloadHeadSize = kMonikerSize + 16;

// One row of the preflop situation list: every field is text, cut to its width.
struct PreflopSituationRecord {
    static constexpr int kSize = 400;
    QString id;
    QString name;
    QString startPot;
    QString effectiveStack;
    QString ante;
    QString smallBlind;
    QString bigBlind;
    QString oopPlayer;
    QString createDate;
    QString status;
    QString nashDistance;
    QString renameAllowed;   // "t" or "f"
    QString deleteAllowed;
    QString shareAllowed;
    QString flops;
};

void AppendPreflopSituationRecord(QByteArray& out, const PreflopSituationRecord& record);
// Every whole record of a list payload; bytes past the last whole record are ignored.
std::vector<PreflopSituationRecord> ReadPreflopSituationRecords(const QByteArray& payload);

// What a preflop send carries, compressed: the name, the forced bets, the first player after
// the flop and the preflop tree buffer.
struct PreflopSituationPayload {
    QByteArray moniker;   // Latin-1, at most kMaxMonikerLength bytes are kept
    float ante = 0.0f;
    float smallBlind = 0.0f;
    float bigBlind = 0.0f;
    qint32 oopPlayer = 0;
    QByteArray tree;      // the preflop tree buffer
};

QByteArray EncodePreflopSituationPayload(const PreflopSituationPayload& payload);
// False when the bytes are shorter than the fixed head.
bool DecodePreflopSituationPayload(const QByteArray& bytes, PreflopSituationPayload& payload);
// The login and access-token fields of the payload's tree buffer set to zero, when it has them.
void ClearPayloadCredentials(QByteArray& payload);

// A preflop download: the zlib payload and the zlib preflop strategies block, each behind its
// length; a block that is not there has length 0.
struct DownloadedPreflopSituation {
    QByteArray payload;
    QByteArray strategies;
};

QByteArray EncodeDownloadedPreflopSituation(const DownloadedPreflopSituation& download);
// False for a damaged download: a negative length, a block that runs past the bytes, bytes
// left over after the second block.
bool DecodeDownloadedPreflopSituation(const QByteArray& bytes, DownloadedPreflopSituation& download);

} // namespace Cloud
