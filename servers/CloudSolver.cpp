/*
 * Runs cloud solves on a worker pool and writes their outcomes back to the account store. Submit
 * runs an EngineSession against a CollectingPeer. SubmitPreflop runs MorvaskRun into the
 * situation's flops folder. Both jobs run on pool threads and post their outcome with a queued
 * invokeMethod, so Store and StorePreflop, which touch store_, run on this object's thread. A
 * shared stopping flag, raised by the destructor, makes running jobs stop answering the engine and
 * drop their outcome instead of posting it.
 */
#include "servers/CloudSolver.h"

#include "model/cloud/PreflopCloud.h"
#include "model/formats/ByteStream.h"
#include "model/formats/Zlib.h"
#include "model/preflop/PreflopStrategiesBlock.h"
#include "model/preflop/PreflopTreeBuffer.h"
#include "servers/AccountStore.h"
#include "servers/FlopArchive.h"
#include "servers/MorvaskRun.h"
#include "servers/SolvedSituation.h"

#include <QDir>

#include <cstdio>

namespace {

// The client's end of a solve in the cloud: every progress message is answered with a go-on
// until the server stops; the result and the last Nash distance are kept.
class CollectingPeer final : public StreamPeer {
public:
    explicit CollectingPeer(std::shared_ptr<std::atomic<bool>> stopping) : stopping_(std::move(stopping)) {}

    // Scans the engine's stream for a ResultMessage and copies its `a` bytes as the results. An
    // ErrorMessage, or a result view that cannot be read, ends the scan with results left as they
    // were.
    void Write(const QByteArray& bytes) override
    {
        ByteReader in(bytes);
        StreamMessage message;
        while (GetStreamMessage(in, message)) {
            if (message.code == ResultMessage) {
                const char* view = nullptr;
                if (in.getView(view, message.a))
                    results = QByteArray(view, message.a);
                return;
            }
            if (message.code == ErrorMessage)
                return;
        }
    }
    // Every question from the engine gets ContinueAnswer; returning false once stopping is set is
    // what ends the session early.
    bool ReadAnswer(StreamMessage& answer) override
    {
        answer = ContinueAnswer;
        return !*stopping_;
    }

    // Empty unless a ResultMessage arrived; Store treats empty results as a failed solve.
    QByteArray results;

private:
    // Shared with every job by value, so the flag stays alive for as long as any job holds it.
    std::shared_ptr<std::atomic<bool>> stopping_;
};

// The compressed preflop tree buffer of a stored payload; empty when it is damaged.
QByteArray PreflopTreeOf(const QByteArray& payload, qsizetype maxBytes)
{
    // Inflates the stored payload, decodes it and recompresses only its tree. If any step fails,
    // the result is empty, which SubmitPreflop reports as a damaged payload.
    QByteArray bytes;
    Cloud::PreflopSituationPayload decoded;
    QByteArray packed;
    if (!InflateBlock(payload, bytes, maxBytes) || !Cloud::DecodePreflopSituationPayload(bytes, decoded)
        || !CompressBlock(decoded.tree, packed))
        return QByteArray();
    return packed;
}

// Whether the zlib strategies block fits the zlib tree; its Nash distance as the list keeps it
// (twice the players' mean, which the list shows halved), empty when it has none.
bool CheckPreflopResults(const QByteArray& tree, const QByteArray& results, qsizetype maxBytes, QString& nashDistance)
{
    QByteArray treeBytes;
    QByteArray block;
    if (!InflateBlock(tree, treeBytes, maxBytes) || !InflateBlock(results, block, maxBytes))
        return false;
    const std::unique_ptr<PreflopBufferContents> read
        = ReadPreflopTreeBuffer(treeBytes.constData(), treeBytes.size(), QStringList());
    if (!read || !ReadPreflopStrategies(read->nodeById, block.constData(), block.size()))
        return false;
    // nashDistance stays empty unless some node has a strategy at key 0 with a Nash block. The
    // first such node the loop meets gives the value.
    nashDistance.clear();
    for (const auto& [id, node] : read->nodeById) {
        const auto entry = node->strategies.find(0);
        if (entry != node->strategies.end() && entry->second.hasNashBlock == 1) {
            // Four decimals: an epsilon of 0.01234 is kept as "0.0123".
            nashDistance = QString::number(double(PreflopNashEpsilon(entry->second)), 'f', 4);
            break;
        }
    }
    return true;
}

} // namespace

CloudSolver::CloudSolver(AccountStore& store, Config config, QObject* parent)
    : QObject(parent), store_(store), config_(std::move(config)), pool_(config_.workers, config_.maxQueued)
{
}

// This only raises the flag. pool_, declared last, is destroyed first.
CloudSolver::~CloudSolver() { *stopping_ = true; }

bool CloudSolver::Submit(qint64 situationId, const QByteArray& tree)
{
    CalculationRequest request;
    request.header.accuracy = config_.accuracy;
    // The next street comes with the result: the node downloads hand it out.
    request.loadNextStreet = 1;
    request.tree = tree;
    // The job captures its own copy of the stopping pointer and of the request, so neither depends
    // on the caller's locals.
    auto job = [this, situationId, request = std::move(request), stopping = stopping_] {
        CollectingPeer peer(stopping);
        EngineSession(peer, config_.environment).Serve(request);
        // A stopped solve posts nothing back.
        if (*stopping)
            return;
        // Queued to this object's thread, so Store runs where store_ is used rather than on the
        // worker.
        QMetaObject::invokeMethod(
            this, [this, situationId, tree = request.tree, results = peer.results] { Store(situationId, tree, results); },
            Qt::QueuedConnection);
    };
    // Returns false when the pool refuses the job; the second argument always returns true.
    return pool_.TrySubmit(std::move(job), [] { return true; });
}

void CloudSolver::Store(qint64 situationId, const QByteArray& tree, const QByteArray& results)
{
    SolvedSituation solved;
    // An engine that gave no result, and a result that SolvedSituation cannot load against the
    // tree, both mark the situation failed.
    if (results.isEmpty() || !solved.Load(tree, results, qint32(situationId))) {
        std::fprintf(stderr, "TrelvikServer: cloud situation %lld could not be solved\n", qlonglong(situationId));
        store_.SetFailed(situationId);
        return;
    }
    store_.SetSolved(situationId, results, solved.NashDistanceText());
}

QString CloudSolver::FlopsFolder(qint64 situationId) const
{
    // For example, situation 42 gets preflopFlopsFolder/42.
    return QDir(config_.preflopFlopsFolder).filePath(QString::number(situationId));
}

bool CloudSolver::SubmitPreflop(qint64 situationId, const QByteArray& payload)
{
    MorvaskRun run;
    run.program = config_.preflopEngine;
    run.folder = FlopsFolder(situationId);
    run.accuracy = config_.accuracy;
    const qsizetype maxBytes = config_.environment.maxTreeBufferBytes;
    auto job = [this, situationId, payload, run, maxBytes, stopping = stopping_] {
        const QByteArray tree = PreflopTreeOf(payload, maxBytes);
        QByteArray results;
        QString failure = QStringLiteral("its payload is damaged");
        QString nashDistance;
        // Flops of an earlier try of the same situation are not this solve's.
        QDir(run.folder).removeRecursively();
        // A damaged payload skips the run, and failure keeps its default text.
        bool solved = !tree.isEmpty() && run.Solve(tree, *stopping, results, failure);
        // A run that reports success is still checked against its tree, and a mismatch counts as a
        // failure.
        if (solved && !CheckPreflopResults(tree, results, maxBytes, nashDistance)) {
            failure = QStringLiteral("its results do not fit its tree");
            solved = false;
        }
        // A stopped solve posts nothing, whatever its outcome.
        if (*stopping)
            return;
        if (!solved) {
            std::fprintf(stderr, "TrelvikServer: cloud preflop situation %lld could not be solved: %s\n",
                         qlonglong(situationId), qPrintable(failure));
            // Failures post empty results, which StorePreflop reads as the failure signal.
            results.clear();
        }
        QMetaObject::invokeMethod(
            this, [this, situationId, results, nashDistance] { StorePreflop(situationId, results, nashDistance); },
            Qt::QueuedConnection);
    };
    return pool_.TrySubmit(std::move(job), [] { return true; });
}

void CloudSolver::StorePreflop(qint64 situationId, const QByteArray& results, const QString& nashDistance)
{
    const QString folder = FlopsFolder(situationId);
    // Empty results mean failure: the record is marked as failed, and any flops the run left are
    // removed.
    if (results.isEmpty()) {
        store_.SetPreflopFailed(situationId);
        QDir(folder).removeRecursively();
        return;
    }
    // A situation deleted while it was solved leaves no flops behind.
    if (!store_.SetPreflopSolved(situationId, results, nashDistance, CountFlopFiles(folder)))
        QDir(folder).removeRecursively();
}
