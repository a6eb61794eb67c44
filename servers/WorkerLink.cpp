/*
 * Carries one request's traffic between a worker thread and its connection on the socket thread,
 * with all shared state under one mutex. Write and Finish post calls to the connection. PushAnswer
 * queues a client answer, at most four at a time, and ReadAnswer waits for one with a timeout.
 * Cut, from the connection, nulls the pointer, drops queued answers and wakes the waiting worker
 * so that its read fails.
 */
#include "servers/WorkerLink.h"

#include "servers/CalculationConnection.h"

#include <QMetaObject>

#include <chrono>

WorkerLink::WorkerLink(CalculationConnection* connection, int answerTimeoutMs, bool answersProgress)
    : connection_(connection), answerTimeoutMs_(answerTimeoutMs), answersProgress_(answersProgress)
{
}

// Posted under the lock: the connection cuts the link, under the same lock, before it is
// destroyed, and a queued call to a destroyed object is dropped by Qt.
template <typename Call>
void WorkerLink::Post(Call call)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // The pointer is copied into the call, and passing the connection as context makes Qt run the
    // call on that object's thread.
    if (connection_)
        QMetaObject::invokeMethod(connection_, [connection = connection_, call] { call(*connection); },
                                  Qt::QueuedConnection);
}

void WorkerLink::Write(const QByteArray& bytes)
{
    Post([bytes](CalculationConnection& connection) { connection.Send(bytes); });
}

void WorkerLink::Finish()
{
    Post([](CalculationConnection& connection) { connection.Close(); });
}

bool WorkerLink::ReadAnswer(StreamMessage& answer)
{
    if (!answersProgress_) {
        // Without progress answers the worker never waits: each read says go on until the link is
        // cut.
        answer = ContinueAnswer;
        return !IsCut();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    const bool arrived = answered_.wait_for(lock, std::chrono::milliseconds(answerTimeoutMs_),
                                            [this] { return !connection_ || !answers_.empty(); });
    // A timeout and a cut both give false; answers queued before a cut were already dropped by
    // Cut.
    if (!arrived || !connection_)
        return false;
    answer = answers_.front();
    answers_.pop_front();
    return true;
}

bool WorkerLink::IsCut() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return !connection_;
}

bool WorkerLink::PushAnswer(const StreamMessage& answer)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (int(answers_.size()) >= kMostWaitingAnswers)
            return false;
        answers_.push_back(answer);
    }
    answered_.notify_one();
    return true;
}

void WorkerLink::Cut()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        connection_ = nullptr;
        answers_.clear();
    }
    answered_.notify_one();
}
