#include "servers/CloudSolver.h"

#include "model/formats/ByteStream.h"
#include "servers/AccountStore.h"
#include "servers/SolvedSituation.h"

#include <cstdio>

namespace {

// The client's end of a solve in the cloud: every progress message is answered with a go-on
// until the server stops; the result and the last Nash distance are kept.
class CollectingPeer final : public StreamPeer {
public:
    explicit CollectingPeer(std::shared_ptr<std::atomic<bool>> stopping) : stopping_(std::move(stopping)) {}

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
    bool ReadAnswer(StreamMessage& answer) override
    {
        answer = ContinueAnswer;
        return !*stopping_;
    }

    QByteArray results;

private:
    std::shared_ptr<std::atomic<bool>> stopping_;
};

} // namespace

CloudSolver::CloudSolver(AccountStore& store, Config config, QObject* parent)
    : QObject(parent), store_(store), config_(std::move(config)), pool_(config_.workers, config_.maxQueued)
{
}

CloudSolver::~CloudSolver() { *stopping_ = true; }

bool CloudSolver::Submit(qint64 situationId, const QByteArray& tree)
{
    CalculationRequest request;
    request.header.accuracy = config_.accuracy;
    // The next street comes with the result: the node downloads hand it out.
    request.loadNextStreet = 1;
    request.tree = tree;
    auto job = [this, situationId, request = std::move(request), stopping = stopping_] {
        CollectingPeer peer(stopping);
        EngineSession(peer, config_.environment).Serve(request);
        if (*stopping)
            return;
        QMetaObject::invokeMethod(
            this, [this, situationId, tree = request.tree, results = peer.results] { Store(situationId, tree, results); },
            Qt::QueuedConnection);
    };
    return pool_.TrySubmit(std::move(job), [] { return true; });
}

void CloudSolver::Store(qint64 situationId, const QByteArray& tree, const QByteArray& results)
{
    SolvedSituation solved;
    if (results.isEmpty() || !solved.Load(tree, results, qint32(situationId))) {
        std::fprintf(stderr, "TrelvikServer: cloud situation %lld could not be solved\n", qlonglong(situationId));
        store_.SetFailed(situationId);
        return;
    }
    store_.SetSolved(situationId, results, solved.NashDistanceText());
}
