#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

class ByteReader;
class ByteWriter;

constexpr int kStreetCount = 3;     // flop, turn, river
constexpr int kBetLevelCount = 4;   // the first bet, then the first to third raise
constexpr int kSizeSlotCount = 4;   // alternative sizes offered at one point
constexpr float kAllInSize = 9999.0f;

// One player's bet-size plan. A size is 0 (slot unused), a pot fraction below 9999,
// 9999 for all-in, or a negative fixed amount in chips.
struct BetSizing {
    QString name;
    float sizes[kStreetCount][kBetLevelCount][kSizeSlotCount] = {};
    qint32 maxBets = 4;
    bool firstActionAllIn = false;
    bool lastActionAllIn = true;
    bool roundToNearest = false;
    bool deleteDonkBet = false;
    float roundStep = 1.0f;
    float allInThreshold = 80.0f;

    // The plan used when nothing is stored for player 1..3: a pot-size bet everywhere.
    static BetSizing Default(int playerNumber);
};

// The serial form that tree buffers, stored settings and sizing files carry; the name is not
// part of it.
constexpr int kBetSizingBufferSize = 207;

// Appends the serial form of `plan`.
void WriteBetSizing(ByteWriter& out, const BetSizing& plan);
// Reads one serial form into `plan` (whose name is left alone); false, with `plan` untouched,
// when fewer than kBetSizingBufferSize bytes are left.
bool ReadBetSizing(ByteReader& in, BetSizing& plan);

QByteArray GetBufferFromBetSizing(const BetSizing& plan);
// The plan held by the first kBetSizingBufferSize bytes of `buffer`, with an empty name;
// nothing when the buffer is shorter.
std::optional<BetSizing> GetBetSizingFromBuffer(const QByteArray& buffer);

// The plan of player 1..3 kept in the settings under "BetSizing" and "BetSizingName" followed
// by the number: the default plan when no whole plan is stored, and the stored name, when
// there is one, over the plan's.
BetSizing StoredBetSizing(int playerNumber);

// A sizing file: the magic, then the serial form. Only a regular file of exactly this size
// that starts with the magic counts as one.
constexpr quint32 kBetSizingFileMagic = 0xE3550828u;
constexpr int kBetSizingFileSize = 4 + kBetSizingBufferSize;
// The folder of saved plans, below the working folder.
constexpr char kBetSizingFolder[] = "BetSizings";

// Replaces the file at `path` as a whole; false (the old file intact) when that fails.
bool WriteBetSizingFile(const QString& path, const BetSizing& plan);
// The plan of a sizing file, named after the file's base name (its name up to the first dot);
// nothing when the file is not a sizing file.
std::optional<BetSizing> ReadBetSizingFile(const QString& path);

// A text form of a plan, compared by CompareBetSizing.
struct BetSizingConfig {
    QString name;
    QStringList streetSizes[kStreetCount];
    qint32 maxBets = 0;
    quint8 firstActionAllIn = 0;
    quint8 lastActionAllIn = 0;
    quint8 roundToNearest = 0;
    float roundStep = 0.0f;
    float allInThreshold = 0.0f;
};

// True when everything but the names is equal.
bool CompareBetSizing(const BetSizingConfig& first, const BetSizingConfig& second);
