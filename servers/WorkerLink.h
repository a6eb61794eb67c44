#pragma once

#include "engine/program/EngineSession.h"

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <mutex>

class CalculationConnection;

// Joins a connection on the socket thread to the session that serves its request on a
// worker. The session's messages travel to the socket as queued calls; the client's answers
// come back through a queue the worker waits on. When the client goes, the connection cuts
// the link: the waiting worker is woken, reads no answer, and its session stops the solver.
class WorkerLink final : public StreamPeer {
public:
    // More answers than this waiting means the client does not follow the stream.
    static constexpr int kMostWaitingAnswers = 4;

    // A client that does not `answersProgress` is taken to go on for as long as it is there.
    WorkerLink(CalculationConnection* connection, int answerTimeoutMs, bool answersProgress = true);

    // Worker side.
    void Write(const QByteArray& bytes) override;
    // False when the link is cut or no answer came within the answer timeout.
    bool ReadAnswer(StreamMessage& answer) override;
    bool IsCut() const;
    // The request is answered: the connection closes once its bytes are out.
    void Finish();

    // Socket side. False when too many answers are waiting.
    bool PushAnswer(const StreamMessage& answer);
    void Cut();

private:
    // Runs `call` on the connection's thread unless the link is cut.
    template <typename Call>
    void Post(Call call);

    mutable std::mutex mutex_;
    std::condition_variable answered_;
    CalculationConnection* connection_;   // null once cut
    std::deque<StreamMessage> answers_;
    const int answerTimeoutMs_;
    const bool answersProgress_;
};
