#pragma once

#include "servers/HttpService.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QTimer>

class QTcpSocket;

// One client of the HTTP service: reads one request within the service's caps and time,
// answers it and closes. A file is sent in stretches as the client takes them.
class HttpConnection : public QObject {
    Q_OBJECT
public:
    // Takes the socket.
    HttpConnection(QTcpSocket* socket, const HttpServiceConfig& config, QObject* parent = nullptr);

    // Tells a client that cannot be taken that the service is busy, and closes.
    static void RefuseBusy(QTcpSocket* socket);

private:
    struct Request {
        QByteArray method;
        QString path;          // decoded, without the query
        QString query;         // as sent, after the "?"
        qint64 contentLength = 0;
    };

    void ReadIncoming();
    // Reads the request line and headers once they are in; false when the answer was given.
    bool ReadHead();
    void Answer();
    void ReceiveShare();
    void SendFlopArchive();
    void SendReleaseFile(const QString& folder, const QString& relativePath);
    void SendMore();
    void Respond(int status, const QByteArray& body = QByteArray());
    void Finish();
    void Log(const QString& text) const;

    QTcpSocket* socket_;
    const HttpServiceConfig config_;
    const QString peer_;
    QTimer deadline_;
    QByteArray received_;
    qint64 headBytes_ = -1;   // of the request line and headers once read
    Request request_;
    QFile file_;              // being sent
    bool answered_ = false;
};
