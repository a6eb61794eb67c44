#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The solving work of every service: at most `workers` jobs run at once and at most
// `maxQueued` wait for a worker. A job beyond that is refused at once, so that a burst of
// clients is told the server is busy instead of waiting ever longer. A waiting job that is
// no longer wanted (its client left) gives its place back and never runs.
class SolvingPool {
public:
    SolvingPool(int workers, int maxQueued);
    // Drops the waiting jobs and waits for the running ones.
    ~SolvingPool();
    SolvingPool(const SolvingPool&) = delete;
    SolvingPool& operator=(const SolvingPool&) = delete;

    // False, and the job is dropped, when every worker and every queue place is taken by
    // jobs still wanted. `wanted` is asked under the pool's lock and must not call the pool.
    bool TrySubmit(std::function<void()> job, std::function<bool()> wanted);
    // Jobs running now.
    int Running() const { return running_; }
    // Jobs waiting for a worker now, wanted or not.
    int Waiting() const;

private:
    struct QueuedJob {
        std::function<void()> job;
        std::function<bool()> wanted;
    };

    void Work();

    const int workers_;
    const int maxQueued_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<QueuedJob> queue_;
    int busy_ = 0;                  // workers that took a job
    bool stopping_ = false;
    std::atomic<int> running_{0};
    std::vector<std::thread> threads_;
};
