#pragma once

#include "model/cards/Cards.h"
#include "model/formats/SituationContext.h"
#include "model/settings/BetSizing.h"
#include "model/settings/ICMConfig.h"
#include "model/tree/GameNode.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <map>
#include <memory>

class ByteReader;
class ByteWriter;

// The one binary form of a situation and its game tree: a fixed header (board, stacks,
// pay block, card weights, the three ranges), the root's node record with its descendants,
// the three bet-sizing records, and optionally the path-flops table.
constexpr qint32 TreeBufferVersion = 105;
constexpr int kTreeBufferHeaderSize = 16296;
// Places in the header that readers other than the tree reader take or blank.
constexpr int kTreeBufferCardCountOffset = 4;
constexpr int kTreeBufferBoardCardsOffset = 8;            // i32[5]
constexpr int kTreeBufferStacksOffset = 32;               // f32[3]
constexpr int kTreeBufferStartPotOffset = 44;
constexpr int kTreeBufferCredentialsOffset = 48;          // login, then access token
constexpr int kTreeBufferSituationBlockSize = 128;        // stacks to the end of the pay block
constexpr int kTreeBufferRangesOffset = 384;              // f32[1326] per player
constexpr int kNodeRecordHeadSize = 112;
constexpr int kMinNodeRecordSize = kNodeRecordHeadSize + 4;  // no locked strategies, a child count
constexpr int kNodeNameSize = 32;
constexpr int kLockedStrategySize = 8 + 4 * kComboCount;  // key, then one f32 per hand
constexpr int kSizingNameSize = 16;
constexpr int kSizingRecordSize = kSizingNameSize + kBetSizingBufferSize;
constexpr int kCredentialSize = 16;                       // login and access token, each
constexpr int kMaxPathFlopLength = 512;
// Node records nest as deep as the tree; real trees stay far below this.
constexpr int kMaxNodeRecordDepth = 256;

// Writes and reads tree buffers over a situation context: the writer takes the board, the
// stacks, the pay configuration, the range stubs and the plans from it and fills its node-id
// map; the reader fills the map and the path flops on success only. Readers take the length
// of what they read and refuse damage (anything short, a count that cannot fit, nesting
// deeper than kMaxNodeRecordDepth) with nothing applied.
class TreeBuffer {
public:
    // What a buffer carries beside the tree. Before a read the caller puts the plans and the
    // pay configuration in force here: a buffer that ends after its tree keeps the plans, and
    // the pay fields that its mode does not carry keep their values.
    struct Header {
        qint32 version = 0;
        int cards[kBoardCardCount] = {kNoCard, kNoCard, kNoCard, kNoCard, kNoCard};
        int numCards = 0;
        float playerStacks[kPlayerCount] = {};
        float startPot = 0.0f;
        float cardWeights[kCardCount] = {};
        float ranges[kPlayerCount][kComboCount] = {};
        BetSizing betSizings[kPlayerCount];
        ICMConfig icmConfig;
    };

    explicit TreeBuffer(SituationContext& context) : context_(context) {}

    // Appends the buffer of the tree below nGameNode with login and access token zero, as
    // files, local engines and comparisons get it; returns the bytes appended. Empties the
    // node-id map and the locked-record count first and fills them as it goes.
    int GenTreeBufferWithHeader(GameNode* nGameNode, QByteArray& buff);
    // The same for the calculation and situations servers, with the cloud login and access
    // token in their fields.
    int GenServerTreeBufferWithHeader(GameNode* nGameNode, QByteArray& buff, const QString& login,
                                      const QString& accessToken);
    // Appends the record of nGameNode and its descendants; returns its size.
    int GenTreeBuffer(GameNode* nGameNode, QByteArray& buff);
    // Appends the path-flops table of the context; returns its size.
    int GenPathFlops(QByteArray& buff);

    // Reads a whole buffer of mainsize bytes. On success returns the new tree's root (without
    // parent; the caller owns it), fills header and replaces the node-id map, and the path
    // flops and restore file when the buffer has a table. On a refused header or any damage
    // returns null and leaves header and context as they were.
    GameNode* ReadTreeBufferWithHeader(const char* buff, int mainsize, Header& header);
    // Reads one node record of at most len bytes with its descendants; on success returns the
    // node (whose parent is `parent`; the caller appends it), the bytes consumed in size, and
    // adds the records' ids to the node-id map. Null, with nothing changed, on damage.
    GameNode* ReadTree(const char* buff, int len, int& size, GameNode* parent);
    // Reads a path-flops table of at most len bytes into the path flops and the restore file;
    // size gets the bytes consumed. False, with nothing changed, on damage.
    bool ReadPathFlops(const char* buff, int len, int& size);

    // The pieces of the layout, shared with the preflop module's variant of the buffer.
    using NodeIdMap = std::map<qint32, GameNode*>;
    struct PathFlops {
        std::map<BoardMask, QString> pathFlops;
        QString restoreFilePath;
    };
    // The header with version TreeBufferVersion, the root on rootStreet, and login and access
    // token as given (empty: zeros). header.version is not used.
    static void WriteHeader(ByteWriter& out, const Header& header, qint32 rootStreet, const QByteArray& login,
                            const QByteArray& accessToken);
    static void WriteSizingRecord(ByteWriter& out, const BetSizing& plan);
    // One entry of a path-flops table: mask (-1: the restore file), length, UTF-8 path.
    static void WritePathFlop(ByteWriter& out, BoardMask mask, const QString& path);
    // Header, root record with its descendants, and the three sizing records when anything
    // follows the root record. False on damage; `header`, root and ids are then unspecified.
    static bool ReadTreeParts(ByteReader& in, Header& header, std::unique_ptr<GameNode>& root, NodeIdMap& ids);
    static bool ReadSizingRecord(ByteReader& in, BetSizing& plan);
    static bool ReadPathFlopsTable(ByteReader& in, PathFlops& table);

private:

    int WriteTreeBuffer(GameNode* root, QByteArray& buff, const QByteArray& login, const QByteArray& accessToken);
    void FillRanges(const GameNode* root, Header& header) const;
    void WriteNodeRecord(ByteWriter& out, GameNode* n);
    int WriteLockedStrategies(ByteWriter& out, const GameNode* n);
    void CollectResults(GameNode* n, qint32 id);

    static bool ReadHeader(ByteReader& in, Header& header);
    static std::unique_ptr<GameNode> ReadNodeRecord(ByteReader& in, GameNode* parent, int depth, NodeIdMap& ids);
    static bool ReadLockedStrategy(ByteReader& in, GameNode* n);
    static bool ReadSizingRecords(ByteReader& in, BetSizing* plans);

    SituationContext& context_;
};
