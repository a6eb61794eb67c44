#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>

// How long a test waits for something that is bound to happen: ample for a machine busy with
// other builds and tests, since the wait ends as soon as it happens.
constexpr int kEventWaitMs = 60000;

// Runs the GUI thread's pending work, deferred deletions included, until `done()` holds or
// `timeoutMs` has passed; returns `done()`. A wait that expects nothing to happen names its
// own, short, time.
template <typename Condition>
bool ProcessEventsUntil(Condition done, int timeoutMs = kEventWaitMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return done();
}
