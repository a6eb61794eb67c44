/*
 * Lets a worker thread drive a progress dialog that lives on the GUI thread, and lets the GUI
 * thread wait on both. The worker-side helpers post calls by method name, so they run on the
 * dialog's thread. The GUI side builds the dialog, starts the worker, blocks in exec() and then
 * joins the worker. The only state the two sides share is the stop flag: the dialog's Stop button
 * raises it, the worker polls it, and WaitUntilShown gives up on it.
 */
#include "calc/WorkerDialog.h"

#include "calc/CalculateThread.h"

#include <QDialog>
#include <QMetaObject>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QString>
#include <QThread>
#include <QWidget>

namespace WorkerDialog {

void SetLabelText(QObject* dialog, const QString& text)
{
    // With Qt::QueuedConnection the call is posted to the dialog's thread instead of running here.
    // The method is looked up by name through the meta-object, so it must be an invokable slot of
    // the dialog's class.
    QMetaObject::invokeMethod(dialog, "setLabelText", Qt::QueuedConnection, Q_ARG(QString, text));
}

void SetValue(QObject* dialog, int value)
{
    QMetaObject::invokeMethod(dialog, "setValue", Qt::QueuedConnection, Q_ARG(int, value));
}

void Close(QObject* dialog)
{
    QMetaObject::invokeMethod(dialog, "close", Qt::QueuedConnection);
}

void CloseAndDelete(QObject* dialog)
{
    Close(dialog);
    // This is queued after the close, so deleteLater runs only once the close has been handled on
    // the GUI thread.
    QMetaObject::invokeMethod(dialog, "deleteLater", Qt::QueuedConnection);
}

void WaitUntilShown(const QWidget& dialog, const std::atomic<bool>& stop)
{
    constexpr int kPollMs = 10;
    constexpr int kSettleMs = 1000;
    // Only the visibility flag is read here; the GUI thread sets it once, in exec(), and
    // changes nothing else of the dialog meanwhile.
    while (!dialog.isVisible() && !stop)
        QThread::msleep(kPollMs);
    // Once the dialog is visible, this waits a further 1000 ms in 10 ms steps, which is 100
    // sleeps. A raised stop cuts the wait short.
    for (int waited = 0; waited < kSettleMs && !stop; waited += kPollMs)
        QThread::msleep(kPollMs);
}

namespace {

constexpr int kProgressMaximum = 100;

void RunStarted(QThread* worker, const std::function<void()>& start, QDialog& dialog,
                std::atomic<bool>* stopWhenDialogEnds)
{
    // The worker deletes itself through its finished signal, which the dialog's event loop
    // may already have delivered.
    const QPointer<QThread> running(worker);
    start();
    // The worker is started first so that its queued calls reach this event loop. exec() returns
    // when the worker's Close runs or the user ends the dialog.
    dialog.exec();
    if (stopWhenDialogEnds)
        *stopWhenDialogEnds = true;
    // If the worker has already deleted itself, the QPointer is null and nothing is waited for.
    // Otherwise the GUI thread blocks here until the worker's run ends.
    if (running)
        running->wait();
}

} // namespace

QProgressDialog* NewProgressDialog(QWidget* owner, const QString& title, const std::function<void()>& stop,
                                   const std::function<void()>& hide)
{
    auto* dialog = new QProgressDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog->setWindowTitle(title);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setRange(0, kProgressMaximum);
    dialog->setValue(0);
    auto* button = new QPushButton(QStringLiteral("Stop"), dialog);
    dialog->setCancelButton(button);
    // With every canceled connection dropped, Stop neither closes nor resets the dialog through
    // QProgressDialog's own handling. Only the `stop` callback runs.
    QObject::disconnect(dialog, &QProgressDialog::canceled, nullptr, nullptr);
    // `owner` is the context object, so the callback runs on owner's thread and is dropped if
    // owner is destroyed.
    QObject::connect(button, &QPushButton::clicked, owner, stop);
    if (hide) {
        auto* hideButton = new QPushButton(QStringLiteral("Hide"), dialog);
        hideButton->setGeometry(10, 57, 75, 23);
        QObject::connect(hideButton, &QPushButton::clicked, owner, hide);
    }
    // The size is taken from the hint only after both buttons exist.
    dialog->setFixedSize(dialog->sizeHint());
    return dialog;
}

void Run(CalculateThread* worker, QDialog& dialog, std::atomic<bool>* stopWhenDialogEnds)
{
    RunStarted(worker, [worker] { worker->StartWithEngine(); }, dialog, stopWhenDialogEnds);
}

void Run(QThread* worker, QDialog& dialog, std::atomic<bool>* stopWhenDialogEnds)
{
    RunStarted(worker, [worker] { worker->start(); }, dialog, stopWhenDialogEnds);
}

void Stop(std::atomic<bool>& stopFlag, QWidget& dialog)
{
    stopFlag = true;
    dialog.setWindowTitle(QStringLiteral("Stopped.."));
}

} // namespace WorkerDialog
