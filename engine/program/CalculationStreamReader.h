#pragma once

#include "engine/program/StreamMessage.h"
#include "model/formats/RestoreInfo.h"

#include <QByteArray>
#include <QtGlobal>

#include <vector>

class QIODevice;

// The 4-byte header of a request: algorithm, accuracy, compression level, flags.
struct StreamHeader {
    quint8 algorithm = 0;
    quint8 accuracy = 0;
    quint8 compressionLevel = 0;
    quint8 flags = 0;
};

// The settings integers between the header and the tree: the local engines take
// loadNextStreet and linearModeDuring, the river server linearModeDuring alone, the
// calculation server none.
enum class StreamSettings { NextStreetAndLinearMode, LinearModeOnly, None };

// How a request opens: with the session tag and the header (or restore block), or, in the
// calculation server's older exchange, directly with the tree's length.
enum class StreamOpening { TagAndHeader, TreeOnly };

// What the reader accepts before it allocates anything.
struct StreamLimits {
    qint32 maxTreeBytes = qint32(1) << 28;
    qint32 maxRestoreRows = kMaxRestoreRows;
};

// One request of the calculation stream.
struct CalculationRequest {
    StreamHeader header;
    bool restoreRequested = false;   // a restore block came in place of the header
    qint32 restoreValues[2] = {};    // of the restore block, when it carries rows
    std::vector<RestoreInfo> restoreRows;
    qint32 loadNextStreet = 0;
    qint32 linearModeDuring = 0;
    QByteArray tree;                 // the zlib stream of the tree buffer
};

// Reads the client's side of the calculation stream from a device that blocks until bytes
// arrive: requests, and the answers to progress messages. Announced lengths are checked
// before anything is allocated.
//
// Damage whose extent is unknown (a wrong session tag, a tree length or restore row count
// out of bounds) is reported once as Malformed; the next call then skips bytes until the
// session tag appears and reads the request that follows it.
//
// A restore block whose board had no restore rows is the bare marker, followed directly by
// the settings integers. After the marker, three words that read as settings integers and
// a tree length (loadNextStreet 0 or 1, linearModeDuring 0..100, a length within bounds)
// followed by a zlib header are taken as that bare form; anything else as restore values,
// a row count and the rows. With linearModeDuring alone, two such words do.
class CalculationStreamReader {
public:
    enum class Outcome { Request, Malformed, EndOfInput };

    explicit CalculationStreamReader(QIODevice& input,
                                     StreamSettings settings = StreamSettings::NextStreetAndLinearMode,
                                     StreamLimits limits = StreamLimits(),
                                     StreamOpening opening = StreamOpening::TagAndHeader)
        : input_(input), settings_(settings), limits_(limits), opening_(opening)
    {
    }

    // The next request; EndOfInput when the input ends, also in the middle of a request.
    Outcome Next(CalculationRequest& request);
    // The 12-byte answer to a progress message; false when the input ends.
    bool ReadAnswer(StreamMessage& answer);
    // Exactly `size` bytes, for a stream whose requests have another layout (the preflop
    // engine's); false when the input ends first.
    bool ReadBytes(char* data, qint64 size);
    bool ReadI32(qint32& value);

private:
    Outcome ReadSessionTag();
    Outcome ReadAfterRestoreMarker(CalculationRequest& request);
    Outcome ReadSettingsAndTree(CalculationRequest& request);
    Outcome ReadTree(CalculationRequest& request, qint32 length);
    Outcome LostTrack();
    bool ReadRestoreRows(qint32 count, std::vector<RestoreInfo>& rows);
    void GiveBack(const char* data, int size);

    bool ReadSettings(CalculationRequest& request);

    QIODevice& input_;
    StreamSettings settings_;
    StreamLimits limits_;
    StreamOpening opening_;
    QByteArray pending_;      // bytes read ahead and given back, read before the device
    bool searching_ = false;  // skipping bytes until the session tag
};
