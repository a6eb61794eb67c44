/*
 * Keeps typed settings in one SQLite table, one row per key with one column for each value type,
 * behind a named Qt connection that every call looks up again. Opening either creates the file,
 * the table and the job folder keys, or opens an existing file read-only; closing removes the
 * connection. Each writer replaces the whole row, so a value written as one type clears the other
 * columns of that key. Each reader returns the missing value when the store is closed, the key has
 * no row or the query fails.
 */
#include "model/settings/SettingsStore.h"

#include "model/settings/UserInterface.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <optional>

namespace {

const QString kConnectionName = QStringLiteral("LocalSetting");
const QString kDatabaseFile = QStringLiteral("config.db3");
const QString kTableName = QStringLiteral("Params");
const char* const kJobFolders[] = {"Input", "Output", "Error"};

// With false the lookup never opens the connection, so every caller checks isOpen itself.
QSqlDatabase store() { return QSqlDatabase::database(kConnectionName, false); }

bool hasParamsTable(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name=:name"));
    query.bindValue(QStringLiteral(":name"), kTableName);
    // A query that fails counts as no table, which leads to a CREATE.
    return query.exec() && query.next() && query.value(0).toInt() > 0;
}

void createParamsTable(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    // Name is the primary key, which is what lets REPLACE INTO keep a single row per key.
    query.exec(QStringLiteral("CREATE TABLE 'Params' ('Name' TEXT PRIMARY KEY ASC,'StringValue' TEXT, "
                              "'IntValue' INTEGER, 'DoubleValue' REAL,'BlobValue' BLOB)"));
}

// Job folders are seeded by their literal names, whatever the user later sets the keys to.
void seedJobFolders()
{
    for (const char* folder : kJobFolders) {
        const QString name = QLatin1String(folder);
        const QString key = QStringLiteral("Jobs->") + name;
        // Only a missing or empty value is seeded, so a folder the user chose survives each open.
        if (GetSettingString(key).isEmpty())
            SetSettingString(key, name);
        // The folder is made under its literal name in the working folder, even when the key now
        // points somewhere else.
        if (!QFileInfo(name).isDir())
            QDir().mkdir(name);
    }
}

void writeValue(const QString& statement, const QString& name, const QVariant& value)
{
    const QSqlDatabase db = store();
    if (!db.isOpen())
        return;
    QSqlQuery query(db);
    query.prepare(statement);
    query.bindValue(QStringLiteral(":name"), name);
    query.bindValue(QStringLiteral(":value"), value);
    query.exec();
}

// The first column of the key's row; nothing when there is no row or the query fails.
std::optional<QVariant> readValue(const QString& statement, const QString& name)
{
    const QSqlDatabase db = store();
    if (!db.isOpen())
        return std::nullopt;
    QSqlQuery query(db);
    query.prepare(statement);
    query.bindValue(QStringLiteral(":name"), name);
    if (!query.exec() || !query.next())
        return std::nullopt;
    return query.value(0);
}

} // namespace

void OpenSettingsStore()
{
    // Closing first means addDatabase never meets a connection of the same name.
    CloseSettingsStore();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnectionName);
    if (db.isValid()) {
        db.setDatabaseName(kDatabaseFile);
        db.open();
    }
    // Covers both a driver that could not be loaded (invalid, never opened) and a failed open.
    if (!db.isOpen()) {
        UserInterface::instance().showMessage(UserInterface::Icon::Critical, QStringLiteral("Database error"),
                                              db.lastError().text());
        return;
    }
    if (!hasParamsTable(db))
        createParamsTable(db);
    // Seeding goes through the public setters, which look up the connection by name, so it has to
    // come after a successful open.
    seedJobFolders();
}

bool OpenExistingSettingsStore()
{
    CloseSettingsStore();
    if (!QFileInfo(kDatabaseFile).isFile())
        return false;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnectionName);
    db.setDatabaseName(kDatabaseFile);
    // On this connection the setters' REPLACE statements fail without notice, because writeValue
    // ignores the result of exec.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    return db.open();
}

void CloseSettingsStore()
{
    if (!QSqlDatabase::contains(kConnectionName))
        return;
    // The handle from store() is a temporary that is gone before removeDatabase runs, so no handle
    // of this function still holds the connection.
    store().close();
    QSqlDatabase::removeDatabase(kConnectionName);
}

void SetSettingString(const QString& name, const QString& value)
{
    writeValue(QStringLiteral("REPLACE INTO Params (`Name`, `StringValue`) VALUES (:name, :value)"), name, value);
}

void SetSettingInt(const QString& name, int value)
{
    writeValue(QStringLiteral("REPLACE INTO Params (`Name`, `IntValue`) VALUES (:name, :value);"), name, value);
}

void SetSettingDouble(const QString& name, double value)
{
    writeValue(QStringLiteral("REPLACE INTO Params (`Name`, `DoubleValue`) VALUES (:name, :value);"), name, value);
}

void SetSettingBlob(const QString& name, const QByteArray& value)
{
    writeValue(QStringLiteral("REPLACE INTO Params (`Name`, `BlobValue`) VALUES (:name, :value);"), name, value);
}

QString GetSettingString(const QString& name)
{
    // SQLite matches table and column names without regard to case, so "params" finds the table
    // Params.
    const auto value = readValue(QStringLiteral("SELECT StringValue FROM params WHERE name=:name"), name);
    return value ? value->toString() : QString();
}

int GetSettingInt(const QString& name)
{
    const auto value = readValue(QStringLiteral("SELECT IntValue FROM params WHERE name=:name"), name);
    // A row whose IntValue is NULL, such as one last written as a string, reads as 0 and not as
    // kMissingSettingInt.
    return value ? value->toInt() : kMissingSettingInt;
}

double GetSettingDouble(const QString& name)
{
    const auto value = readValue(QStringLiteral("SELECT DoubleValue FROM params WHERE name=:name"), name);
    return value ? value->toDouble() : kMissingSettingDouble;
}

QByteArray GetSettingBlob(const QString& name)
{
    const auto value = readValue(QStringLiteral("SELECT BlobValue FROM params WHERE name=:name"), name);
    return value ? value->toByteArray() : QByteArray();
}
