/*
 * Runs jobs on a fixed set of threads fed from one locked queue. TrySubmit adds a job with its
 * `wanted` check and wakes one worker. Each worker takes the oldest job, drops it if it is no
 * longer wanted, and otherwise counts itself busy while it runs. The destructor clears the queue
 * and sets the stop flag, so workers return instead of draining.
 */
#include "servers/SolvingPool.h"

#include <algorithm>

SolvingPool::SolvingPool(int workers, int maxQueued) : workers_(std::max(1, workers)), maxQueued_(std::max(0, maxQueued))
{
    for (int i = 0; i < workers_; ++i)
        threads_.emplace_back([this] { Work(); });
}

SolvingPool::~SolvingPool()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    arrived_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

bool SolvingPool::TrySubmit(std::function<void()> job, std::function<bool()> wanted)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Idle workers add places, since a job sits in the queue until a worker takes it: with 2
        // workers, 16 places and none busy, 18 queued jobs fill it; with both busy, 16 do.
        const auto full = [this] { return int(queue_.size()) >= maxQueued_ + workers_ - busy_; };
        if (full())
            queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [](const QueuedJob& w) { return !w.wanted(); }),
                         queue_.end());
        if (full())
            return false;
        queue_.push_back({std::move(job), std::move(wanted)});
    }
    arrived_.notify_one();
    return true;
}

int SolvingPool::Waiting() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return int(queue_.size());
}

void SolvingPool::Work()
{
    for (;;) {
        QueuedJob next;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            arrived_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                return;
            next = std::move(queue_.front());
            queue_.pop_front();
            // An unwanted job gives back its place without running and without counting as busy.
            if (!next.wanted())
                continue;
            ++busy_;
        }
        ++running_;
        next.job();
        --running_;
        const std::lock_guard<std::mutex> lock(mutex_);
        --busy_;
    }
}
