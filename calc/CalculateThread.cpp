#include "calc/CalculateThread.h"

#include "calc/CalculationHost.h"

#include <QCoreApplication>
#include <QProcess>

CalculateThread::CalculateThread(CalculationHost* host, QProcess* engineProcess, Mode runMode)
    : tableWindow(host), mode(runMode), engineProcess_(engineProcess)
{
    // Deleting from inside run() would race the GUI thread that waits on this object.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void CalculateThread::StartWithEngine()
{
    engineProcess_->moveToThread(this);
    start();
}

void CalculateThread::run()
{
    RunOperation();
    // Only the thread an object lives on may push it elsewhere, so the worker gives the
    // engine back itself.
    engineProcess_->moveToThread(QCoreApplication::instance()->thread());
}

void CalculateThread::RunOperation()
{
    switch (mode) {
    case kRemoteCalculate:
        tableWindow->RemoteRunCalculate(cNode);
        return;
    case kDownloadSituation:
        tableWindow->RunDownloadSituation(situation_id);
        return;
    case kLocalCalculate:
        tableWindow->LocalRunCalculate(cNode);
        return;
    case kRunouts:
        tableWindow->RunoutsProcess();
        return;
    case kEvAggregation:
        tableWindow->EvAggregationProcess();
        return;
    case kDownloadPreflopSituation:
        tableWindow->RunDownloadPreflopSituation(situation_id);
        return;
    case kDownloadNode:
        tableWindow->RunDownloadSituation(situation_id, node_id, card);
        return;
    }
}
