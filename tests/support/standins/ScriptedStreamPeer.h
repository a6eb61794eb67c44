#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QThread>

#include <condition_variable>
#include <mutex>

// A stand-in for the river calculation server: a loopback TCP peer on its own thread that
// takes one client and plays a script in the scripted test engine's language, reading the
// river server's form of a request (one settings integer), or with "server-request" the
// calculation server's (none), or with "tree" the older exchange's (the tree alone). It keeps every byte it read and
// ends when the client goes away or `lingerMs` pass after its script.
class ScriptedStreamPeer : public QThread {
public:
    explicit ScriptedStreamPeer(QStringList script, int lingerMs = 10000);
    ~ScriptedStreamPeer() override;

    // 0 when it could not listen.
    quint16 Port() const { return port_; }
    // What the client sent; call once the client has gone (after the runner returned).
    QByteArray Received();

protected:
    void run() override;

private:
    const QStringList script_;
    const int lingerMs_;
    std::mutex mutex_;
    std::condition_variable listening_;
    bool started_ = false;
    quint16 port_ = 0;
    QByteArray received_;
};
