/*
 * Starts each NodeInfo with full weight on every hand, because handWeights has no member
 * initializer.
 */
#include "model/formats/NodeInfo.h"

#include <algorithm>

NodeInfo::NodeInfo()
{
    std::fill(std::begin(handWeights), std::end(handWeights), 1.0f);
}
