#pragma once

#include "calc/CalculateSetting.h"
#include "calc/CalculationStream.h"

#include <QString>

#include <atomic>
#include <functional>

class GameNode;
class QObject;
class QProcess;
struct SituationContext;

// The header of a request to the local engine for a street calculated in `mode`; nothingLocked
// when the tree buffer holds no locked strategy and the pot does not pay ICM.
StreamHeader LocalStreamHeader(qint32 mode, int street, const CalculateSetting& setting, bool nothingLocked);

// One calculation of a street on the local engine, run on the worker thread while the window
// waits in its progress dialog.
class LocalEngineRunner {
public:
    // What the calculation reads of the window that runs it.
    struct Window {
        SituationContext& situation;
        const CalculateSetting& setting;
        bool restoreRequested = false;
        const std::atomic<bool>& stop;
        QObject* dialog = nullptr;
    };

    // `restartEngine` starts `engine` again once it has been closed.
    LocalEngineRunner(QProcess& engine, std::function<void()> restartEngine,
                      CalculationExchange::Options options = CalculationExchange::Options())
        : engine_(engine), restartEngine_(std::move(restartEngine)), options_(std::move(options))
    {
    }

    // Calculates the street whose root is `node` and files the results into the tree that the
    // situation's node-id map names. Returns true when they were filed; otherwise `message`
    // holds the text for the user. An engine left out of step (a failed transport, a broken
    // result) is restarted, as is one that queued the request, which it has dropped;
    // one that refused the request stays. The dialog is closed and released on every path.
    bool Run(const Window& window, GameNode* node, QString& message);

private:
    // The whole request, or false with the reason in `message`; nothing is sent then.
    bool BuildRequest(const Window& window, GameNode* node, QByteArray& request, QString& message);
    bool Exchange(const Window& window, const QByteArray& request, QString& message);
    void RestartEngine();

    QProcess& engine_;
    std::function<void()> restartEngine_;
    CalculationExchange::Options options_;
};
