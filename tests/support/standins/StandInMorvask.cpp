// A stand-in for the preflop engine Morvask where a test needs a solve that ends at once: it
// speaks the preflop calculation stream, answers a request with one progress message (read
// back: go on or stop), then a result that gives every action of every decision the same
// share of each hand, a Nash block at the tree's top, and leaves one solved-flop file in its
// working folder. A tree it cannot read is refused with sub-code 0. It then waits until its
// input ends.

#include "engine/program/MorvaskProtocol.h"
#include "model/cards/HandTables.h"
#include "model/formats/Zlib.h"
#include "model/preflop/PreflopStrategiesBlock.h"
#include "model/preflop/PreflopTreeBuffer.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

namespace {

bool ReadBytes(char* data, size_t size) { return std::fread(data, 1, size, stdin) == size; }

void WriteBytes(const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void WriteMessage(const StreamMessage& message, const QByteArray& after = QByteArray())
{
    QByteArray bytes;
    ByteWriter out(bytes);
    PutStreamMessage(out, message);
    out.putBytes(after);
    WriteBytes(bytes);
}

// Even shares for every action, and the top's Nash block.
QByteArray EvenStrategies(const std::map<qint32, GameNode*>& nodeById)
{
    std::vector<NodeInfo> records;
    for (const auto& [id, node] : nodeById) {
        NodeInfo record;
        record.id = id;
        if (id == 0) {
            record.hasNashBlock = 1;
            const float distances[kPlayerCount] = {0.3f, 0.6f, 0.9f};
            std::copy(std::begin(distances), std::end(distances), record.nashDistances);
        }
        if (node->parent && node->parent->type == kDecision) {
            record.hasStrategy = record.hasEV = 1;
            std::fill(std::begin(record.baseStrategy), std::end(record.baseStrategy),
                      1.0f / float(node->parent->children.size()));
        }
        if (record.hasStrategy || record.hasNashBlock)
            records.push_back(record);
    }
    QByteArray block;
    AppendPreflopStrategies(records, block);
    return block;
}

bool Serve()
{
    char fixed[kMorvaskFixedHeaderSize];
    MorvaskRequestHeader header;
    if (!ReadBytes(fixed, sizeof fixed))
        return false;
    ByteReader in(fixed, sizeof fixed);
    if (!GetMorvaskRequestHeader(in, header))
        return false;
    std::vector<char> reserved(size_t(header.ReservedSize()));
    qint32 size = 0;
    if (!ReadBytes(reserved.data(), reserved.size()) || !ReadBytes(reinterpret_cast<char*>(&size), 4) || size <= 0)
        return false;
    QByteArray packed(size, '\0');
    QByteArray tree;
    if (!ReadBytes(packed.data(), size_t(size)))
        return false;
    const auto read = InflateBlock(packed, tree)
                          ? ReadPreflopTreeBuffer(tree.constData(), tree.size(), {})
                          : nullptr;
    if (!read) {
        WriteMessage({ErrorMessage, 0, 0});
        return true;
    }
    WriteMessage({ProgressMessage, 50, 0});
    char answer[kStreamMessageSize];
    if (!ReadBytes(answer, sizeof answer))
        return false;
    if (header.saveFlops == 1) {
        QFile flop(QStringLiteral("AhKd2c.bin"));
        if (flop.open(QIODevice::WriteOnly))
            flop.write("a solved flop");
    }
    QByteArray result;
    CompressBlock(EvenStrategies(read->nodeById), result);
    WriteMessage({ResultMessage, qint32(result.size()), 0}, result);
    return true;
}

} // namespace

int main()
{
    InitHandTables();
    QByteArray status;
    ByteWriter(status).putI32(MorvaskReadyStatus);
    WriteBytes(status);
    if (!Serve())
        return 1;
    // Waiting on the input ties its life to the caller's.
    char rest[256];
    while (std::fread(rest, 1, sizeof rest, stdin) > 0) {
    }
    return 0;
}
