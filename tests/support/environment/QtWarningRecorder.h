#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects Qt's warnings from every thread for its lifetime, such as those Qt gives when an
// object is used from a thread it does not live on.
class QtWarningRecorder {
public:
    QtWarningRecorder()
    {
        {
            QMutexLocker lock(&mutex());
            store().clear();
        }
        previous_ = qInstallMessageHandler(&QtWarningRecorder::record);
    }
    ~QtWarningRecorder() { qInstallMessageHandler(previous_); }

    QtWarningRecorder(const QtWarningRecorder&) = delete;
    QtWarningRecorder& operator=(const QtWarningRecorder&) = delete;

    QStringList warnings() const
    {
        QMutexLocker lock(&mutex());
        return store();
    }

private:
    static void record(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type == QtDebugMsg || type == QtInfoMsg)
            return;
        QMutexLocker lock(&mutex());
        store().append(message);
    }
    static QMutex& mutex()
    {
        static QMutex instance;
        return instance;
    }
    static QStringList& store()
    {
        static QStringList instance;
        return instance;
    }

    QtMessageHandler previous_ = nullptr;
};
