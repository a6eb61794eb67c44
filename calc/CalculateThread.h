#pragma once

#include <QThread>
#include <QtGlobal>

class CalculationHost;
class GameNode;
class QProcess;

// The worker of one long operation of the main window. Created without parent for a single
// operation; it deletes itself through its finished signal. While it runs it owns the
// window's engine process, which it hands back to the main thread when its operation ends.
class CalculateThread : public QThread {
public:
    // What run() calls on the host.
    enum Mode : qint32 {
        kRemoteCalculate = 0,            // RemoteRunCalculate(cNode)
        kDownloadSituation = 1,          // RunDownloadSituation(situation_id)
        kLocalCalculate = 2,             // LocalRunCalculate(cNode)
        kRunouts = 3,                    // RunoutsProcess()
        kEvAggregation = 4,              // EvAggregationProcess()
        kDownloadPreflopSituation = 5,   // RunDownloadPreflopSituation(situation_id)
        kDownloadNode = 6,               // RunDownloadSituation(situation_id, node_id, card)
    };

    CalculateThread(CalculationHost* host, QProcess* engineProcess, Mode runMode);

    // Moves the engine process to this thread and starts it with the inherited priority.
    // Call on the thread the engine process lives on (the GUI thread).
    void StartWithEngine();

    CalculationHost* tableWindow;
    GameNode* cNode = nullptr;
    qint32 situation_id = 0;
    qint32 node_id = 0;
    qint32 card = -1;
    Mode mode;

protected:
    void run() override;

private:
    void RunOperation();

    QProcess* engineProcess_;
};
