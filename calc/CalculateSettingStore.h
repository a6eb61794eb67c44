#pragma once

#include "calc/CalculateSetting.h"

#include <QString>

// Where one `CalculateSetting` lives in the settings store. The main window and the jobs
// window keep a record each, under the same names behind different prefixes; the street
// modes and numCPU sit under "Settings->", every other field under "Setting->".
struct CalculateSettingKeys {
    QString prefix;
    // The jobs record has no key for it and runs with the main window's value.
    bool storesLinearModeDuring = true;

    static CalculateSettingKeys MainWindow() { return {QString(), true}; }
    static CalculateSettingKeys Jobs() { return {QStringLiteral("Jobs->"), false}; }
};

// Reads the record field by field. A missing key takes the field of `defaults` and is stored
// back, except for the street modes, which stay missing until the record is written.
// Without a key of its own, linearModeDuring is the one of `defaults`.
CalculateSetting LoadCalculateSetting(const CalculateSettingKeys& keys, const CalculateSetting& defaults);

// Stores every field that has a key, the modes and counts as integers, the epsilon as a double.
void StoreCalculateSetting(const CalculateSettingKeys& keys, const CalculateSetting& setting);
