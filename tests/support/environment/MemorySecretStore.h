#pragma once

#include "calc/SecretStore.h"

#include <QMap>

// A secret store in memory, installed for its lifetime; `available` false plays a desktop
// without one.
class MemorySecretStore final : public SecretStore {
public:
    MemorySecretStore() { install(this); }
    ~MemorySecretStore() override { install(nullptr); }

    QString Read(const QString& key) override { return secrets.value(key); }
    bool Write(const QString& key, const QString& value) override
    {
        if (available)
            secrets[key] = value;
        return available;
    }
    void Remove(const QString& key) override { secrets.remove(key); }

    QMap<QString, QString> secrets;
    bool available = true;
};
