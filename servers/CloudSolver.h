#pragma once

#include "engine/program/EngineSession.h"
#include "servers/SolvingPool.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class AccountStore;

// The cloud's solving queue: situations sent to the cloud are solved one after another (or
// by as many workers as configured) with our engine, and their results stored as the
// situation's download. Lives on the thread of the account store.
class CloudSolver : public QObject {
    Q_OBJECT
public:
    struct Config {
        int workers = 1;
        int maxQueued = 1000;
        quint8 accuracy = 1;           // Middle
        EngineEnvironment environment;
        // Preflop situations: the Morvask program, and the folder under which each situation's
        // solved flops are kept, one folder per situation id.
        QString preflopEngine;
        QString preflopFlopsFolder;
    };

    CloudSolver(AccountStore& store, Config config, QObject* parent = nullptr);
    // Stops the running solves and waits for them.
    ~CloudSolver() override;

    // Queues a stored situation; false when the queue is full.
    bool Submit(qint64 situationId, const QByteArray& tree);
    // Queues a stored preflop situation (its zlib payload) for Morvask in the same queue.
    bool SubmitPreflop(qint64 situationId, const QByteArray& payload);
    // The folder of a preflop situation's solved flops.
    QString FlopsFolder(qint64 situationId) const;

private:
    void Store(qint64 situationId, const QByteArray& tree, const QByteArray& results);
    void StorePreflop(qint64 situationId, const QByteArray& results, const QString& nashDistance);

    AccountStore& store_;
    const Config config_;
    std::shared_ptr<std::atomic<bool>> stopping_ = std::make_shared<std::atomic<bool>>(false);
    SolvingPool pool_;   // last: it waits for its workers before the rest goes
};
