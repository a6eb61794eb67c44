#include "calc/WorkerDialog.h"

#include "calc/CalculateThread.h"

#include <QDialog>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QWidget>

namespace WorkerDialog {

void SetLabelText(QObject* dialog, const QString& text)
{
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
    for (int waited = 0; waited < kSettleMs && !stop; waited += kPollMs)
        QThread::msleep(kPollMs);
}

void Run(CalculateThread* worker, QDialog& dialog, std::atomic<bool>* stopWhenDialogEnds)
{
    // The worker deletes itself through its finished signal, which the dialog's event loop
    // may already have delivered.
    const QPointer<CalculateThread> running(worker);
    worker->StartWithEngine();
    dialog.exec();
    if (stopWhenDialogEnds)
        *stopWhenDialogEnds = true;
    if (running)
        running->wait();
}

void Stop(std::atomic<bool>& stopFlag, QWidget& dialog)
{
    stopFlag = true;
    dialog.setWindowTitle(QStringLiteral("Stopped.."));
}

} // namespace WorkerDialog
