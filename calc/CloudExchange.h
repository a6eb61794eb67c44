#pragma once

#include "model/cloud/CloudRequest.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <initializer_list>

class QObject;

// Where a cloud host or the calculation server listens; settings with loopback defaults.
struct CloudEndpoint {
    QString host;
    quint16 port = 0;

    static CloudEndpoint AccountServer();
    static CloudEndpoint SituationsServer();
    static CloudEndpoint CalculationServer();
    // The calculation server's older exchange, on the same host.
    static CloudEndpoint LegacyCalculationServer();
};

// The account web site's page at `path` ("/en/signup"); its base is a setting.
QString AccountSiteUrl(const QString& path);

// One request on port 3919: the head and the request data written at once, then reply
// headers until a result, an error or (for a send) the queued code; a result's payload is
// read whole within the waits. Blocking, on the thread that calls it; the socket is closed
// on every path. Its options are what the requests of the program differ in.
class CloudExchange {
public:
    struct Options {
        int waitMs = 5000;
        // Above 0: the connection gets a wait of its own, and a failed one is a connection error.
        int connectWaitMs = 0;
        // Longest payload taken; a longer announcement is a failed payload.
        qint32 maxPayloadBytes = qint32(1) << 30;
        // A send ends at the queued code.
        bool endOnQueued = false;
        // Above 0: a done or a result code is followed by exactly this many bytes, whatever
        // the result announces; they are the payload.
        int fixedReplyBytes = 0;
        // Downloads: a raised flag ends the exchange quietly at its next step.
        const std::atomic<bool>* stop = nullptr;
        // Downloads: the progress dialog, changed through queued calls only.
        QObject* dialog = nullptr;
    };

    enum class Outcome {
        Payload,            // the result's payload is in `payload`
        Queued,             // a send was taken
        Refused,            // an error reply; subCode() says which
        Timeout,            // no whole reply header within a wait
        ConnectionFailed,   // no connection within the connection wait
        PayloadFailed,      // the payload did not arrive whole, or its length is out of bounds
        Stopped,            // the stop flag was raised
    };

    explicit CloudExchange(Options options) : options_(options) {}

    Outcome Run(const CloudEndpoint& endpoint, const Cloud::Head& head, const QByteArray& data, QByteArray& payload);
    qint32 subCode() const { return subCode_; }

    // The text for the user of an outcome other than Payload and Queued: the texts of the
    // sub-codes in `named`, "Unknow error" for any other.
    QString FailureText(Outcome outcome, std::initializer_list<qint32> named) const;

private:
    Options options_;
    qint32 subCode_ = 0;
};
