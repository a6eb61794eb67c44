/*
 * Runs parallel loops by letting threads claim indices from a shared atomic counter. A loop is put
 * in open_ under the mutex and the workers are woken; the thread that started it claims indices
 * too. Then, until every index is done, that thread runs indices of other open loops. Workers
 * sleep on the condition variable until some loop has unclaimed indices or the pool is quitting.
 */
#include "engine/solver/TaskPool.h"

#include <algorithm>

namespace {

// Which pool's worker the running thread is, and its number there.
thread_local const TaskPool* currentPool = nullptr;
thread_local int currentThread = 0;

} // namespace

struct TaskPool::Loop {
    const std::function<void(int)>* body;
    int count;
    std::atomic<int> next{0};
    std::atomic<int> done{0};
};

TaskPool::TaskPool(int threadCount)
{
    // Starts threadCount - 1 workers, numbered from 1; the calling thread counts as 0.
    for (int i = 1; i < std::max(1, threadCount); ++i)
        workers_.emplace_back([this, i] { WorkerMain(i); });
}

TaskPool::~TaskPool()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // quitting_ is set under the mutex so that a worker between its check and its wait cannot
        // miss the notification.
        quitting_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

int TaskPool::CurrentThread() const { return currentPool == this ? currentThread : 0; }

void TaskPool::RunIndices(Loop& loop)
{
    // fetch_add claims each index once; a claim past count ends the run.
    for (int i = loop.next.fetch_add(1); i < loop.count; i = loop.next.fetch_add(1)) {
        (*loop.body)(i);
        // done counts only after the body returns, so the starter waits for bodies still running.
        loop.done.fetch_add(1, std::memory_order_acq_rel);
    }
}

std::shared_ptr<TaskPool::Loop> TaskPool::TakeOpenLoop()
{
    // Called with the mutex held: drops loops whose indices are all claimed.
    while (!open_.empty()) {
        // The newest loop is taken first.
        std::shared_ptr<Loop> loop = open_.back();
        if (loop->next.load() < loop->count)
            return loop;
        // A fully claimed loop leaves open_; the shared_ptrs held by running threads keep it
        // alive.
        open_.pop_back();
    }
    return nullptr;
}

void TaskPool::ParallelFor(int count, const std::function<void(int)>& body)
{
    if (count <= 0)
        return;
    // With no workers or a single index, the body runs inline.
    if (workers_.empty() || count == 1) {
        for (int i = 0; i < count; ++i)
            body(i);
        return;
    }
    auto loop = std::make_shared<Loop>();
    // The body is kept by address: it stays valid because ParallelFor returns only after every
    // index is done.
    loop->body = &body;
    loop->count = count;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_.push_back(loop);
    }
    wake_.notify_all();
    RunIndices(*loop);
    // Until the other threads finish their indices of this loop, help with whatever else
    // is open (typically loops nested in those indices) instead of idling.
    while (loop->done.load(std::memory_order_acquire) < count) {
        std::shared_ptr<Loop> other;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            other = TakeOpenLoop();
        }
        if (other)
            RunIndices(*other);
        else
            std::this_thread::yield();
    }
}

void TaskPool::WorkerMain(int index)
{
    currentPool = this;
    currentThread = index;
    for (;;) {
        std::shared_ptr<Loop> loop;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this, &loop] {
                loop = TakeOpenLoop();
                return quitting_ || loop;
            });
            // A quitting pool still runs any open loop before its workers return.
            if (quitting_ && !loop)
                return;
        }
        RunIndices(*loop);
    }
}
