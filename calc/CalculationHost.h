#pragma once

class GameNode;

// The operations a CalculateThread runs on the window that owns it, one per thread mode.
// They run on the worker thread while the GUI thread waits in the operation's modal dialog;
// each reports only through the window's outcome text and queued calls on its dialog.
class CalculationHost {
public:
    virtual void RemoteRunCalculate(GameNode* cNode) = 0;
    virtual void RunDownloadSituation(int situation_id) = 0;
    virtual void LocalRunCalculate(GameNode* cNode) = 0;
    virtual void RunoutsProcess() = 0;
    virtual void EvAggregationProcess() = 0;
    virtual void RunDownloadPreflopSituation(int situation_id) = 0;
    virtual void RunDownloadSituation(int situation_id, int node_id, int card) = 0;

protected:
    ~CalculationHost() = default;
};
