#pragma once

#include "engine/StreamMessage.h"

#include <QByteArray>
#include <QtGlobal>

class QIODevice;

// The 4-byte header of a request: algorithm, accuracy, compression level, flags.
struct StreamHeader {
    quint8 algorithm = 0;
    quint8 accuracy = 0;
    quint8 compressionLevel = 0;
    quint8 flags = 0;
};

// One request of the calculation stream.
struct CalculationRequest {
    StreamHeader header;
    bool restoreRequested = false;   // a restore block came in place of the header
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
// a row count and the rows.
class CalculationStreamReader {
public:
    enum class Outcome { Request, Malformed, EndOfInput };

    static constexpr qint32 kMaxTreeBytes = qint32(1) << 28;
    static constexpr qint32 kMaxRestoreRows = (qint32(1) << 30) / kRestoreRowSize;

    explicit CalculationStreamReader(QIODevice& input) : input_(input) {}

    // The next request; EndOfInput when the input ends, also in the middle of a request.
    Outcome Next(CalculationRequest& request);
    // The 12-byte answer to a progress message; false when the input ends.
    bool ReadAnswer(StreamMessage& answer);

private:
    Outcome ReadSessionTag();
    Outcome ReadAfterRestoreMarker(CalculationRequest& request);
    Outcome ReadSettingsAndTree(CalculationRequest& request);
    Outcome ReadTree(CalculationRequest& request, qint32 length);
    Outcome LostTrack();
    bool ReadBytes(char* data, qint64 size);
    bool ReadI32(qint32& value);
    bool Skip(qint64 size);
    void GiveBack(const char* data, int size);

    QIODevice& input_;
    QByteArray pending_;      // bytes read ahead and given back, read before the device
    bool searching_ = false;  // skipping bytes until the session tag
};
