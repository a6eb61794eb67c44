#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// Float scratch memory of one thread, taken and given back in stack order. Blocks are kept
// once allocated, so after the first iterations of a solve no pass allocates any more.
class ScratchStack {
public:
    struct Mark {
        size_t block;
        size_t used;
    };

    Mark Position() const { return {current_, used_}; }
    void Restore(Mark mark)
    {
        current_ = mark.block;
        used_ = mark.used;
    }
    // `count` floats, 64-byte aligned, not initialised.
    float* Take(size_t count);

private:
    struct Block {
        std::unique_ptr<float[]> data;
        size_t size;
    };
    std::vector<Block> blocks_;
    size_t current_ = 0;
    size_t used_ = 0;
};

// Gives back everything taken from the stack during its lifetime.
class ScratchFrame {
public:
    explicit ScratchFrame(ScratchStack& stack) : stack_(stack), mark_(stack.Position()) {}
    ~ScratchFrame() { stack_.Restore(mark_); }
    ScratchFrame(const ScratchFrame&) = delete;
    ScratchFrame& operator=(const ScratchFrame&) = delete;

    float* Take(size_t count) { return stack_.Take(count); }

private:
    ScratchStack& stack_;
    ScratchStack::Mark mark_;
};
