#pragma once

#include "model/settings/ICMConfig.h"

#include <array>
#include <vector>

// The most stacks IcmEquity takes; callers pass at most eleven.
constexpr int kIcmMaxStacks = 14;

// Malmuth-Harville: each next place goes to a remaining player with probability
// proportional to his stack. Adds to equity[k], for each of the first `count` stacks, that
// player's expected prize; the other stacks still take part. Stacks must be positive.
// More than kIcmMaxStacks stacks, or a count outside 0..stacks, leave equity untouched.
void IcmEquity(const std::vector<float>& prizes, const std::vector<float>& stacks, int count, float* equity);

// The equity of the seats of Player1 and Player2 when their stacks change by the given
// chips. A seat left without chips finishes behind every seat that still has some.
std::array<double, 2> SeatEquities(const ICMConfig& config, const double change[2]);
