#pragma once

#include <QByteArray>
#include <QString>

// The program's settings: typed values under flat keys ("Account->Login") in the SQLite
// file "config.db3" of the working folder. One process-wide connection, GUI thread only.
// No operation reports failure: a value that cannot be read comes back as missing.

// What a getter answers when the key has no row (or the store did not open).
// A key last written as another type has a row and answers "", 0, 0.0 or empty instead.
constexpr int kMissingSettingInt = -999;
constexpr double kMissingSettingDouble = -999.0;

// Opens "config.db3" (creating it and its table when missing), then seeds the job
// folder keys "Jobs->Input", "Jobs->Output", "Jobs->Error" and creates those folders.
// When the store cannot be opened it says so once in a "Database error" box, and the
// program runs on defaults. A connection opened earlier is closed first.
void OpenSettingsStore();
// Opens "config.db3" for reading only when it exists, creating and seeding nothing and
// showing nothing: for a program that must leave the working folder as it finds it. False
// when there is no store to read; the getters then answer "missing".
bool OpenExistingSettingsStore();
// Releases the connection; the program keeps it open for its whole life.
void CloseSettingsStore();

void SetSettingString(const QString& name, const QString& value);
void SetSettingInt(const QString& name, int value);
void SetSettingDouble(const QString& name, double value);
void SetSettingBlob(const QString& name, const QByteArray& value);

QString GetSettingString(const QString& name);
int GetSettingInt(const QString& name);
double GetSettingDouble(const QString& name);
QByteArray GetSettingBlob(const QString& name);
