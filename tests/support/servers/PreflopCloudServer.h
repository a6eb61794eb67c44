#pragma once

#include "model/cloud/CloudRequest.h"
#include "servers/AccountStore.h"

#include "support/servers/ServerProgram.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

// The TrelvikServer program on free loopback ports, as a user runs it, with two accounts
// registered beforehand; its cloud solves preflop situations with the stand-in engine, which
// answers at once.
class PreflopCloudServer {
public:
    static QByteArray Alice() { return QByteArrayLiteral("alice@example.co"); }
    static QByteArray Bob() { return QByteArrayLiteral("bob@example.com"); }
    static QString Password(const QByteArray& login) { return QString::fromLatin1(login + "'s secret"); }

    explicit PreflopCloudServer(const QStringList& extraArguments = QStringList())
    {
        AccountStoreConfig config;
        config.databasePath = QDir(data_.path()).filePath(QStringLiteral("cloud.db3"));
        config.hashOpsLimit = 1;
        config.hashMemLimit = 8192;
        {
            AccountStore store(config);
            QString error;
            registered_ = store.Open(error);
            for (const QByteArray& login : {Alice(), Bob()})
                registered_ = registered_ && store.Register(login, Cloud::LoginDigest(Password(login)), error);
        }
        program_ = std::make_unique<ServerProgram>(
            QStringLiteral(TRELVIK_SERVER_PROGRAM),
            ServerProgram::FreePortArguments()
                + QStringList{QStringLiteral("--data"), data_.path(), QStringLiteral("--morvask"),
                              QStringLiteral(TRELVIK_STAND_IN_MORVASK)}
                + extraArguments);
    }

    // 0 when the server did not start.
    quint16 CloudPort() { return registered_ ? program_->Port(QStringLiteral("cloud account service")) : 0; }
    quint16 HttpPort() { return program_->HttpPort(); }
    // Where a preflop situation's solved flops are kept.
    QString FlopsFolder(int situationId) const
    {
        return QDir(data_.path()).filePath(QStringLiteral("PreflopFlops/%1").arg(situationId));
    }
    QString DatabasePath() const { return QDir(data_.path()).filePath(QStringLiteral("cloud.db3")); }
    QString Errors() { return QString::fromLocal8Bit(program_->Process().readAllStandardError()); }

private:
    QTemporaryDir data_;
    bool registered_ = false;
    std::unique_ptr<ServerProgram> program_;
};
