/*
 * Hands out 64-byte aligned float ranges from a growing list of blocks. It moves to a later block
 * when the current one lacks room, and allocates only past the last block.
 */
#include "engine/solver/ScratchStack.h"

#include <algorithm>

namespace {

constexpr size_t kAlign = 16;                  // floats: 64 bytes
constexpr size_t kBlockFloats = size_t(1) << 20;

size_t RoundUp(size_t count) { return (count + kAlign - 1) / kAlign * kAlign; }

} // namespace

float* ScratchStack::Take(size_t count)
{
    count = RoundUp(std::max<size_t>(count, 1));
    while (current_ < blocks_.size() && used_ + count > blocks_[current_].size) {
        ++current_;
        used_ = 0;
    }
    if (current_ == blocks_.size()) {
        const size_t size = std::max(kBlockFloats, count);
        // One spare alignment unit, so the first float can sit on a 64-byte boundary.
        blocks_.push_back({std::make_unique<float[]>(size + kAlign), size});
        used_ = 0;
    }
    Block& block = blocks_[current_];
    float* base = block.data.get();
    // Skips the floats from base up to the next 16-float boundary. The spare kAlign floats
    // allocated with the block make room for this shift.
    const size_t shift = (kAlign - (reinterpret_cast<size_t>(base) / sizeof(float)) % kAlign) % kAlign;
    float* result = base + shift + used_;
    used_ += count;
    return result;
}
