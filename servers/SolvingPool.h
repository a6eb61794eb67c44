#pragma once

#include <QThreadPool>

#include <atomic>
#include <functional>

// The solving work of every service: at most `workers` jobs run at once and at most
// `maxQueued` wait for a worker. A job beyond that is refused at once, so that a burst of
// clients is told the server is busy instead of waiting ever longer.
class SolvingPool {
public:
    SolvingPool(int workers, int maxQueued);
    // Waits for the jobs that were taken.
    ~SolvingPool();
    SolvingPool(const SolvingPool&) = delete;
    SolvingPool& operator=(const SolvingPool&) = delete;

    // False, and the job is dropped, when every worker and every queue place is taken.
    bool TrySubmit(std::function<void()> job);
    // Jobs running now.
    int Running() const { return running_; }

private:
    QThreadPool threads_;
    const int capacity_;
    std::atomic<int> taken_{0};     // running or queued
    std::atomic<int> running_{0};
};
