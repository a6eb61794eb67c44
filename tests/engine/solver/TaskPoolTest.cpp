/*
 * Checks that TaskPool's ParallelFor, called again from inside its own body, runs each of the 16 x
 * 50 index pairs exactly once, and that CurrentThread always reports an index below ThreadCount.
 */
#include "engine/solver/TaskPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

TEST(TaskPoolTest, NestedLoopsRunEveryIndexOnceOnThePoolsThreads)
{
    TaskPool pool(4);
    ASSERT_EQ(pool.ThreadCount(), 4);
    std::vector<std::atomic<int>> runs(16 * 50);
    std::atomic<bool> outsideThreads{false};
    pool.ParallelFor(16, [&](int outer) {
        pool.ParallelFor(50, [&](int inner) {
            runs[size_t(outer * 50 + inner)].fetch_add(1);
            const int thread = pool.CurrentThread();
            if (thread < 0 || thread >= pool.ThreadCount())
                outsideThreads = true;
        });
    });
    for (const std::atomic<int>& count : runs)
        ASSERT_EQ(count.load(), 1);
    EXPECT_FALSE(outsideThreads.load());
}

} // namespace
