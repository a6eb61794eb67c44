#include "model/settings/IcmEquity.h"

#include <array>
#include <bitset>

namespace {

constexpr unsigned kSubsetCount = 1u << kIcmMaxStacks;

int memberCount(unsigned subset) { return int(std::bitset<kIcmMaxStacks>(subset).count()); }

// q[S] = P(the players of S take the first |S| places in some order) / (chips outside S).
// Per thread, so a call never allocates and two threads never share it.
thread_local std::array<float, kSubsetCount> q;

} // namespace

void IcmEquity(const std::vector<float>& prizes, const std::vector<float>& stacks, int count, float* equity)
{
    const int n = int(stacks.size());
    if (n > kIcmMaxStacks || count < 0 || count > n)
        return;
    const int paidPlaces = int(prizes.size());
    float total = 0.0f;
    for (float stack : stacks)
        total += stack;

    const unsigned fullSet = (1u << n) - 1;
    for (unsigned subset = 0; subset < fullSet; ++subset) {
        const int placed = memberCount(subset);
        if (placed >= paidPlaces)
            continue;
        float placedChips = 0.0f;
        float reach = 0.0f;   // sum over k in S of q[S without k] * s_k
        for (int k = 0; k < n; ++k) {
            if (subset & (1u << k)) {
                placedChips += stacks[size_t(k)];
                reach += q[subset & ~(1u << k)] * stacks[size_t(k)];
            }
        }
        q[subset] = subset == 0 ? 1.0f / total : reach / (total - placedChips);
        for (int k = 0; k < count; ++k)
            if (!(subset & (1u << k)))
                equity[k] += prizes[size_t(placed)] * q[subset] * stacks[size_t(k)];
    }
}

std::array<double, 2> SeatEquities(const ICMConfig& config, const double change[2])
{
    std::vector<double> stacks(config.stacks.begin(), config.stacks.end());
    const int seats[2] = {config.seatPlayer1, config.seatPlayer2};
    for (int i = 0; i < 2; ++i)
        stacks[size_t(seats[i])] += change[i];

    // IcmEquity needs positive stacks: seats that have none take the places after the others.
    std::vector<float> alive;
    std::vector<int> aliveIndex(stacks.size(), -1);
    for (size_t s = 0; s < stacks.size(); ++s) {
        if (stacks[s] > 1e-6) {
            aliveIndex[s] = int(alive.size());
            alive.push_back(float(stacks[s]));
        }
    }
    std::vector<float> equity(alive.size(), 0.0f);
    IcmEquity(config.prizes, alive, int(alive.size()), equity.data());

    const size_t firstBustedPlace = alive.size();
    const size_t bustedCount = stacks.size() - alive.size();
    double bustedShare = 0.0;
    for (size_t place = firstBustedPlace; place < firstBustedPlace + bustedCount && place < config.prizes.size(); ++place)
        bustedShare += config.prizes[place];
    if (bustedCount > 0)
        bustedShare /= double(bustedCount);

    std::array<double, 2> result{};
    for (int i = 0; i < 2; ++i) {
        const int index = aliveIndex[size_t(seats[i])];
        result[size_t(i)] = index >= 0 ? double(equity[size_t(index)]) : bustedShare;
    }
    return result;
}
