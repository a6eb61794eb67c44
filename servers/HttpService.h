#pragma once

#include "servers/ConnectionAdmission.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <functional>

// Where the HTTP service listens, what it serves and what it accepts.
struct HttpServiceConfig {
    QHostAddress address = QHostAddress(QHostAddress::LocalHost);
    quint16 port = 0;                 // 0: any free port
    QString shareFolder;              // where share uploads are stored, made with the first; empty: refused
    QString releaseFolder;            // served under "/trelvik/"; empty: nothing there
    QString betaReleaseFolder;        // served under "/trelvik_beta/"
    qint64 maxShareBytes = qint64(32) << 20;   // of an upload as sent
    qint64 maxShareTextBytes = qint64(256) << 20;   // of its JSON text once inflated
    int maxHeaderBytes = 16 << 10;    // request line and headers
    AdmissionLimits admission;
    int requestTimeoutMs = 30'000;    // for the whole request, and for each stretch of a reply
    // The archive of solved flops a share code opens, served at "/get_situation_file.php?code=";
    // empty for an unknown code. Called on the service's thread. Unset: nothing there.
    std::function<QByteArray(const QString& code)> flopArchive;
};

// The web side of the maker's site as the main program and the updater reach it: the share
// endpoint "/grb/send.php", which stores each upload that is a share document, and the update
// sources, release folders served read-only by GET; and the download links of preflop
// situations' solved flops. One request per connection.
class HttpService : public QObject {
    Q_OBJECT
public:
    explicit HttpService(HttpServiceConfig config, QObject* parent = nullptr);

    // False, with `error` saying why, when the address and port cannot be bound.
    bool Listen(QString& error);
    QHostAddress Address() const { return server_.serverAddress(); }
    quint16 Port() const { return server_.serverPort(); }
    const HttpServiceConfig& Config() const { return config_; }

private:
    const HttpServiceConfig config_;
    QTcpServer server_;
    ConnectionAdmission admission_;
};
