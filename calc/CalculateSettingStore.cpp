/*
 * Maps a CalculateSetting to and from the settings store, one key per field, built from the
 * record's prefix. Loading starts from the given defaults and replaces each field whose key holds
 * a value. Storing writes every keyed field. The two key shapes differ only in the separator: the
 * main record reads "Settings->Flop" and "Setting->loadNextStreet", and the jobs record
 * "Jobs->Settings->Flop" and "Jobs->Setting->loadNextStreet".
 */
#include "calc/CalculateSettingStore.h"

#include "model/settings/SettingsStore.h"

namespace {

// Indexed by street: mode[0] is stored under Flop and mode[2] under River.
const char* const kStreetKeys[CalculateSetting::kStreetCount] = {"Flop", "Turn", "River"};

QString streetKey(const CalculateSettingKeys& keys, const char* name)
{
    return keys.prefix + QStringLiteral("Settings->") + QLatin1String(name);
}

QString optionKey(const CalculateSettingKeys& keys, const char* name)
{
    return keys.prefix + QStringLiteral("Setting->") + QLatin1String(name);
}

// Missing is recognised by the sentinel kMissingSettingInt, so a stored value equal to it also
// reads as missing. With storeBack set, the fallback is written so that the key exists on the next
// load.
int readInt(const QString& key, int fallback, bool storeBack)
{
    const int value = GetSettingInt(key);
    if (value != kMissingSettingInt)
        return value;
    if (storeBack)
        SetSettingInt(key, fallback);
    return fallback;
}

// Unlike readInt, this always writes the fallback back when the key is missing.
double readDouble(const QString& key, double fallback)
{
    const double value = GetSettingDouble(key);
    if (value != kMissingSettingDouble)
        return value;
    SetSettingDouble(key, fallback);
    return fallback;
}

} // namespace

CalculateSetting LoadCalculateSetting(const CalculateSettingKeys& keys, const CalculateSetting& defaults)
{
    CalculateSetting setting = defaults;
    for (int street = 0; street < CalculateSetting::kStreetCount; ++street)
        setting.mode[street] = readInt(streetKey(keys, kStreetKeys[street]), defaults.mode[street], false);
    setting.numCPU = readInt(streetKey(keys, "numCPU"), defaults.numCPU, true);
    // The store keeps the epsilon as a double; it is narrowed to float here.
    setting.thresholdEpsilon = float(readDouble(optionKey(keys, "thresholdEpsilon"), defaults.thresholdEpsilon));
    setting.loadNextStreet = readInt(optionKey(keys, "loadNextStreet"), defaults.loadNextStreet, true);
    // Narrowed to qint8, so only stored values in -128..127 load unchanged.
    setting.compressionLevel = qint8(readInt(optionKey(keys, "compressionLevel"), defaults.compressionLevel, true));
    setting.abstractionLevel = qint8(readInt(optionKey(keys, "abstractionLevel"), defaults.abstractionLevel, true));
    // Booleans are kept as integers; any nonzero value loads as true.
    setting.calculateRounds = readInt(optionKey(keys, "calculateRounds"), defaults.calculateRounds, true) != 0;
    setting.intermediateResult =
        readInt(optionKey(keys, "intermediateResult"), defaults.intermediateResult, true) != 0;
    if (keys.storesLinearModeDuring)
        setting.linearModeDuring = readInt(optionKey(keys, "linearModeDuring"), defaults.linearModeDuring, true);
    return setting;
}

void StoreCalculateSetting(const CalculateSettingKeys& keys, const CalculateSetting& setting)
{
    // The modes are written even when they are -1 from JobsDefault, which creates the street keys
    // that loading never creates.
    for (int street = 0; street < CalculateSetting::kStreetCount; ++street)
        SetSettingInt(streetKey(keys, kStreetKeys[street]), setting.mode[street]);
    SetSettingInt(streetKey(keys, "numCPU"), setting.numCPU);
    SetSettingDouble(optionKey(keys, "thresholdEpsilon"), setting.thresholdEpsilon);
    SetSettingInt(optionKey(keys, "loadNextStreet"), setting.loadNextStreet);
    SetSettingInt(optionKey(keys, "compressionLevel"), setting.compressionLevel);
    SetSettingInt(optionKey(keys, "abstractionLevel"), setting.abstractionLevel);
    // The bool is stored as 0 or 1, which the != 0 test in loading reads back unchanged.
    SetSettingInt(optionKey(keys, "calculateRounds"), setting.calculateRounds);
    SetSettingInt(optionKey(keys, "intermediateResult"), setting.intermediateResult);
    if (keys.storesLinearModeDuring)
        SetSettingInt(optionKey(keys, "linearModeDuring"), setting.linearModeDuring);
}
