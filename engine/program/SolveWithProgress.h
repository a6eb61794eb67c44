#pragma once

#include "engine/program/EngineSession.h"
#include "engine/program/StreamMessage.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>

// Runs `solve` on a thread of its own while this thread keeps the client informed: about once
// per interval `report` sends the progress for the seconds since the start, then the client's
// answer is read. A stop answer calls `onStop` and sets `stop`; the solve sees it and returns
// what it has, which lands in `result`. False when the client's input ended: the solve is
// stopped and awaited, and its result dropped.
template <typename Result>
bool SolveWithProgress(StreamPeer& peer, int intervalMs, std::atomic<bool>& stop,
                       const std::function<Result()>& solve, const std::function<void(double seconds)>& report,
                       const std::function<void()>& onStop, Result& result)
{
    const auto start = std::chrono::steady_clock::now();
    std::future<Result> solving = std::async(std::launch::async, solve);
    const std::chrono::milliseconds interval(std::max(1, intervalMs));
    while (solving.wait_for(interval) != std::future_status::ready) {
        report(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        StreamMessage answer;
        if (!peer.ReadAnswer(answer)) {
            stop = true;
            solving.wait();
            return false;
        }
        if (answer == StopAnswer) {
            onStop();
            stop = true;
            break;
        }
    }
    result = solving.get();
    return true;
}
