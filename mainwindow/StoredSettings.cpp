/*
 * Turns the settings store's sentinel values for missing keys into std::optional, or into a
 * fallback that is written back.
 */
#include "mainwindow/StoredSettings.h"

#include "model/settings/SettingsStore.h"

std::optional<int> StoredInt(const QString& key)
{
    const int value = GetSettingInt(key);
    // A stored value equal to the sentinel reads as a missing key.
    if (value == kMissingSettingInt)
        return std::nullopt;
    return value;
}

std::optional<double> StoredDouble(const QString& key)
{
    const double value = GetSettingDouble(key);
    if (value == kMissingSettingDouble)
        return std::nullopt;
    return value;
}

int StoredIntOrStore(const QString& key, int fallback)
{
    if (const std::optional<int> value = StoredInt(key))
        return *value;
    SetSettingInt(key, fallback);
    return fallback;
}

QString StoredStringOrStore(const QString& key, const QString& fallback)
{
    const QString value = GetSettingString(key);
    // An empty stored text is replaced and overwritten by the fallback.
    if (!value.isEmpty())
        return value;
    SetSettingString(key, fallback);
    return fallback;
}
