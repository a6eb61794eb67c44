#pragma once

#include "calc/CalculationHost.h"
#include "calc/WorkerDialog.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <functional>
#include <vector>

// A window stand-in for worker tests: records every operation a worker runs on it, then does
// the test's `work` on the worker thread (by default it just closes the dialog). Only the
// worker writes the records; the test reads them once the worker has finished.
class RecordingCalculationHost final : public CalculationHost {
public:
    struct Call {
        QString operation;
        GameNode* node = nullptr;
        int situationId = 0;
        int nodeId = 0;
        int card = 0;
        QThread* thread = nullptr;
    };

    void RemoteRunCalculate(GameNode* cNode) override { record({"RemoteRunCalculate", cNode}); }
    void RunDownloadSituation(int situation_id) override
    {
        record({"RunDownloadSituation", nullptr, situation_id});
    }
    void LocalRunCalculate(GameNode* cNode) override { record({"LocalRunCalculate", cNode}); }
    void RunoutsProcess() override { record({"RunoutsProcess"}); }
    void EvAggregationProcess() override { record({"EvAggregationProcess"}); }
    void RunDownloadPreflopSituation(int situation_id) override
    {
        record({"RunDownloadPreflopSituation", nullptr, situation_id});
    }
    void RunDownloadSituation(int situation_id, int node_id, int card) override
    {
        record({"RunDownloadSituation", nullptr, situation_id, node_id, card});
    }

    QObject* dialog = nullptr;
    std::function<void()> work;
    std::vector<Call> calls;

private:
    void record(Call call)
    {
        call.thread = QThread::currentThread();
        calls.push_back(call);
        if (work)
            work();
        else
            WorkerDialog::Close(dialog);
    }
};
