#pragma once

#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

// The TrelvikServer program as a user or scripts/run starts it, ended when this goes.
class ServerProgram {
public:
    static constexpr int kStartWaitMs = 30000;

    ServerProgram(const QString& program, const QStringList& arguments) { process_.start(program, arguments); }

    // Every service on a free port, so servers of tests that run side by side never meet.
    static QStringList FreePortArguments()
    {
        return {QStringLiteral("--river-port"),       QStringLiteral("0"),
                QStringLiteral("--calculation-port"), QStringLiteral("0"),
                QStringLiteral("--legacy-calculation-port"), QStringLiteral("0"),
                QStringLiteral("--cloud-port"),       QStringLiteral("0"),
                QStringLiteral("--http-port"),        QStringLiteral("0")};
    }
    ~ServerProgram()
    {
        process_.terminate();
        if (!process_.waitForFinished(kStartWaitMs))
            process_.kill();
        process_.waitForFinished();
    }

    // The port of a service ("river calculation service", "update and share service") from the
    // lines the program prints once it listens; 0 when it ends or prints no such line.
    quint16 Port(const QString& service)
    {
        static const QRegularExpression line(QStringLiteral("^TrelvikServer: (.+) on \\S+ port (\\d+)"));
        while (!ports_.contains(service)) {
            while (!process_.canReadLine())
                if (!process_.waitForReadyRead(kStartWaitMs))
                    return 0;
            const QRegularExpressionMatch match = line.match(QString::fromLatin1(process_.readLine()));
            if (!match.hasMatch())
                return 0;
            ports_[match.captured(1)] = quint16(match.captured(2).toUInt());
        }
        return ports_.value(service);
    }
    quint16 RiverPort() { return Port(QStringLiteral("river calculation service")); }
    quint16 HttpPort() { return Port(QStringLiteral("update and share service")); }

    QProcess& Process() { return process_; }

private:
    QProcess process_;
    QMap<QString, quint16> ports_;
};
