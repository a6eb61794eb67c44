#include "engine/preflop/PreflopSolver.h"

#include "engine/solver/SolverLocks.h"
#include "engine/solver/StallWatch.h"

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>

namespace {

constexpr int kMostDepth = 200;          // preflop nodes on one line at most
constexpr int kMostThreads = 256;
constexpr double kAlpha = 1.5;           // discounting of positive regrets
constexpr double kGamma = 2.0;           // weighting of later strategies in the average
// What the hand-rank table holds, through which the card abstraction ranks hands.
constexpr qint64 kRankTableBytes = qint64(124) << 20;
// Sampled passes measure once their training since the last measurement took this many times
// as long as that measurement.
constexpr double kTrainingPerMeasure = 4.0;

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

int ActiveMask(const GameNode* n)
{
    int mask = 0;
    for (int p = 0; p < kPlayerCount; ++p)
        if (n->folded[p] == 0)
            mask |= 1 << p;
    return mask;
}

int CountBits(int mask)
{
    int count = 0;
    for (; mask; mask &= mask - 1)
        ++count;
    return count;
}

double WeightedSum(const std::vector<float>& weights, const std::vector<float>& values)
{
    double sum = 0.0;
    for (size_t h = 0; h < weights.size() && h < values.size(); ++h)
        sum += double(weights[h]) * double(values[h]);
    return sum;
}

QString PlayerText(int player) { return QStringLiteral("Player%1").arg(player + 1); }

} // namespace

QString SubgameForm::Text() const
{
    if (!Sampled())
        return QStringLiteral("full passes");
    const QString figures = compressionLevel > 0 ? QStringLiteral(", compression level %1").arg(compressionLevel)
                                                 : QString();
    const QString hands = handBuckets > 0 ? QStringLiteral(", %1 hand buckets").arg(handBuckets) : QString();
    if (abstractionLevel >= CardAbstraction::Perfect)
        return QStringLiteral("sampled passes, a strategy per card") + hands + figures;
    return QStringLiteral("sampled passes, card abstraction level %1").arg(abstractionLevel) + hands + figures;
}

PreflopSolver::PreflopSolver(const PreflopInput& input) : input_(input), deal_(input.flops)
{
    const GameNode* root = input.root;
    if (!root || root->street != kPreflop) {
        error_ = QStringLiteral("The tree does not start before the flop");
        return;
    }
    if (!(std::isfinite(input.startPot) && input.startPot >= 0.0f)) {
        error_ = QStringLiteral("Bad start pot");
        return;
    }
    if (input.payConfig.mode != ICMConfig::NoIcm && input.payConfig.mode != ICMConfig::Rake) {
        error_ = QStringLiteral("The preflop game is played for chips");
        return;
    }
    rootPot_ = input.startPot + root->Bets[0] + root->Bets[1] + root->Bets[2];
    if (!(rootPot_ > 0.0f) || std::abs(root->pot - rootPot_) > 0.01f * std::max(1.0f, rootPot_)) {
        error_ = QStringLiteral("The pot is not the start pot and the bets");
        return;
    }
    if (deal_.Flops().empty()) {
        error_ = QStringLiteral("No flop to deal");
        return;
    }
    inHandMask_ = ActiveMask(root);
    if (CountBits(inHandMask_) < 2) {
        error_ = QStringLiteral("Fewer than two players in the hand");
        return;
    }
    // A player who folded before the root keeps the hand he folded, where his range says
    // what it was: it is dead, as at a real table.
    dealtMask_ = inHandMask_;
    for (int p = 0; p < kPlayerCount; ++p) {
        const bool hasRange = input.ranges[size_t(p)].size() == size_t(kComboCount);
        if (!(inHandMask_ & (1 << p))) {
            if (hasRange)
                hands_[size_t(p)] = PlayerHands(input.ranges[size_t(p)], 0);
            if (hands_[size_t(p)].Count() > 0)
                dealtMask_ |= 1 << p;
            continue;
        }
        if (!hasRange) {
            error_ = PlayerText(p) + QStringLiteral(" has no range");
            return;
        }
        hands_[size_t(p)] = PlayerHands(input.ranges[size_t(p)], 0);
        if (hands_[size_t(p)].Count() == 0) {
            error_ = PlayerText(p) + QStringLiteral(" has no hand in range");
            return;
        }
    }
    const double missing = MissingShare();
    if (!(missing > 0.0)) {
        error_ = QStringLiteral("Every listed flop touches the players' hands");
        return;
    }
    flopScale_ = 1.0 / missing;
    const auto forms = StrategyStorage::FormsOfLevel(input.compressionLevel);
    strategies_ = StrategyStorage(forms[0], forms[1]);
    pool_ = std::make_unique<TaskPool>(std::clamp(input_.threadCount, 1, kMostThreads));
    LayOut(root);
    if (error_.isEmpty())
        ChooseForm();
}

// The first lock of the node, in key order: before the flop every key is the empty board.
void PreflopSolver::ResolveLock(Node& node, const std::vector<SolverLock>& locks)
{
    const auto found = std::find_if(locks.begin(), locks.end(),
                                    [&node](const SolverLock& lock) { return lock.node == node.source; });
    if (found == locks.end())
        return;
    const PlayerHands& hands = hands_[size_t(node.player)];
    Lock lock;
    lock.strategy.assign(size_t(node.childCount) * size_t(hands.Count()), 0.0f);
    lock.locked.assign(size_t(hands.Count()), 0);
    for (int h = 0; h < hands.Count(); ++h) {
        const int combo = hands.Combo(h);
        double sum = 0.0;
        for (int a = 0; a < node.childCount; ++a)
            sum += std::max(0.0f, found->strategy[size_t(a) * kComboCount + size_t(combo)]);
        // A row that adds up to 0 leaves the hand free; another sum is scaled to 1.
        if (!(sum > 0.0) || (!found->handMask.empty() && !found->handMask[size_t(combo)]))
            continue;
        lock.locked[size_t(h)] = 1;
        for (int a = 0; a < node.childCount; ++a)
            lock.strategy[size_t(a) * size_t(hands.Count()) + size_t(h)]
                = float(std::max(0.0f, found->strategy[size_t(a) * kComboCount + size_t(combo)]) / sum);
    }
    node.lock = int(locks_.size());
    locks_.push_back(std::move(lock));
}

PreflopSolver::~PreflopSolver() = default;

// Lays the preflop tree out breadth first, so that the children of a node are consecutive.
void PreflopSolver::LayOut(const GameNode* root)
{
    std::vector<SolverLock> locks;
    CollectLocks(root, locks);
    std::vector<const GameNode*> order{root};
    std::vector<int> depths{0};
    for (size_t i = 0; i < order.size() && error_.isEmpty(); ++i) {
        const GameNode* n = order[i];
        if (depths[i] > kMostDepth) {
            error_ = QStringLiteral("The preflop tree is too deep");
            break;
        }
        Node node;
        node.source = n;
        if (n->street != kPreflop) {
            error_ = QStringLiteral("A preflop line goes on to the flop without a flop deal");
        } else if (n->type == kFoldTerminal) {
            node.kind = Kind::Fold;
            node.payoff = int(payoffs_.size());
            const bool rake = input_.payConfig.mode == ICMConfig::Rake;
            const auto layers = SplitPot(n->Bets, ActiveMask(n), input_.startPot,
                                         rake ? input_.payConfig.rakePercent : 0.0f,
                                         rake ? input_.payConfig.rakeCap : 0.0f);
            payoffs_.push_back(ChipPayoffs(layers, n->Bets, dealtMask_));
        } else if (n->type == kEndOfStreet) {
            node.kind = Kind::Flop;
            AddLine(node, n);
        } else if (n->type == kDecision) {
            node.kind = Kind::Decision;
            node.player = n->curPlayer;
            node.childCount = int(n->children.size());
            if (node.player < 0 || node.player >= kPlayerCount || !(inHandMask_ & (1 << node.player))
                || n->folded[node.player] != 0 || node.childCount == 0) {
                error_ = QStringLiteral("A preflop decision without a player or actions");
                break;
            }
            node.firstRow = strategies_.AddRows(node.childCount, hands_[size_t(node.player)].Count());
            ResolveLock(node, locks);
            node.firstChild = int(order.size());
            for (const GameNode* child : n->children) {
                order.push_back(child);
                depths.push_back(depths[i] + 1);
            }
        } else {
            error_ = QStringLiteral("A showdown before the flop");
        }
        nodes_.push_back(node);
    }
}

void PreflopSolver::AddLine(Node& node, const GameNode* n)
{
    if (n->children.size() != 1 || n->children.front()->street != kFlop) {
        error_ = QStringLiteral("A line that reaches the flop has no flop tree");
        return;
    }
    Line line;
    line.end = n;
    line.flopRoot = n->children.front();
    line.inHandMask = ActiveMask(line.flopRoot) & inHandMask_;
    node.line = int(lines_.size());
    lines_.push_back(std::move(line));
}

void PreflopSolver::ChooseForm()
{
    const std::vector<SubgameForm> forms = FormsToTry();
    size_t least = 0;
    qint64 leastBytes = 0;
    for (size_t k = 0; k < forms.size(); ++k) {
        form_ = forms[k];
        BuildSubgames();
        if (!error_.isEmpty() || !overBudget_)
            return;
        if (leastBytes == 0 || MemoryEstimate() < leastBytes) {
            least = k;
            leastBytes = MemoryEstimate();
        }
    }
    // No form fits: the game is measured in the one that needs the least.
    if (least + 1 != forms.size()) {
        form_ = forms[least];
        BuildSubgames();
    }
}

// Full passes where they fit: they leave no floor. Else the compact form, as many hand
// buckets as the accuracy asks for, in floats at compression "None" and in the narrowest
// figures at any other level or where floats do not fit; then half as many hand buckets, down
// to the fewest. The boards' buckets are always the coarsest level's: finer ones, or a
// strategy per card, came down far slower on the benchmark's games, for each bucket's
// strategy learns from every card of it and each pass deals one river per bucket.
std::vector<SubgameForm> PreflopSolver::FormsToTry() const
{
    if (input_.form)
        return {*input_.form};
    std::vector<SubgameForm> forms{{SolverAlgorithm::Discounted, CardAbstraction::Perfect}};
    for (int buckets = HandBucketsFor(input_.targetNashDistance); buckets >= kFewestHandBuckets; buckets /= 2) {
        if (input_.compressionLevel == 0)
            forms.push_back({SolverAlgorithm::ChanceSampling, CardAbstraction::Small, 0, buckets});
        forms.push_back({SolverAlgorithm::ChanceSampling, CardAbstraction::Small,
                         StrategyStorage::kMostCompressionLevel, buckets});
    }
    return forms;
}

// A finer accuracy asks for finer hand buckets: 16 at a target of 1 % of the pot or more,
// twice as many for each halving of it, up to the most (also where there is no target).
int PreflopSolver::HandBucketsFor(double targetNashDistance)
{
    if (!(targetNashDistance > 0.0))
        return kMostHandBuckets;
    int buckets = kFewestHandBuckets;
    for (double target = 1.0; buckets < kMostHandBuckets && targetNashDistance < 0.99 * target; target /= 2.0)
        buckets *= 2;
    return buckets;
}

void PreflopSolver::BuildSubgames()
{
    projectedBytes_ = 0;
    threadBytes_ = 0;
    resultBytes_ = 0;
    overBudget_ = false;
    riverRanked_.clear();
    for (Line& line : lines_)
        line.subgames.clear();
    for (Line& line : lines_) {
        BuildLineSubgames(line);
        if (!error_.isEmpty())
            return;
    }
}

void PreflopSolver::BuildLineSubgames(Line& line)
{
    // The subgames see the ranges suit-averaged, as the reaches they are handed.
    std::array<std::vector<float>, kPlayerCount> ranges;
    for (int p = 0; p < kPlayerCount; ++p) {
        ranges[size_t(p)].assign(kComboCount, 0.0f);
        if (dealtMask_ & (1 << p))
            FlopDeal::SuitAverage(input_.ranges[size_t(p)].data(), ranges[size_t(p)].data());
    }
    const size_t flops = deal_.Flops().size();
    std::vector<std::unique_ptr<CfrSolver>> built(flops);
    const auto build = [&](int f) { built[size_t(f)] = MakeSubgame(line, ranges, deal_.Flops()[size_t(f)]); };
    qint64 lineBytes = 0;
    // Takes in the subgame of flop f; false once the game is past the budget or a subgame
    // cannot be solved.
    const auto add = [&](size_t f) {
        if (!built[f]) {
            line.subgames.push_back(nullptr);
            return true;
        }
        if (!built[f]->Error().isEmpty()) {
            error_ = QStringLiteral("The flop tree of %1: %2").arg(line.end->name, built[f]->Error());
            return false;
        }
        lineBytes += SubgameBytes(*built[f], f);
        line.subgames.push_back(std::move(built[f]));
        // A game too large for the machine is measured, not built: the line's subgames so far
        // stand for the rest of its flops, and nothing more is built once it is past the budget.
        const qint64 rest = qint64(flops - f - 1);
        const qint64 lineProjection = lineBytes + lineBytes / qint64(line.subgames.size()) * rest;
        if (overBudget_ || PastBudget(projectedBytes_ + lineBytes, projectedBytes_ + lineProjection)) {
            overBudget_ = true;
            lineBytes = lineProjection;
            return false;
        }
        return true;
    };
    // The first flop alone, so that a game past the budget builds no more; the others at once,
    // as a subgame's cards take a while to group into buckets.
    build(0);
    if (add(0) && flops > 1) {
        pool_->ParallelFor(int(flops) - 1, [&build](int k) { build(k + 1); });
        for (size_t f = 1; f < flops; ++f)
            if (!add(f))
                break;
    }
    projectedBytes_ += lineBytes;
    line.flopSeconds.assign(line.subgames.size(), 0.0f);
}

// Every player dealt in takes his hand into the subgame: a player who folded before the flop
// is a dead hand there. Null where a player has no hand left on the flop.
std::unique_ptr<CfrSolver> PreflopSolver::MakeSubgame(const Line& line,
                                                      const std::array<std::vector<float>, kPlayerCount>& ranges,
                                                      const DealtFlop& flop) const
{
    for (int p = 0; p < kPlayerCount; ++p)
        if ((dealtMask_ & (1 << p)) && PlayerHands(ranges[size_t(p)], flop.mask).Count() == 0)
            return nullptr;
    SolverInput sub;
    sub.root = line.flopRoot;
    sub.board = flop.cards;
    sub.ranges = ranges;
    sub.deadMask = dealtMask_ & ~line.inHandMask;
    sub.startPot = input_.startPot;
    sub.payConfig = input_.payConfig;
    sub.threadCount = 1;
    sub.algorithm = form_.algorithm;
    sub.abstractionLevel = form_.abstractionLevel;
    sub.compressionLevel = form_.Sampled() ? form_.compressionLevel : input_.compressionLevel;
    sub.narrowSampling = form_.Sampled() && form_.compressionLevel > 0;
    sub.handBuckets = form_.Sampled() ? form_.handBuckets : 0;
    sub.sharedWorkspace = true;
    sub.stop = input_.stop;
    CollectLocks(line.flopRoot, sub.locks);
    return std::make_unique<CfrSolver>(sub);
}

qint64 PreflopSolver::SubgameBytes(const CfrSolver& subgame, size_t flop)
{
    // The subgames of one flop deal the same hands and share one set of river rankings.
    qint64 bytes = subgame.MemoryEstimate();
    threadBytes_ = std::max(threadBytes_, subgame.ThreadBytes());
    resultBytes_ = std::max(resultBytes_, subgame.ResultBytes());
    if (!riverRanked_.insert(flop).second)
        bytes -= subgame.RiverOrderBytes();
    return bytes;
}

// Built past the budget, or projected so far past it that building on would only waste
// the machine's memory before the answer is the same.
bool PreflopSolver::PastBudget(qint64 builtBytes, qint64 projectedBytes) const
{
    const qint64 budget = input_.memoryBudget - FixedBytes();
    return input_.memoryBudget > 0 && (builtBytes > budget || projectedBytes / 2 > budget);
}

double PreflopSolver::MissingShare() const
{
    const auto evaluator = std::make_unique<TerminalEvaluator>();
    const double total = JointMass(0, *evaluator);
    double missing = 0.0;
    for (const DealtFlop& flop : deal_.Flops()) {
        double members = 0.0;
        for (BoardMask member : flop.members)
            members += JointMass(member, *evaluator);
        missing += flop.share * members / double(flop.members.size());
    }
    return total > 0.0 ? missing / total : 0.0;
}

// The joint weight of the root ranges' holdings of the players dealt in that miss `board`
// and each other.
double PreflopSolver::JointMass(BoardMask board, TerminalEvaluator& evaluator) const
{
    std::array<PlayerHands, kPlayerCount> hands;
    std::vector<int> players;
    for (int p = 0; p < kPlayerCount; ++p)
        if (dealtMask_ & (1 << p)) {
            hands[size_t(p)] = PlayerHands(input_.ranges[size_t(p)], board);
            players.push_back(p);
        }
    const PlayerHands& own = hands[size_t(players.front())];
    std::array<TerminalEvaluator::Opponent, 2> opponents;
    for (size_t k = 1; k < players.size(); ++k) {
        const PlayerHands& other = hands[size_t(players[k])];
        opponents[k - 1] = {players[k], &other, other.Weights().data()};
    }
    std::vector<float> mass(size_t(own.Count()));
    evaluator.OpponentMass(own, opponents, mass.data());
    return WeightedSum(own.Weights(), mass);
}

int PreflopSolver::SubgameCount() const
{
    int count = 0;
    for (const Line& line : lines_)
        for (const auto& subgame : line.subgames)
            count += subgame ? 1 : 0;
    return count;
}

qint64 PreflopSolver::MemoryEstimate() const { return FixedBytes() + projectedBytes_; }

qint64 PreflopSolver::FixedBytes() const
{
    qint64 bytes = strategies_.Bytes() + qint64(sizeof(TerminalEvaluator));
    // The subgames' passes share each thread's workspace; results are collected one at a time.
    bytes += qint64(pool_->ThreadCount()) * threadBytes_ + resultBytes_;
    // Per line and flop, two combo vectors that the subgames' values pass through.
    bytes += qint64(lines_.size()) * qint64(deal_.Flops().size()) * 2 * kComboCount * qint64(sizeof(float));
    if (form_.Sampled() && (form_.abstractionLevel < CardAbstraction::Perfect || form_.handBuckets > 0))
        bytes += kRankTableBytes;
    return bytes + ResultBytes();
}

qint64 PreflopSolver::ResultBytes() const
{
    // Per node an entry of four combo vectors, of the last measurement and of the one under
    // way, and the collecting walk's three vectors of hands per player, of the one under way.
    const qint64 perNode = (2 * 4 + 3 * kPlayerCount) * kComboCount * qint64(sizeof(float));
    return qint64(nodes_.size()) * perNode;
}

std::array<TerminalEvaluator::Opponent, 2> PreflopSolver::OpponentsOf(int player, const Reaches& reach) const
{
    std::array<TerminalEvaluator::Opponent, 2> opponents;
    size_t slot = 0;
    for (int q : OpponentsInHand(player, dealtMask_))
        opponents[slot++] = {q, &hands_[size_t(q)], reach[size_t(q)].data()};
    return opponents;
}

double PreflopSolver::RootMass(int player)
{
    Reaches reach;
    for (int q = 0; q < kPlayerCount; ++q)
        reach[size_t(q)] = hands_[size_t(q)].Weights();
    const PlayerHands& own = hands_[size_t(player)];
    std::vector<float> mass(size_t(own.Count()));
    evaluator_->OpponentMass(own, OpponentsOf(player, reach), mass.data());
    return WeightedSum(own.Weights(), mass);
}

bool PreflopSolver::Train()
{
    for (int p = 0; p < kPlayerCount; ++p) {
        if (!(inHandMask_ & (1 << p)))
            continue;
        std::vector<float> values(size_t(hands_[size_t(p)].Count()));
        if (!Walk(Pass::Train, p, values.data(), nullptr))
            return false;
    }
    return true;
}

bool PreflopSolver::Measure(std::array<double, kPlayerCount>& distances)
{
    distances.fill(0.0);
    for (int p = 0; p < kPlayerCount; ++p) {
        if (!(inHandMask_ & (1 << p)))
            continue;
        const PlayerHands& own = hands_[size_t(p)];
        std::vector<float> values(size_t(own.Count()));
        std::vector<float> best(size_t(own.Count()));
        if (!Walk(Pass::Measure, p, values.data(), best.data()))
            return false;
        const double mass = rootMass_[size_t(p)];
        if (mass > 0.0)
            distances[size_t(p)]
                = 100.0 * (WeightedSum(own.Weights(), best) - WeightedSum(own.Weights(), values)) / mass / rootPot_;
    }
    return true;
}

PreflopResult PreflopSolver::Solve()
{
    PreflopResult result;
    if (!error_.isEmpty() || overBudget_) {
        result.error = overBudget_ ? QStringLiteral("The game does not fit in the memory budget") : error_;
        return result;
    }
    const auto start = std::chrono::steady_clock::now();
    strategies_.Allocate();
    evaluator_ = std::make_unique<TerminalEvaluator>();
    // Each subgame ranks the hands on all its river boards first. The subgames of one flop
    // rank the same hands, every player's dealt: the first of them ranks, in parallel with
    // the other flops' first, and the others share its rankings.
    std::map<size_t, CfrSolver*> ranking;
    std::vector<CfrSolver*> leaders;
    std::vector<std::pair<CfrSolver*, const CfrSolver*>> sharing;
    for (Line& line : lines_)
        for (size_t f = 0; f < line.subgames.size(); ++f) {
            CfrSolver* subgame = line.subgames[f].get();
            if (!subgame)
                continue;
            CfrSolver*& leader = ranking[f];
            if (leader) {
                sharing.push_back({subgame, leader});
            } else {
                leader = subgame;
                leaders.push_back(subgame);
            }
        }
    pool_->ParallelFor(int(leaders.size()), [&leaders](int k) { leaders[size_t(k)]->BeginSubgame(); });
    pool_->ParallelFor(int(sharing.size()), [&sharing](int k) {
        sharing[size_t(k)].first->ShareRiverOrders(*sharing[size_t(k)].second);
        sharing[size_t(k)].first->BeginSubgame();
    });
    for (int p = 0; p < kPlayerCount; ++p)
        rootMass_[size_t(p)] = (inHandMask_ & (1 << p)) ? RootMass(p) : 0.0;

    // The last whole measurement: its strategies, values and distances are what is delivered.
    std::optional<PreflopResult> measured;
    int iteration = 0;
    double trainingSeconds = 0.0;   // since the last measurement
    double measureSeconds = 0.0;    // of the last measurement
    const int lastIteration = IterationCap();
    StallWatch stall;
    while (iteration < lastIteration && !Stopping()) {
        ++iteration;
        const double previous = iteration - 1;
        const double grown = std::pow(previous, kAlpha);
        positiveDiscount_ = float(grown / (grown + 1.0));
        strategyDiscount_ = float(std::pow(previous / iteration, kGamma));
        roundingSeed_ = quint32(iteration) * 0x9E3779B9u;
        for (Line& line : lines_)
            for (auto& subgame : line.subgames)
                if (subgame)
                    subgame->BeginIteration(iteration);
        const auto training = std::chrono::steady_clock::now();
        if (!Train()) {
            // A cut iteration left some rows as they were before it: it does not count.
            --iteration;
            break;
        }
        trainingSeconds += Seconds(training);
        SolverProgress progress;
        progress.iteration = iteration;
        // A sampled iteration costs a small share of a measurement, which walks every card:
        // a fifth of the time goes to measuring, as in the postflop engine's sampling solves.
        const bool due = form_.Sampled() ? trainingSeconds >= kTrainingPerMeasure * measureSeconds
                                         : iteration % std::max(1, input_.measureEvery) == 0;
        progress.measured = due || iteration == lastIteration;
        if (progress.measured) {
            const auto measuring = std::chrono::steady_clock::now();
            PreflopResult fresh;
            if (!MeasureResult(fresh))
                break;
            fresh.iterations = iteration;
            measured = std::move(fresh);
            measureSeconds = Seconds(measuring);
            trainingSeconds = 0.0;
            progress.nashDistance = measured->nashDistance;
            if (form_.Sampled())
                stall.Add(iteration, progress.nashDistance);
        }
        progress.seconds = Seconds(start);
        if (input_.progress)
            input_.progress(progress);
        if (progress.measured && input_.targetNashDistance > 0.0 && progress.nashDistance <= input_.targetNashDistance)
            break;
        // Buckets of cards leave a floor, and samples their noise: a target under it is never
        // reached, and the solve ends with the distance it measured.
        if (stall.Stalled())
            break;
    }
    if (measured) {
        result = std::move(*measured);
    } else {
        result.iterations = iteration;
        AddEntries(result, false);
    }
    result.seconds = Seconds(start);
    return result;
}

double PreflopSolver::IterationShare() const
{
    const int count = SubgameCount();
    if (!form_.Sampled() || count == 0)
        return 1.0;
    double shares = 0.0;
    for (const Line& line : lines_)
        for (const auto& subgame : line.subgames)
            shares += subgame ? subgame->IterationShare() : 0.0;
    return std::max(shares / count, 1e-9);
}

// Sampled iterations as many as do the work of the full passes' cap.
int PreflopSolver::IterationCap() const
{
    return int(std::min<double>(INT32_MAX, std::ceil(input_.maxIterations / IterationShare())));
}

bool PreflopSolver::MeasureResult(PreflopResult& result)
{
    collectedValues_.assign(nodes_.size(), {});
    collectedMass_.assign(nodes_.size(), {});
    collectedReach_.assign(nodes_.size(), {});
    collecting_ = true;
    const bool whole = Measure(result.nashDistances);
    collecting_ = false;
    if (whole) {
        result.measured = true;
        double sum = 0.0;
        for (double distance : result.nashDistances)
            sum += distance;
        result.nashDistance = sum / CountBits(inHandMask_);
        AddEntries(result, true);
        // The reaches into each line's flops, for the solved flops asked for after the solve.
        for (size_t i = 0; i < nodes_.size(); ++i)
            if (nodes_[i].kind == Kind::Flop)
                lines_[size_t(nodes_[i].line)].reachAtFlop = collectedReach_[i];
    }
    collectedValues_.clear();
    collectedMass_.clear();
    collectedReach_.clear();
    return whole;
}

void PreflopSolver::AddEntries(PreflopResult& result, bool values) const
{
    auto entryOf = [this, values](int index, int actor) {
        PreflopEntry entry;
        entry.node = nodes_[size_t(index)].source;
        entry.actor = actor;
        if (!values)
            return entry;
        for (int p = 0; p < kPlayerCount; ++p) {
            entry.ev[size_t(p)].assign(kComboCount, 0.0f);
            const std::vector<float>& nodeValues = collectedValues_[size_t(index)][size_t(p)];
            const std::vector<float>& mass = collectedMass_[size_t(index)][size_t(p)];
            const std::vector<float>& own = collectedReach_[size_t(index)][size_t(p)];
            if (nodeValues.empty())
                continue;
            double value = 0.0;
            double reached = 0.0;
            for (int h = 0; h < hands_[size_t(p)].Count(); ++h) {
                if (mass[size_t(h)] > 0.0f)
                    entry.ev[size_t(p)][size_t(hands_[size_t(p)].Combo(h))] = nodeValues[size_t(h)] / mass[size_t(h)];
                value += double(own[size_t(h)]) * nodeValues[size_t(h)];
                reached += double(own[size_t(h)]) * mass[size_t(h)];
            }
            entry.nodeValues[p] = reached > 0.0 ? float(value / reached) : 0.0f;
        }
        return entry;
    };
    result.entries.push_back(entryOf(0, -1));
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const Node& node = nodes_[i];
        if (node.kind != Kind::Decision)
            continue;
        const PlayerHands& hands = hands_[size_t(node.player)];
        std::vector<float> strategy(size_t(node.childCount) * size_t(hands.Count()));
        Strategy(node, true, strategy.data());
        for (int c = 0; c < node.childCount; ++c) {
            PreflopEntry entry = entryOf(node.firstChild + c, node.player);
            // Hands outside the range share the actions evenly.
            entry.strategy.assign(kComboCount, 1.0f / float(node.childCount));
            hands.ToCombos(strategy.data() + size_t(c) * size_t(hands.Count()), entry.strategy.data(),
                           1.0f / float(node.childCount));
            result.entries.push_back(std::move(entry));
        }
    }
}

void PreflopSolver::ForEachSolvedFlop(const SolvedFlopVisitor& visit)
{
    for (const Line& line : lines_) {
        bool measured = true;
        for (int q = 0; q < kPlayerCount; ++q)
            measured = measured && (!(dealtMask_ & (1 << q)) || !line.reachAtFlop[size_t(q)].empty());
        if (!measured)
            continue;
        const Reaches comboReach = LineReach(line.reachAtFlop);
        for (size_t f = 0; f < line.subgames.size(); ++f) {
            CfrSolver* subgame = line.subgames[f].get();
            if (!subgame)
                continue;
            Reaches subReach;
            visit(line.flopRoot, deal_.Flops()[f], subgame->CollectSubgameResult(SubgameReach(*subgame, comboReach, subReach)));
        }
    }
}
