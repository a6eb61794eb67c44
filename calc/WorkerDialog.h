#pragma once

#include <atomic>
#include <functional>

class CalculateThread;
class QDialog;
class QObject;
class QProgressDialog;
class QString;
class QThread;
class QWidget;

// How a worker and the GUI thread share one modal progress dialog. The worker never touches
// the dialog directly: it queues calls by method name, which run later on the GUI thread in
// the order queued. The GUI thread waits in the dialog and, through its "Stop" button, raises
// a stop flag that the worker polls.
namespace WorkerDialog {

// Worker side. Each queues one call on `dialog`.
void SetLabelText(QObject* dialog, const QString& text);
void SetValue(QObject* dialog, int value);
// Ends the GUI thread's wait in the dialog.
void Close(QObject* dialog);
// Close, then release the dialog (calculations and downloads; aggregation callers release
// their dialog themselves).
void CloseAndDelete(QObject* dialog);

// Worker side, before the first call on an aggregation's dialog: waits until the GUI thread
// shows `dialog`, then a second more, so that the user sees it come up before the work moves
// it. Gives up as soon as `stop` is raised.
void WaitUntilShown(const QWidget& dialog, const std::atomic<bool>& stop);

// GUI side. A worker's progress dialog, child of `owner`, without a close button, from 0 to
// 100. Its "Stop" calls `stop` and leaves the dialog open: the worker closes it once it has
// stopped. Nothing listens to the dialog's own cancel signal, which a late close of a
// finished dialog would raise as well. With `hide`, a "Hide" button calls it.
QProgressDialog* NewProgressDialog(QWidget* owner, const QString& title, const std::function<void()>& stop,
                                   const std::function<void()>& hide = {});

// GUI side. Starts `worker` with the engine process and runs `dialog` modally. Returns only
// once the worker has finished, so the caller may touch the tree and the engine process even
// when the dialog ended before the worker closed it. `stopWhenDialogEnds`, when given, is
// raised as soon as the dialog ends, so that such a worker stops at its next look at it.
void Run(CalculateThread* worker, QDialog& dialog,
         std::atomic<bool>* stopWhenDialogEnds = nullptr);
// The same for a worker that takes no engine process along.
void Run(QThread* worker, QDialog& dialog, std::atomic<bool>* stopWhenDialogEnds = nullptr);

// The "Stop" button of `dialog`: raises `stopFlag` and retitles the dialog "Stopped..". The
// dialog stays open until the worker closes it.
void Stop(std::atomic<bool>& stopFlag, QWidget& dialog);

} // namespace WorkerDialog
