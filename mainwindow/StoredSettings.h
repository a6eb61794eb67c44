#pragma once

#include <QString>

#include <optional>

// Reading the settings store with the main window's rules for missing keys.

// The stored value; nothing when the key is missing.
std::optional<int> StoredInt(const QString& key);
std::optional<double> StoredDouble(const QString& key);

// The stored value; a missing key takes `fallback`, which is stored at once.
int StoredIntOrStore(const QString& key, int fallback);
// The same for text, where an empty text counts as missing.
QString StoredStringOrStore(const QString& key, const QString& fallback);
