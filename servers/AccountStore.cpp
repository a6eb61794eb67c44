/*
 * Keeps accounts, session tokens and solver jobs in one SQLite database, reached through a Qt
 * connection named per store. Open must run first: it starts libsodium, opens the file and runs
 * kSchema in order. Login digests are kept as libsodium password-hash strings. Login hands out a
 * random token but stores only its generic hash with an expiry, and AccountOf maps a token back to
 * its account. Flop and preflop situations are inserted as Queued, listed per account, returned by
 * Queued and QueuedPreflop for solving, and set to Solved or Failed; preflop ones can also be
 * renamed, deleted and shared by a random code.
 */
#include "servers/AccountStore.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <sodium.h>

// The texts written to the Status columns. Queued and QueuedPreflop select kQueued rows, and a
// preflop situation can be shared only once it is kSolved.
const QString AccountStore::kQueued = QStringLiteral("Queued");
const QString AccountStore::kSolved = QStringLiteral("Solved");
const QString AccountStore::kFailed = QStringLiteral("Failed");

namespace {

constexpr int kTokenRandomBytes = 12;   // 16 characters of base64url

// Run in this order by CreateTables on each Open. CREATE ... IF NOT EXISTS leaves an existing
// table and its rows as they are, so reopening a database keeps its data.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS Accounts (Id INTEGER PRIMARY KEY, Login BLOB UNIQUE NOT NULL, Hash TEXT NOT NULL)",
    // Tokens were once kept as they were handed out, and a copy of such a database would open
    // sessions: that table goes, its pages overwritten rather than left free with the tokens in them.
    "PRAGMA secure_delete = ON",
    "DROP TABLE IF EXISTS Tokens",
    "CREATE TABLE IF NOT EXISTS TokenHashes (Hash BLOB PRIMARY KEY, Account INTEGER NOT NULL, Expires INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS Situations (Id INTEGER PRIMARY KEY, Account INTEGER NOT NULL, Pack TEXT, "
    "Cards TEXT, StartPot TEXT, Stack1 TEXT, Stack2 TEXT, Stack3 TEXT, Range1 TEXT, Range2 TEXT, Range3 TEXT, "
    "Created TEXT, Status TEXT, Nash TEXT, Tree BLOB NOT NULL, Results BLOB)",
    "CREATE TABLE IF NOT EXISTS PreflopSituations (Id INTEGER PRIMARY KEY, Account INTEGER NOT NULL, "
    "Name TEXT NOT NULL, StartPot TEXT, EffStack TEXT, Ante TEXT, SmallBlind TEXT, BigBlind TEXT, Oop TEXT, "
    "Created TEXT, Status TEXT, Nash TEXT, Flops INTEGER NOT NULL DEFAULT 0, ShareCode BLOB UNIQUE, "
    "Payload BLOB NOT NULL, Results BLOB)",
};

// A prepared query with its values bound in order.
QSqlQuery Prepared(const QSqlDatabase& database, const char* statement, std::initializer_list<QVariant> values)
{
    // Values bind to the ? placeholders by position, so the list must follow the statement's
    // order. Preparation errors show only when the caller execs.
    QSqlQuery query(database);
    query.prepare(QString::fromLatin1(statement));
    for (const QVariant& value : values)
        query.addBindValue(value);
    return query;
}

// Token expiries are stored and compared in milliseconds since the epoch.
qint64 Now() { return QDateTime::currentMSecsSinceEpoch(); }

// What is kept of a token. A token is 96 random bits, so a fast hash leaves nothing to guess;
// what a copy of the database holds opens no session.
QByteArray TokenHash(const QByteArray& token)
{
    // Unkeyed generic hash of the whole token. Equal tokens give equal hashes, which is what lets
    // AccountOf find a row by the TokenHashes primary key.
    unsigned char hash[crypto_generichash_BYTES];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(token.constData()),
                       quint64(token.size()), nullptr, 0);
    return QByteArray(reinterpret_cast<const char*>(hash), sizeof hash);
}

} // namespace

AccountStore::AccountStore(AccountStoreConfig config)
    : config_(std::move(config)), connectionName_(QUuid::createUuid().toString())
{
}

AccountStore::~AccountStore()
{
    // The member's handle is dropped first, so no open QSqlDatabase still refers to the connection
    // when it is removed.
    database_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

bool AccountStore::Open(QString& error)
{
    // libsodium must be started before the random and hashing calls in Register, Login and
    // PreflopShareCode.
    if (sodium_init() < 0) {
        error = QStringLiteral("libsodium cannot start");
        return false;
    }
    database_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    database_.setDatabaseName(config_.databasePath);
    if (!database_.open()) {
        error = QStringLiteral("cannot open %1: %2").arg(config_.databasePath, database_.lastError().text());
        return false;
    }
    // When a schema statement fails, the error is its query's error, and the database stays open.
    return CreateTables(error);
}

bool AccountStore::CreateTables(QString& error)
{
    // Stops at the first failing statement, so the statements after it do not run.
    for (const char* statement : kSchema) {
        QSqlQuery query(database_);
        if (!query.exec(QString::fromLatin1(statement))) {
            error = query.lastError().text();
            return false;
        }
    }
    return true;
}

bool AccountStore::Register(const QByteArray& login, const QByteArray& digest, QString& error)
{
    // Logins are stored as BLOBs and must be non-empty, at most Cloud::kFieldSize bytes, and free
    // of NUL bytes.
    if (login.isEmpty() || login.size() > Cloud::kFieldSize || login.contains('\0')) {
        error = QStringLiteral("a login is 1 to 16 bytes");
        return false;
    }
    // A zero limit in the config falls back to libsodium's interactive limits.
    const unsigned long long ops = config_.hashOpsLimit ? config_.hashOpsLimit : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t memory = config_.hashMemLimit ? config_.hashMemLimit : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    char hash[crypto_pwhash_STRBYTES];
    // The result is a NUL-terminated string that carries the algorithm, limits and salt, so
    // verifying later needs none of the config.
    if (crypto_pwhash_str(hash, digest.constData(), quint64(digest.size()), ops, memory) != 0) {
        error = QStringLiteral("out of memory while hashing");
        return false;
    }
    QSqlQuery query = Prepared(database_, "INSERT INTO Accounts (Login, Hash) VALUES (?, ?)",
                               {login, QString::fromLatin1(hash)});
    // Any insert failure, including the UNIQUE constraint on Login, is reported as a taken login.
    if (!query.exec()) {
        error = QStringLiteral("the login is taken");
        return false;
    }
    return true;
}

// Returns an empty array for an unknown login, a wrong digest or a failed insert; otherwise a new
// 16-character token. Earlier tokens of the account stay valid until they expire.
QByteArray AccountStore::Login(const QByteArray& login, const QByteArray& digest)
{
    QSqlQuery query = Prepared(database_, "SELECT Id, Hash FROM Accounts WHERE Login = ?", {login});
    if (!query.exec() || !query.next())
        return QByteArray();
    const qint64 account = query.value(0).toLongLong();
    const QByteArray hash = query.value(1).toString().toLatin1();
    if (crypto_pwhash_str_verify(hash.constData(), digest.constData(), quint64(digest.size())) != 0)
        return QByteArray();

    unsigned char random[kTokenRandomBytes];
    randombytes_buf(random, sizeof random);
    const QByteArray token = QByteArray(reinterpret_cast<const char*>(random), sizeof random)
                                 .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    // Expired tokens of every account are purged at each login, before the new one is added; the
    // purge's result is not checked.
    Prepared(database_, "DELETE FROM TokenHashes WHERE Expires < ?", {Now()}).exec();
    QSqlQuery insert = Prepared(database_, "INSERT INTO TokenHashes (Hash, Account, Expires) VALUES (?, ?, ?)",
                                {TokenHash(token), account, Now() + config_.tokenLifetimeMs});
    return insert.exec() ? token : QByteArray();
}

qint64 AccountStore::AccountOf(const QByteArray& token)
{
    // -1 means no session: an empty token gets it without a query, as do an unknown or expired
    // token and a failed query.
    if (token.isEmpty())
        return -1;
    QSqlQuery query = Prepared(database_, "SELECT Account FROM TokenHashes WHERE Hash = ? AND Expires > ?",
                               {TokenHash(token), Now()});
    return query.exec() && query.next() ? query.value(0).toLongLong() : -1;
}

qint64 AccountStore::AddSituation(qint64 account, const StoredSituation& situation)
{
    const Cloud::SituationRecord& r = situation.record;
    // A new situation starts Queued, with an empty Nash and no Results.
    QSqlQuery query = Prepared(database_,
                               "INSERT INTO Situations (Account, Pack, Cards, StartPot, Stack1, Stack2, Stack3, Range1, "
                               "Range2, Range3, Created, Status, Nash, Tree) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                               {account, r.packName, r.cards, r.startPot, r.stacks[0], r.stacks[1], r.stacks[2],
                                r.ranges[0], r.ranges[1], r.ranges[2], r.createDate, kQueued, QString(),
                                situation.tree});
    // The new row's Id, or -1 if the insert failed.
    return query.exec() ? query.lastInsertId().toLongLong() : -1;
}

std::vector<Cloud::SituationRecord> AccountStore::Situations(qint64 account)
{
    std::vector<Cloud::SituationRecord> records;
    QSqlQuery query = Prepared(database_,
                               "SELECT Id, Pack, Cards, StartPot, Stack1, Stack2, Stack3, Range1, Range2, Range3, "
                               "Created, Status, Nash FROM Situations WHERE Account = ? ORDER BY Id",
                               {account});
    if (!query.exec())
        return records;
    while (query.next()) {
        Cloud::SituationRecord r;
        // The integer Id is handed out as its decimal text; the rows come oldest first.
        r.id = query.value(0).toString();
        r.packName = query.value(1).toString();
        r.cards = query.value(2).toString();
        r.startPot = query.value(3).toString();
        for (int p = 0; p < 3; ++p) {
            r.stacks[p] = query.value(4 + p).toString();
            r.ranges[p] = query.value(7 + p).toString();
        }
        r.createDate = query.value(10).toString();
        r.status = query.value(11).toString();
        r.nashDistance = query.value(12).toString();
        records.push_back(std::move(r));
    }
    return records;
}

bool AccountStore::Situation(qint64 account, qint64 id, StoredSituation& situation)
{
    // The Account filter makes an id owned by another account read as not found. Only the id,
    // status, tree and results are filled; the rest of situation is left as passed in.
    QSqlQuery query = Prepared(database_, "SELECT Status, Tree, Results FROM Situations WHERE Id = ? AND Account = ?",
                               {id, account});
    if (!query.exec() || !query.next())
        return false;
    situation.record.id = QString::number(id);
    situation.record.status = query.value(0).toString();
    situation.tree = query.value(1).toByteArray();
    situation.results = query.value(2).toByteArray();
    return true;
}

void AccountStore::SetSolved(qint64 id, const QByteArray& results, const QString& nashDistance)
{
    // Keyed by id alone, and the update's result is not reported.
    Prepared(database_, "UPDATE Situations SET Status = ?, Nash = ?, Results = ? WHERE Id = ?",
             {kSolved, nashDistance, results, id})
        .exec();
}

void AccountStore::SetFailed(qint64 id)
{
    Prepared(database_, "UPDATE Situations SET Status = ? WHERE Id = ?", {kFailed, id}).exec();
}

std::vector<std::pair<qint64, QByteArray>> AccountStore::Queued()
{
    std::vector<std::pair<qint64, QByteArray>> queued;
    // Oldest first by Id; each pair is a row's Id and its stored tree.
    QSqlQuery query = Prepared(database_, "SELECT Id, Tree FROM Situations WHERE Status = ? ORDER BY Id", {kQueued});
    if (query.exec())
        while (query.next())
            queued.emplace_back(query.value(0).toLongLong(), query.value(1).toByteArray());
    return queued;
}

bool AccountStore::PreflopNameTaken(qint64 account, const QString& name)
{
    // An exact match within one account; other accounts may use the same name.
    QSqlQuery query =
        Prepared(database_, "SELECT 1 FROM PreflopSituations WHERE Account = ? AND Name = ?", {account, name});
    return query.exec() && query.next();
}

qint64 AccountStore::AddPreflopSituation(qint64 account, const StoredPreflopSituation& situation)
{
    const Cloud::PreflopSituationRecord& r = situation.record;
    // Flops keeps its default 0 and ShareCode stays null until PreflopShareCode sets it.
    QSqlQuery query = Prepared(database_,
                               "INSERT INTO PreflopSituations (Account, Name, StartPot, EffStack, Ante, SmallBlind, "
                               "BigBlind, Oop, Created, Status, Nash, Payload) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                               {account, r.name, r.startPot, r.effectiveStack, r.ante, r.smallBlind, r.bigBlind,
                                r.oopPlayer, r.createDate, kQueued, QString(), situation.payload});
    return query.exec() ? query.lastInsertId().toLongLong() : -1;
}

std::vector<Cloud::PreflopSituationRecord> AccountStore::PreflopSituations(qint64 account)
{
    std::vector<Cloud::PreflopSituationRecord> records;
    QSqlQuery query = Prepared(database_,
                               "SELECT Id, Name, StartPot, EffStack, Ante, SmallBlind, BigBlind, Oop, Created, Status, "
                               "Nash, Flops FROM PreflopSituations WHERE Account = ? ORDER BY Id",
                               {account});
    if (!query.exec())
        return records;
    // Permission flags travel as the texts "t" and "f". Rename and delete are always allowed.
    // Sharing needs Solved status and Flops above 0, the same test PreflopShareCode makes, so a
    // Solved row with Flops 0 gets "f".
    const QString yes = QStringLiteral("t");
    const QString no = QStringLiteral("f");
    while (query.next()) {
        Cloud::PreflopSituationRecord r;
        r.id = query.value(0).toString();
        r.name = query.value(1).toString();
        r.startPot = query.value(2).toString();
        r.effectiveStack = query.value(3).toString();
        r.ante = query.value(4).toString();
        r.smallBlind = query.value(5).toString();
        r.bigBlind = query.value(6).toString();
        r.oopPlayer = query.value(7).toString();
        r.createDate = query.value(8).toString();
        r.status = query.value(9).toString();
        r.nashDistance = query.value(10).toString();
        const int flops = query.value(11).toInt();
        r.flops = QString::number(flops);
        r.renameAllowed = yes;
        r.deleteAllowed = yes;
        r.shareAllowed = r.status == kSolved && flops > 0 ? yes : no;
        records.push_back(std::move(r));
    }
    return records;
}

bool AccountStore::PreflopSituation(qint64 account, qint64 id, StoredPreflopSituation& situation)
{
    QSqlQuery query = Prepared(database_,
                               "SELECT Name, Status, Payload, Results FROM PreflopSituations WHERE Id = ? AND Account = ?",
                               {id, account});
    if (!query.exec() || !query.next())
        return false;
    situation.record.id = QString::number(id);
    situation.record.name = query.value(0).toString();
    situation.record.status = query.value(1).toString();
    situation.payload = query.value(2).toByteArray();
    situation.results = query.value(3).toByteArray();
    return true;
}

bool AccountStore::SetPreflopSolved(qint64 id, const QByteArray& results, const QString& nashDistance, int flops)
{
    QSqlQuery query = Prepared(database_,
                               "UPDATE PreflopSituations SET Status = ?, Nash = ?, Flops = ?, Results = ? WHERE Id = ?",
                               {kSolved, nashDistance, flops, results, id});
    // False as well when no row has this id, since numRowsAffected is then 0.
    return query.exec() && query.numRowsAffected() > 0;
}

void AccountStore::SetPreflopFailed(qint64 id)
{
    Prepared(database_, "UPDATE PreflopSituations SET Status = ? WHERE Id = ?", {kFailed, id}).exec();
}

AccountStore::Change AccountStore::RenamePreflop(qint64 account, qint64 id, const QString& name)
{
    StoredPreflopSituation situation;
    if (!PreflopSituation(account, id, situation))
        return Change::NotFound;
    // Keeping the current name skips the name check; any other name already used in the account
    // gives NameTaken.
    if (situation.record.name != name && PreflopNameTaken(account, name))
        return Change::NameTaken;
    QSqlQuery query =
        Prepared(database_, "UPDATE PreflopSituations SET Name = ? WHERE Id = ? AND Account = ?", {name, id, account});
    // An update error is reported as NotFound.
    return query.exec() ? Change::Done : Change::NotFound;
}

bool AccountStore::DeletePreflop(qint64 account, qint64 id)
{
    QSqlQuery query = Prepared(database_, "DELETE FROM PreflopSituations WHERE Id = ? AND Account = ?", {id, account});
    // False when nothing was deleted, as for an id of another account.
    return query.exec() && query.numRowsAffected() > 0;
}

QByteArray AccountStore::PreflopShareCode(qint64 account, qint64 id)
{
    QSqlQuery query = Prepared(database_,
                               "SELECT ShareCode FROM PreflopSituations WHERE Id = ? AND Account = ? AND Status = ? "
                               "AND Flops > 0",
                               {id, account, kSolved});
    // Empty for an id the account does not own, or for a situation not yet solved or with no
    // flops.
    if (!query.exec() || !query.next())
        return QByteArray();
    const QByteArray kept = query.value(0).toByteArray();
    // A code is made once and kept, so every later call for the same situation returns the same
    // code.
    if (!kept.isEmpty())
        return kept;
    // 128 random bits: a code cannot be guessed, so the link opens only for whom the owner gave it.
    unsigned char random[16];
    randombytes_buf(random, sizeof random);
    const QByteArray code = QByteArray(reinterpret_cast<const char*>(random), sizeof random)
                                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    // Matched by id alone, since the select above already checked the owner. The code must also be
    // unique under the ShareCode UNIQUE constraint; if the update fails, the result is empty.
    QSqlQuery update = Prepared(database_, "UPDATE PreflopSituations SET ShareCode = ? WHERE Id = ?", {code, id});
    return update.exec() ? code : QByteArray();
}

qint64 AccountStore::PreflopOfShareCode(const QByteArray& code)
{
    // Looked up by code alone, with no account, so a code leads to its situation for anyone who
    // presents it; -1 for an empty or unknown code.
    if (code.isEmpty())
        return -1;
    QSqlQuery query = Prepared(database_, "SELECT Id FROM PreflopSituations WHERE ShareCode = ?", {code});
    return query.exec() && query.next() ? query.value(0).toLongLong() : -1;
}

std::vector<std::pair<qint64, QByteArray>> AccountStore::QueuedPreflop()
{
    std::vector<std::pair<qint64, QByteArray>> queued;
    // Like Queued, but yields each queued preflop row's Id and payload, oldest first.
    QSqlQuery query =
        Prepared(database_, "SELECT Id, Payload FROM PreflopSituations WHERE Status = ? ORDER BY Id", {kQueued});
    if (query.exec())
        while (query.next())
            queued.emplace_back(query.value(0).toLongLong(), query.value(1).toByteArray());
    return queued;
}
