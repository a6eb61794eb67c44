#pragma once

#include <QMetaType>
#include <QThread>
#include <QtGlobal>

// How one calculation runs: per street an algorithm and accuracy (mode = algorithm * 4 +
// accuracy, -1 = calculated remotely), and the engine options. A plain value, copied whole.
struct CalculateSetting {
    static constexpr int kStreetCount = 3;
    static constexpr int kAccuracyCount = 4;

    qint32 mode[kStreetCount] = {14, 8, 12};
    qint32 numCPU = QThread::idealThreadCount();
    float thresholdEpsilon = 0.0f;
    qint32 loadNextStreet = 0;
    qint32 linearModeDuring = 90;
    qint8 compressionLevel = 0;
    qint8 abstractionLevel = 0;
    bool calculateRounds = false;
    bool intermediateResult = false;

    // The record of the jobs window before the user picks anything.
    static CalculateSetting JobsDefault()
    {
        CalculateSetting setting;
        setting.mode[0] = setting.mode[1] = setting.mode[2] = -1;
        return setting;
    }

    // A mode splits the way C++ integer division does: truncating towards zero, the
    // remainder taking the sign of the mode, so -1 is algorithm 0 with accuracy -1.
    static constexpr int AlgorithmOf(qint32 mode) { return mode / kAccuracyCount; }
    static constexpr int AccuracyOf(qint32 mode) { return mode % kAccuracyCount; }
    static constexpr qint32 ModeOf(int algorithm, int accuracy)
    {
        return algorithm * kAccuracyCount + accuracy;
    }
};

// Passed by value to slots that other windows call by name (the jobs window's batch run).
Q_DECLARE_METATYPE(CalculateSetting)
