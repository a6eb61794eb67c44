/*
 * Serves the cloud's account host and situations host, each a QTcpServer whose admission creates
 * one CloudConnection per socket. A connection reads the fixed head and finds that opcode's Route
 * for its host. It then reads either a fixed number of bytes or a size word plus a block, and
 * calls the route's handler. A handler returns its reply at once, or returns an empty array after
 * handing a build to the downloads pool, whose result comes back to the connection's thread
 * through answerLater. Handlers find the account from the head's token in the AccountStore, and
 * sends are stored and queued to the CloudSolver.
 */
#include "servers/CloudService.h"

#include "engine/program/StreamMessage.h"
#include "engine/program/TreeBufferSituation.h"
#include "model/formats/ByteStream.h"
#include "model/formats/TreeBuffer.h"
#include "model/formats/Zlib.h"
#include "servers/CloudReplies.h"
#include "servers/SolvedSituation.h"

#include <QDateTime>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>

namespace {

using CloudReplies::Amount;
using CloudReplies::Error;
using CloudReplies::Reply;
using CloudReplies::Result;

void Log(const QString& text) { std::fprintf(stderr, "TrelvikServer: %s\n", qPrintable(text)); }

// A refused socket gets no connection object and frees itself once the peer is gone.
void RefuseBusy(QTcpSocket* socket)
{
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->write(Error(Cloud::ServerBusy));
    socket->disconnectFromHost();
}

// Reads one request within the caps, answers it in one write and closes.
class CloudConnection : public QObject {
public:
    // Parented to the service, so a connection still alive is freed together with the service.
    CloudConnection(QTcpSocket* socket, CloudService& service, CloudService::Host host)
        : QObject(&service), socket_(socket), service_(service), host_(host)
    {
        socket_->setParent(this);
        connect(socket_, &QTcpSocket::readyRead, this, &CloudConnection::ReadIncoming);
        connect(socket_, &QTcpSocket::disconnected, this, [this] {
            clientGone_ = true;
            // A download being built still holds this connection: it goes once that is done.
            if (!building_)
                deleteLater();
        });
        deadline_.setSingleShot(true);
        // A timeout answers with the initialization error; Answer does nothing if a reply already
        // went out.
        connect(&deadline_, &QTimer::timeout, this, [this] { Answer(Error(Cloud::InitializationError), "timed out"); });
        deadline_.start(service.Config().requestTimeoutMs);
        ReadIncoming();
    }

private:
    void ReadIncoming()
    {
        if (answered_) {
            socket_->readAll();
            return;
        }
        // Never more than the request still needs is taken in.
        while (!answered_ && socket_->bytesAvailable() > 0) {
            // Reading only Needed() minus what is held keeps received_ at the size the current
            // step asks for. The loop goes on because Parse can raise Needed once the head or the
            // size word is known.
            received_.append(socket_->read(Needed() - received_.size()));
            Parse();
        }
    }

    // The bytes the request needs so far: the head, then what its opcode lays out.
    qsizetype Needed() const
    {
        if (!route_)
            return Cloud::kHeadSize;
        // For example, a route with 12 fixed bytes needs kHeadSize + 12, while a sized block of
        // 500 bytes needs kHeadSize + 4 + 500.
        if (route_->sizedBlock)
            return Cloud::kHeadSize + 4 + blockSize_;
        return Cloud::kHeadSize + route_->fixedBytes;
    }

    void Parse()
    {
        if (received_.size() < Needed())
            return;
        // The head is parsed only once; a set route_ marks that it has been read.
        if (!route_) {
            ByteReader in(received_);
            Cloud::ReadHead(in, request_.head);
            route_ = CloudService::RouteOf(host_, request_.head.opcode);
            // Each host has its own table, so an opcode of the other host is refused here as
            // unknown.
            if (!route_)
                return Answer(Error(Cloud::InitializationError), "an unknown opcode");
            // Knowing the route may raise Needed, so the call waits for more bytes.
            if (received_.size() < Needed())
                return;
        }
        // A zero blockSize_ means the size word has not been read; since sizes of zero or less are
        // refused, zero never stands for a read size.
        if (route_->sizedBlock && blockSize_ == 0) {
            ByteReader in(received_.constData() + Cloud::kHeadSize, 4);
            in.getI32(blockSize_);
            if (blockSize_ <= 0)
                return Answer(Error(Cloud::InitializationError), "a block size out of bounds");
            // The cap applies to the compressed block, before any of its bytes are taken.
            if (blockSize_ > service_.Config().maxTreeBytes)
                return Answer(Error(Cloud::TreeTooLarge), "a tree over the cap");
            if (received_.size() < Needed())
                return;
        }
        // For a sized route the data still begins with the size word, which handlers skip.
        request_.data = received_.mid(Cloud::kHeadSize);
        // The build runs on a pool thread, so its reply is posted to this object's thread before
        // touching the socket.
        request_.answerLater = [this](const QByteArray& reply) {
            QMetaObject::invokeMethod(this, [this, reply] { Built(reply); }, Qt::QueuedConnection);
        };
        // An empty reply means the handler passed its work to AnswerLater.
        const QByteArray reply = (service_.*route_->handler)(request_);
        if (!reply.isEmpty()) {
            Answer(reply, nullptr);
            return;
        }
        // While building, the disconnected handler leaves this object alive, and the deadline
        // stops so a slow build is not answered with a timeout.
        building_ = true;
        deadline_.stop();
    }

    void Built(const QByteArray& reply)
    {
        building_ = false;
        // If the client left during the build, its reply is dropped and only the object is freed.
        if (clientGone_)
            deleteLater();
        else
            Answer(reply, nullptr);
    }

    void Answer(const QByteArray& reply, const char* refusal)
    {
        // Only the first reply is written; later timeouts or builds are ignored.
        if (answered_)
            return;
        answered_ = true;
        deadline_.stop();
        if (refusal)
            Log(QStringLiteral("%1 refused: %2").arg(socket_->peerAddress().toString(), QLatin1String(refusal)));
        // disconnectFromHost lets the reply flush before closing, and the disconnected handler
        // then deletes this connection.
        socket_->write(reply);
        socket_->disconnectFromHost();
    }

    QTcpSocket* socket_;
    CloudService& service_;
    const CloudService::Host host_;
    QTimer deadline_;
    QByteArray received_;
    CloudService::Request request_;
    const CloudService::Route* route_ = nullptr;
    qint32 blockSize_ = 0;
    bool answered_ = false;
    bool building_ = false;
    bool clientGone_ = false;
};

// The range column: the share of the 1326 hands the player holds, in percent.
QString RangeShare(const float* range)
{
    // Sums the per-combo weights; for example, full weight on 663 combos gives 100 × 663 / 1326 =
    // 50.0%.
    double weight = 0.0;
    for (int combo = 0; combo < kComboCount; ++combo)
        weight += double(range[combo]);
    return QString::number(100.0 * weight / kComboCount, 'f', 1) + QLatin1Char('%');
}

// What the list shows of a tree that was sent.
Cloud::SituationRecord Describe(const TreeBufferSituation& situation)
{
    Cloud::SituationRecord record;
    const TreeBuffer::Header& header = situation.Header();
    QStringList cards;
    for (int slot = 0; slot < situation.CardCount(); ++slot)
        cards << CardToString(header.cards[slot]);
    record.cards = cards.join(QLatin1Char(' '));
    record.startPot = Amount(header.startPot);
    for (int p = 0; p < kPlayerCount; ++p) {
        record.stacks[p] = Amount(header.playerStacks[p]);
        // Players out of the hand show "-" instead of a share.
        record.ranges[p] = situation.InHand(p) ? RangeShare(header.ranges[p]) : QStringLiteral("-");
    }
    // Date and pack name are taken at send time in UTC, and the pack is named by year and month.
    record.createDate = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    record.packName = QStringLiteral("Pack %1").arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM")));
    return record;
}

} // namespace

const CloudService::Route* CloudService::RouteOf(Host host, qint32 opcode)
{
    // The same send opcode is served by SendPreflop here and by Send on the situations host. A
    // fixed size of 4 carries one 32-bit id, and rename adds the moniker to it.
    static const Route account[] = {
        {Cloud::LoginRequest, 0, false, &CloudService::Login},
        // The account host's send is the preflop one.
        {Cloud::SendSituationRequest, 0, true, &CloudService::SendPreflop},
        {Cloud::PreflopListRequest, 0, false, &CloudService::ListPreflop},
        {Cloud::DownloadPreflopRequest, 4, false, &CloudService::DownloadPreflop},
        {Cloud::ShareFlopsRequest, 4, false, &CloudService::ShareFlops},
        {Cloud::RenamePreflopRequest, 4 + Cloud::kMonikerSize, false, &CloudService::RenamePreflop},
        {Cloud::DeletePreflopRequest, 4, false, &CloudService::DeletePreflop},
    };
    static const Route situations[] = {
        {Cloud::SituationListRequest, 0, false, &CloudService::List},
        {Cloud::SendSituationRequest, 0, true, &CloudService::Send},
        {Cloud::DownloadSituationRequest, 4, false, &CloudService::Download},
        {Cloud::DownloadNodeRequest, 12, false, &CloudService::DownloadNode},
    };
    // Linear search that returns the first route with the opcode, or null.
    const auto find = [opcode](const auto& routes) -> const Route* {
        for (const Route& route : routes)
            if (route.opcode == opcode)
                return &route;
        return nullptr;
    };
    return host == Host::Account ? find(account) : find(situations);
}

// Members are built in declaration order, so config_ is ready before store_ and solver_ read from
// it.
CloudService::CloudService(CloudServiceConfig config, QObject* parent)
    : QObject(parent),
      config_(std::move(config)),
      store_(config_.store),
      solver_(store_, config_.solver),
      downloads_(config_.downloadWorkers, config_.admission.maxConnections),
      accountAdmission_(
          QStringLiteral("cloud account service"), config_.admission,
          [this](QTcpSocket* socket) { return new CloudConnection(socket, *this, Host::Account); }, &RefuseBusy),
      situationsAdmission_(
          QStringLiteral("cloud situations service"), config_.admission,
          [this](QTcpSocket* socket) { return new CloudConnection(socket, *this, Host::Situations); }, &RefuseBusy)
{
    accountAdmission_.Serve(account_);
    situationsAdmission_.Serve(situations_);
}

bool CloudService::Listen(QString& error)
{
    // The store is opened before either host listens, so no request reaches an unopened database.
    if (!store_.Open(error))
        return false;
    // The situations host binds to the port the account host actually got, so with port 0 both
    // share one free port.
    if (!account_.listen(config_.accountAddress, config_.port)
        || !situations_.listen(config_.situationsAddress, account_.serverPort())) {
        error = QStringLiteral("the cloud service cannot listen on port %1: %2")
                    .arg(config_.port)
                    .arg(account_.isListening() ? situations_.errorString() : account_.errorString());
        return false;
    }
    // Situations left queued by an earlier run are handed to the solver again.
    for (const auto& queued : store_.Queued())
        solver_.Submit(queued.first, queued.second);
    for (const auto& queued : store_.QueuedPreflop())
        solver_.SubmitPreflop(queued.first, queued.second);
    return true;
}

QStringList CloudService::Endpoints() const
{
    return {QStringLiteral("cloud account service on %1 port %2").arg(account_.serverAddress().toString()).arg(Port()),
            QStringLiteral("cloud situations service on %1 port %2")
                .arg(situations_.serverAddress().toString())
                .arg(situations_.serverPort())};
}

qint64 CloudService::AccountOf(const Request& request)
{
    // A request carries its access token in the head's token field.
    return store_.AccountOf(Cloud::FieldText(request.head.token));
}

bool CloudService::TreeHasValidToken(const QByteArray& compressedTree)
{
    QByteArray tree;
    // The token sits right after the login in the tree's credentials, each kCredentialSize long,
    // so the inflated tree must reach at least tokenEnd.
    const qsizetype tokenEnd = kTreeBufferCredentialsOffset + 2 * kCredentialSize;
    if (!InflateBlock(compressedTree, tree, config_.solver.environment.maxTreeBufferBytes) || tree.size() < tokenEnd)
        return false;
    return store_.AccountOf(Cloud::FieldText(tree.mid(tokenEnd - kCredentialSize, kCredentialSize))) >= 0;
}

QByteArray CloudService::Login(const Request& request)
{
    // In a login the head's token field carries the digest, passed on as received.
    const QByteArray token = store_.Login(Cloud::FieldText(request.head.login), request.head.token);
    return token.isEmpty() ? Error(Cloud::InitializationError) : Result(token);
}

QByteArray CloudService::List(const Request& request)
{
    const qint64 account = AccountOf(request);
    if (account < 0)
        return Error(Cloud::AuthorizationError);
    QByteArray payload;
    for (const Cloud::SituationRecord& record : store_.Situations(account))
        Cloud::AppendSituationRecord(payload, record);
    // An account without situations gets NotFoundData rather than an empty result.
    return payload.isEmpty() ? Error(Cloud::NotFoundData) : Result(payload);
}

QByteArray CloudService::Send(const Request& request)
{
    const qint64 account = AccountOf(request);
    if (account < 0)
        return Error(Cloud::AuthorizationError);
    StoredSituation situation;
    // mid(4) skips the block's size word.
    situation.tree = WithoutCredentials(request.data.mid(4));
    TreeBufferSituation tree;
    // The tree is loaded to check it and to fill the record the list shows.
    if (situation.tree.isEmpty() || !tree.Load(situation.tree, config_.solver.environment.maxTreeBufferBytes))
        return Error(Cloud::InitializationError);
    situation.record = Describe(tree);
    const qint64 id = store_.AddSituation(account, situation);
    if (id < 0)
        return Error(Cloud::InitializationError);
    // A tree the solver does not take is marked failed, so Queued does not return it after a
    // restart.
    if (!solver_.Submit(id, situation.tree)) {
        store_.SetFailed(id);
        return Error(Cloud::ServerBusy);
    }
    return Reply({Cloud::kQueuedReply, 0, 0});
}

QByteArray CloudService::Download(const Request& request)
{
    ByteReader in(request.data);
    qint32 id = 0;
    in.getI32(id);
    const qint64 account = AccountOf(request);
    if (account < 0)
        return Error(Cloud::AuthorizationError);
    StoredSituation stored;
    if (!store_.Situation(account, id, stored))
        return Error(Cloud::SituationNotFound);
    // Only a queued situation is refused as busy; any other status goes on to the build.
    if (stored.record.status == AccountStore::kQueued)
        return Error(Cloud::ServerBusy);
    // The stored situation is captured by value, so the build owns its copy off the socket thread.
    return AnswerLater(request, [stored, id] {
        SolvedSituation solved;
        if (!solved.Load(stored.tree, stored.results, id))
            return Error(Cloud::InitializationError);
        return Result(Cloud::EncodeDownloadedSituation(solved.Situation()));
    });
}

QByteArray CloudService::DownloadNode(const Request& request)
{
    ByteReader in(request.data);
    Cloud::NodeReference node;
    in.getI32(node.situationId);
    in.getI32(node.nodeId);
    in.getI32(node.card);
    const qint64 account = AccountOf(request);
    if (account < 0)
        return Error(Cloud::AuthorizationError);
    StoredSituation stored;
    // A node can be downloaded only from a solved situation; any other status reads as not found.
    if (!store_.Situation(account, node.situationId, stored) || stored.record.status != AccountStore::kSolved)
        return Error(Cloud::SituationNotFound);
    return AnswerLater(request, [stored, node] {
        SolvedSituation solved;
        Cloud::DownloadedSituation download;
        if (!solved.Load(stored.tree, stored.results, node.situationId) || !solved.Node(node.nodeId, node.card, download))
            return Error(Cloud::SituationNotFound);
        return Result(Cloud::EncodeDownloadedSituation(download));
    });
}

QByteArray CloudService::AnswerLater(const Request& request, std::function<QByteArray()> build)
{
    // The job runs on a downloads thread and passes the build's reply to answerLater.
    auto job = [answer = request.answerLater, build = std::move(build)] { answer(build()); };
    // The wanted check always says yes, so a download is built even after its client has left, and
    // Built then only frees the connection.
    if (!downloads_.TrySubmit(std::move(job), [] { return true; }))
        return Error(Cloud::ServerBusy);
    // An empty reply tells the connection to wait for answerLater.
    return QByteArray();
}
