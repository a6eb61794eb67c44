#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A fixed set of worker threads for nested parallel loops. The thread that starts a loop
// takes part in it and returns when every index is done; while it waits for indices that
// other threads run, it helps with any other open loop, so nested loops never leave a
// thread idle while work is open. Idle threads pick up the newest open loop first (the
// deepest, whose data are warm).
class TaskPool {
public:
    // `threadCount` threads in all, the calling thread included.
    explicit TaskPool(int threadCount);
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    int ThreadCount() const { return int(workers_.size()) + 1; }
    // 1.. on this pool's workers, 0 on any other thread (the one that starts the loops).
    int CurrentThread() const;

    // Runs body(0) .. body(count - 1), spread over the threads.
    void ParallelFor(int count, const std::function<void(int)>& body);

private:
    struct Loop;

    void WorkerMain(int index);
    static void RunIndices(Loop& loop);
    std::shared_ptr<Loop> TakeOpenLoop();

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::shared_ptr<Loop>> open_;   // loops with indices not yet claimed
    bool quitting_ = false;
};
