#include "servers/SolvingPool.h"

#include <algorithm>

SolvingPool::SolvingPool(int workers, int maxQueued) : capacity_(std::max(1, workers) + std::max(0, maxQueued))
{
    threads_.setMaxThreadCount(std::max(1, workers));
}

SolvingPool::~SolvingPool() { threads_.waitForDone(); }

bool SolvingPool::TrySubmit(std::function<void()> job)
{
    if (taken_.fetch_add(1) >= capacity_) {
        --taken_;
        return false;
    }
    threads_.start([this, job = std::move(job)] {
        ++running_;
        job();
        --running_;
        --taken_;
    });
    return true;
}
