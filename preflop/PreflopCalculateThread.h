#pragma once

#include <QThread>

class GameNode;
class PreflopWindow;

// The worker of one preflop calculation. Created without parent for a single run; it
// deletes itself through its finished signal.
class PreflopCalculateThread : public QThread {
public:
    enum Mode : int {
        kLocalCalculate = 1,   // LocalRunCalculate(cNode)
    };

    PreflopCalculateThread(PreflopWindow* window, GameNode* node, Mode runMode);
    ~PreflopCalculateThread() override;

    PreflopWindow* preflopWindow;
    GameNode* cNode;
    Mode mode;

protected:
    void run() override;
};
