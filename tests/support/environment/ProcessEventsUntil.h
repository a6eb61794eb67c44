#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>

// Runs the GUI thread's pending work, deferred deletions included, until `done()` holds or
// `timeoutMs` has passed; returns `done()`.
template <typename Condition>
bool ProcessEventsUntil(Condition done, int timeoutMs = 2000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return done();
}
