/*
 * Handles an account's preflop requests to the cloud: sending, listing, downloading, sharing,
 * renaming and deleting situations, and serving a shared situation's solved flops as an archive.
 * Every handler except FlopArchive first resolves the account from the request and answers
 * AuthorizationError when that is negative. SendPreflop inflates and checks the payload, stores a
 * compressed copy with its credentials cleared, adds summary fields in store_, and hands that copy
 * to solver_, which later fills in the results. DownloadPreflop refuses while a record is still
 * queued. Deleting also removes the flops folder that FlopArchive reads by share code.
 */
#include "servers/CloudService.h"

#include "model/cloud/PreflopCloud.h"
#include "model/formats/Zlib.h"
#include "model/preflop/PreflopTreeBuffer.h"
#include "servers/CloudReplies.h"
#include "servers/FlopArchive.h"

#include <QDateTime>
#include <QDir>

#include <algorithm>
#include <functional>
#include <iterator>

using CloudReplies::Amount;
using CloudReplies::Error;
using CloudReplies::Reply;
using CloudReplies::Result;

namespace {

qint32 SituationIdOf(const QByteArray& data)
{
    qint32 id = 0;
    // The id is the first 32-bit field of the request data; the result of getI32 is not checked,
    // and id starts at 0.
    ByteReader(data).getI32(id);
    return id;
}

// The deepest stack another player covers: what can be won or lost at most.
float EffectiveStack(const float (&stacks)[kPlayerCount])
{
    float sorted[kPlayerCount];
    std::copy(std::begin(stacks), std::end(stacks), sorted);
    std::sort(std::begin(sorted), std::end(sorted), std::greater<float>());
    // Sorted largest first, index 1 is the second deepest stack, which needs at least two players:
    // stacks 100, 40 and 250 give 100, since the 250 player can only lose what 100 covers.
    return sorted[1];
}

} // namespace

QByteArray CloudService::SendPreflop(const Request& request)
{
    const qint64 account = AccountOf(request);
    if (account < 0)
        return Error(Cloud::AuthorizationError);
    QByteArray bytes;
    Cloud::PreflopSituationPayload payload;
    // The first 4 bytes of the request data are skipped before inflating, and inflation is capped
    // at the engine's tree-buffer limit. The payload must name a moniker and an oopPlayer in [0,
    // kPlayerCount).
    if (!InflateBlock(request.data.mid(4), bytes, config_.solver.environment.maxTreeBufferBytes)
        || !Cloud::DecodePreflopSituationPayload(bytes, payload) || payload.moniker.isEmpty() || payload.oopPlayer < 0
        || payload.oopPlayer >= kPlayerCount)
        return Error(Cloud::InitializationError);
    const std::unique_ptr<PreflopBufferContents> tree
        = ReadPreflopTreeBuffer(payload.tree.constData(), payload.tree.size(), QStringList());
    // Only trees rooted at the preflop street are accepted.
    if (!tree || tree->rootStreet != kPreflop)
        return Error(Cloud::InitializationError);
    StoredPreflopSituation situation;
    Cloud::PreflopSituationRecord& record = situation.record;
    record.name = QString::fromLatin1(payload.moniker);
    // Names are unique per account, and this is checked before anything is stored.
    if (store_.PreflopNameTaken(account, record.name))
        return Error(Cloud::MonikerExists);
    // The server keeps no token: the copy it stores has none to give away.
    Cloud::ClearPayloadCredentials(bytes);
    // The stored and submitted payload is recompressed from the cleared bytes rather than taken
    // from the request's block.
    if (!CompressBlock(bytes, situation.payload))
        return Error(Cloud::InitializationError);
    // The forced bets are the players' first commitments: the pot before the first action holds them.
    record.startPot = Amount(tree->root->pot);
    // For example, stacks of 100, 40 and 250 store 100.
    record.effectiveStack = Amount(EffectiveStack(tree->playerStacks));
    record.ante = Amount(payload.ante);
    record.smallBlind = Amount(payload.smallBlind);
    record.bigBlind = Amount(payload.bigBlind);
    record.oopPlayer = QString::number(payload.oopPlayer);
    record.createDate = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    const qint64 id = store_.AddPreflopSituation(account, situation);
    if (id < 0)
        return Error(Cloud::InitializationError);
    // When the solver queue refuses the job, the record already added is marked failed rather than
    // left as added, and the client gets ServerBusy.
    if (!solver_.SubmitPreflop(id, situation.payload)) {
        store_.SetPreflopFailed(id);
        return Error(Cloud::ServerBusy);
    }
    return Reply({Cloud::kQueuedReply, 0, 0});
}

QByteArray CloudService::ListPreflop(const Request& request)
{
    const qint64 account = AccountOf(request);
    if (account < 0)
        return Error(Cloud::AuthorizationError);
    QByteArray payload;
    for (const Cloud::PreflopSituationRecord& record : store_.PreflopSituations(account))
        Cloud::AppendPreflopSituationRecord(payload, record);
    // An account with no situations gets NotFoundData instead of an empty result.
    return payload.isEmpty() ? Error(Cloud::NotFoundData) : Result(payload);
}

QByteArray CloudService::DownloadPreflop(const Request& request)
{
    const qint64 account = AccountOf(request);
    if (account < 0)
        return Error(Cloud::AuthorizationError);
    StoredPreflopSituation stored;
    if (!store_.PreflopSituation(account, SituationIdOf(request.data), stored))
        return Error(Cloud::SituationNotFound);
    // A situation still waiting for its solve has no results to hand out yet.
    if (stored.record.status == AccountStore::kQueued)
        return Error(Cloud::ServerBusy);
    return Result(Cloud::EncodeDownloadedPreflopSituation({stored.payload, stored.results}));
}

QByteArray CloudService::ShareFlops(const Request& request)
{
    const qint64 account = AccountOf(request);
    if (account < 0)
        return Error(Cloud::AuthorizationError);
    const QByteArray code = store_.PreflopShareCode(account, SituationIdOf(request.data));
    if (code.isEmpty())
        return Error(Cloud::NotFoundData);
    QByteArray field;
    // The share code fills a fixed kShareCodeSize field, and the reply header announces that size.
    ByteWriter(field).putText(code, Cloud::kShareCodeSize);
    return Reply({ResultMessage, Cloud::kShareCodeSize, 0}, field);
}

QByteArray CloudService::RenamePreflop(const Request& request)
{
    const qint64 account = AccountOf(request);
    if (account < 0)
        return Error(Cloud::AuthorizationError);
    ByteReader in(request.data);
    qint32 id = 0;
    const char* field = nullptr;
    in.getI32(id);
    in.getView(field, Cloud::kMonikerSize);
    // The moniker is a fixed kMonikerSize field, read up to its first NUL or its full size. An
    // all-NUL field gives an empty name, which is refused.
    const QString name = QString::fromLocal8Bit(field, int(qstrnlen(field, Cloud::kMonikerSize)));
    if (name.isEmpty())
        return Error(Cloud::InitializationError);
    // NotFound breaks out to the NotFoundData answer after the switch.
    switch (store_.RenamePreflop(account, id, name)) {
    case AccountStore::Change::Done:
        return Reply({ResultMessage, 0, 0});
    case AccountStore::Change::NameTaken:
        return Error(Cloud::MonikerExists);
    case AccountStore::Change::NotFound:
        break;
    }
    return Error(Cloud::NotFoundData);
}

QByteArray CloudService::DeletePreflop(const Request& request)
{
    const qint64 account = AccountOf(request);
    if (account < 0)
        return Error(Cloud::AuthorizationError);
    const qint32 id = SituationIdOf(request.data);
    if (!store_.DeletePreflop(account, id))
        return Error(Cloud::NotFoundData);
    // The flops folder is removed only after the record is gone. A folder that does not exist is
    // no error for removeRecursively.
    QDir(solver_.FlopsFolder(id)).removeRecursively();
    return Reply({ResultMessage, 0, 0});
}

QByteArray CloudService::FlopArchive(const QString& shareCode)
{
    // No account is checked here: the share code alone selects the situation, and a negative id
    // means no situation has that code.
    const qint64 id = store_.PreflopOfShareCode(shareCode.toLatin1());
    QByteArray archive;
    // An empty array answers both an unknown code and an archive that cannot be written, for
    // example one with no flop files or one larger than maxFlopArchiveBytes.
    if (id < 0 || !WriteFlopArchive(solver_.FlopsFolder(id), config_.maxFlopArchiveBytes, archive))
        return QByteArray();
    return archive;
}
