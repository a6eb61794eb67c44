#pragma once

#include <QString>

// The desktop's secret store, where the cloud login digest is kept (never in the settings
// database). Where no secret store is available nothing is kept: reads give an empty text.
// The program uses the system's store; tests install their own.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    virtual QString Read(const QString& key) = 0;
    // False when nothing could be kept.
    virtual bool Write(const QString& key, const QString& value) = 0;
    virtual void Remove(const QString& key) = 0;

    // The installed store; the system's by default.
    static SecretStore& instance();
    // Installs `store` (not owned), or with nullptr the system's again.
    static void install(SecretStore* store);
};
