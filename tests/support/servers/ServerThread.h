#pragma once

#include "servers/TrelvikServer.h"

#include <QThread>

#include <condition_variable>
#include <mutex>

// Every service on a free loopback port, the cloud's database in memory.
inline ServerOptions FreePortOptions()
{
    ServerOptions options;
    options.river.port = 0;
    options.calculation.port = 0;
    options.legacyCalculation.port = 0;
    options.cloud.port = 0;
    options.cloud.store.databasePath = QStringLiteral(":memory:");
    return options;
}

// Free ports, the cloud's database in `databasePath`, and what keeps tests quick: the
// cheapest hash libsodium allows, the lowest accuracy, two threads, memory enough.
inline ServerOptions QuickCloudOptions(const QString& databasePath)
{
    ServerOptions options = FreePortOptions();
    options.cloud.store.databasePath = databasePath;
    options.cloud.store.hashOpsLimit = 1;
    options.cloud.store.hashMemLimit = 8192;
    options.cloud.solver.accuracy = 0;
    options.cloud.solver.environment.threadCount = 2;
    options.cloud.solver.environment.availableMemoryMB = [] { return qint64(1) << 20; };
    options.calculation.environment = options.cloud.solver.environment;
    options.legacyCalculation.environment = options.cloud.solver.environment;
    return options;
}

// A TrelvikServer with its own event loop on its own thread, as the program runs it. The
// constructor returns once every service listens (or failed to).
class ServerThread : public QThread {
public:
    // The HTTP service always takes a free port: tests run beside each other and beside a
    // user's server.
    explicit ServerThread(ServerOptions options) : options_(WithFreeHttpPort(std::move(options)))
    {
        start();
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [this] { return started_; });
    }
    ~ServerThread() override
    {
        quit();
        wait();
    }

    bool Listening() const { return port_ != 0; }
    quint16 RiverPort() const { return port_; }
    quint16 CalculationPort() const { return calculationPort_; }
    quint16 LegacyCalculationPort() const { return legacyCalculationPort_; }
    quint16 CloudPort() const { return cloudPort_; }
    const QString& Error() const { return error_; }
    quint16 HttpPort() const { return httpPort_; }
    // Calculations on a worker now; only while listening.
    int Running() const { return server_->Pool().Running(); }
    int Waiting() const { return server_->Pool().Waiting(); }
    // Clients of the river service now, asked on the server's thread; only while listening.
    int RiverConnections() const
    {
        int count = 0;
        const CalculationService& river = server_->River();
        QMetaObject::invokeMethod(
            const_cast<CalculationService*>(&river), [&count, &river] { count = river.ConnectionCount(); },
            Qt::BlockingQueuedConnection);
        return count;
    }

protected:
    void run() override
    {
        TrelvikServer server(options_);
        QString error;
        const bool listening = server.Start(error);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            port_ = listening ? server.River().Port() : 0;
            calculationPort_ = listening ? server.Calculation().Port() : 0;
            legacyCalculationPort_ = listening ? server.LegacyCalculation().Port() : 0;
            cloudPort_ = listening ? server.Cloud().Port() : 0;
            error_ = error;
            httpPort_ = listening ? server.Http().Port() : 0;
            server_ = listening ? &server : nullptr;
            started_ = true;
        }
        ready_.notify_one();
        if (listening)
            exec();
    }

private:
    static ServerOptions WithFreeHttpPort(ServerOptions options)
    {
        options.http.port = 0;
        return options;
    }

    const ServerOptions options_;
    std::mutex mutex_;
    std::condition_variable ready_;
    bool started_ = false;
    quint16 port_ = 0;
    quint16 calculationPort_ = 0;
    quint16 legacyCalculationPort_ = 0;
    quint16 cloudPort_ = 0;
    QString error_;
    quint16 httpPort_ = 0;
    const TrelvikServer* server_ = nullptr;
};
