#include "preflop/PreflopCalculateThread.h"

#include "preflop/PreflopWindow.h"

PreflopCalculateThread::PreflopCalculateThread(PreflopWindow* window, GameNode* node, Mode runMode)
    : preflopWindow(window), cNode(node), mode(runMode)
{
    // Deleting from inside run() would race the GUI thread that waits on this object.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

PreflopCalculateThread::~PreflopCalculateThread() { wait(); }

void PreflopCalculateThread::run()
{
    if (mode == kLocalCalculate)
        preflopWindow->LocalRunCalculate(cNode);
}
