#pragma once

#include "model/cloud/CloudRequest.h"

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

private:
    bool CreateTables(QString& error);

    const AccountStoreConfig config_;
    const QString connectionName_;
    QSqlDatabase database_;
};
