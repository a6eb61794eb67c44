#pragma once

#include "model/cloud/CloudRequest.h"
#include "model/cloud/PreflopCloud.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

#include <vector>

// How accounts are kept.
struct AccountStoreConfig {
    QString databasePath;                        // the SQLite file
    qint64 tokenLifetimeMs = 24 * 3600 * 1000;   // of a login's access token
    // crypto_pwhash limits of new hashes; stored hashes carry their own.
    unsigned long long hashOpsLimit = 0;   // 0: libsodium's interactive limits
    size_t hashMemLimit = 0;
};

// What the list shows of a situation, and what its download returns.
struct StoredSituation {
    Cloud::SituationRecord record;   // its id is given by the store
    QByteArray tree;                 // zlib tree buffer, login and token zero
    QByteArray results;              // zlib strategies block once solved
};

// A preflop situation as the account host keeps it.
struct StoredPreflopSituation {
    Cloud::PreflopSituationRecord record;   // its id and flags are given by the store
    QByteArray payload;                     // zlib preflop situation payload, login and token zero
    QByteArray results;                     // zlib preflop strategies block once solved
};

// Accounts, their access tokens and their situations in one SQLite file, through QtSql with
// bound values only. Only a salted slow hash (crypto_pwhash) of each login digest is kept,
// and only a hash of each access token.
// Every call runs on the thread that opened the store.
class AccountStore {
public:
    static const QString kQueued;
    static const QString kSolved;
    static const QString kFailed;

    explicit AccountStore(AccountStoreConfig config);
    ~AccountStore();
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    // Opens or creates the database; false, with `error`, when it cannot.
    bool Open(QString& error);

    // Adds an account; false, with `error`, when the login is taken or not usable.
    bool Register(const QByteArray& login, const QByteArray& digest, QString& error);
    // A fresh access token (16 printable characters) for the right digest; empty otherwise.
    QByteArray Login(const QByteArray& login, const QByteArray& digest);
    // The account an unexpired token belongs to; -1 for any other token.
    qint64 AccountOf(const QByteArray& token);

    // Stores a situation of the account as queued; its id, or -1 when it cannot be stored.
    qint64 AddSituation(qint64 account, const StoredSituation& situation);
    std::vector<Cloud::SituationRecord> Situations(qint64 account);
    // The account's situation; false when there is none of that id for the account.
    bool Situation(qint64 account, qint64 id, StoredSituation& situation);
    void SetSolved(qint64 id, const QByteArray& results, const QString& nashDistance);
    void SetFailed(qint64 id);
    // The trees still waiting for a solver, oldest first: what a restart queues again.
    std::vector<std::pair<qint64, QByteArray>> Queued();

    // Preflop situations, kept apart from the flop ones; every call but the solver's names
    // the owning account, and a situation of another account is not there for it.
    enum class Change { Done, NotFound, NameTaken };
    bool PreflopNameTaken(qint64 account, const QString& name);
    // Stores a preflop situation of the account as queued; its id, or -1.
    qint64 AddPreflopSituation(qint64 account, const StoredPreflopSituation& situation);
    std::vector<Cloud::PreflopSituationRecord> PreflopSituations(qint64 account);
    bool PreflopSituation(qint64 account, qint64 id, StoredPreflopSituation& situation);
    // False when the situation went while it was solved.
    bool SetPreflopSolved(qint64 id, const QByteArray& results, const QString& nashDistance, int flops);
    void SetPreflopFailed(qint64 id);
    Change RenamePreflop(qint64 account, qint64 id, const QString& name);
    bool DeletePreflop(qint64 account, qint64 id);
    // The code of the situation's solved-flop link, made at the first request; empty when the
    // account has no such solved situation with flops.
    QByteArray PreflopShareCode(qint64 account, qint64 id);
    // The situation a share code opens; -1 for any other code.
    qint64 PreflopOfShareCode(const QByteArray& code);
    std::vector<std::pair<qint64, QByteArray>> QueuedPreflop();

private:
    bool CreateTables(QString& error);

    const AccountStoreConfig config_;
    const QString connectionName_;
    QSqlDatabase database_;
};
