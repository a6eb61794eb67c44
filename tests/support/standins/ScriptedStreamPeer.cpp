/*
 * Plays a line-by-line script against one loopback client on the peer's own thread. run listens,
 * then wakes the constructor so Port is valid, takes one connection and hands each line to
 * ScriptPlayer. ScriptPlayer reads or writes with blocking waits of up to ten seconds per wait.
 * Every byte read is appended to received_, and Received and the destructor wait for the thread to
 * end, so the buffer is read only after run has finished.
 */
#include "support/standins/ScriptedStreamPeer.h"

#include "engine/program/StreamMessage.h"
#include "model/formats/ByteStream.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace {

constexpr int kStepWaitMs = 10000;
constexpr qint32 kRestoreMarker = -2;

// One client's side of the script, on the peer's thread.
class ScriptPlayer {
public:
    ScriptPlayer(QTcpSocket& client, QByteArray& received) : client_(client), received_(received) {}

    // False when the script ends the connection or the client went away.
    bool Play(const QString& line)
    {
        const QStringList words = line.split(' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            return true;
        const QString& step = words.front();
        // "restore-request" and "bare-restore-request" both end in "restore-request"; ReadRequest
        // tells them apart by the whole word.
        if (step == QLatin1String("request") || step.endsWith(QLatin1String("restore-request")))
            return ReadRequest(step);
        if (step == QLatin1String("server-request"))
            return Read(8) && ReadTree();
        if (step == QLatin1String("tree"))
            return ReadTree();
        if (step == QLatin1String("answer"))
            return Read(12);
        if (step == QLatin1String("message") && words.size() == 4)
            return Write({words[1].toInt(), words[2].toInt(), words[3].toInt()});
        if (step == QLatin1String("word") && words.size() == 2)
            return Write({words[1].toInt()});
        if (step == QLatin1String("bytes") && words.size() == 2)
            return Send(QByteArray(words[1].toInt(), '\0'));
        if (step == QLatin1String("file")) {
            // section keeps everything after the first space, so a path containing spaces stays
            // whole.
            QFile file(line.section(' ', 1));
            return file.open(QIODevice::ReadOnly) && Send(file.readAll());
        }
        return false;   // "exit", or a step this peer does not know
    }

private:
    bool ReadRequest(const QString& form)
    {
        qint32 word = 0;
        // Skips the session tag, then takes the next word: the header for "request", the restore
        // marker for the restore forms.
        if (!Read(4) || !ReadWord(word))
            return false;
        if (form != QLatin1String("request")) {
            if (word != kRestoreMarker)
                return false;
            qint32 rowCount = 0;
            // Only the full restore form carries a block: 8 bytes, a row count and that many rows.
            // The count is widened before the multiply so it cannot overflow, and a negative count
            // fails the step.
            if (form == QLatin1String("restore-request")
                && (!Read(8) || !ReadWord(rowCount) || rowCount < 0 || !Read(qint64(rowCount) * kRestoreRowSize)))
                return false;
        }
        qint32 linearModeDuring = 0;
        qint32 length = 0;
        return ReadWord(linearModeDuring) && ReadWord(length) && length >= 0 && Read(length);
    }

    // The tree's length and the tree: all of the older exchange's request, and the end of
    // the calculation server's after its session tag and header.
    bool ReadTree()
    {
        qint32 length = 0;
        return ReadWord(length) && length >= 0 && Read(length);
    }

    bool Read(qint64 count)
    {
        while (count > 0) {
            // Waits only when nothing is buffered; read may return fewer bytes than asked, so the
            // loop runs until count is met or a wait times out.
            if (client_.bytesAvailable() == 0 && !client_.waitForReadyRead(kStepWaitMs))
                return false;
            const QByteArray bytes = client_.read(count);
            received_ += bytes;
            count -= bytes.size();
        }
        return true;
    }

    bool ReadWord(qint32& value)
    {
        // Decodes the four bytes that Read has just appended at the end of received_.
        return Read(4) && ByteReader(received_.constData() + received_.size() - 4, 4).getI32(value);
    }

    bool Write(std::initializer_list<qint32> words)
    {
        QByteArray bytes;
        ByteWriter out(bytes);
        for (qint32 word : words)
            out.putI32(word);
        return Send(bytes);
    }

    bool Send(const QByteArray& bytes)
    {
        client_.write(bytes);
        // The step counts as done only once every byte has left; it fails after ten seconds
        // without progress.
        while (client_.bytesToWrite() > 0) {
            if (!client_.waitForBytesWritten(kStepWaitMs))
                return false;
        }
        return true;
    }

    QTcpSocket& client_;
    QByteArray& received_;
};

} // namespace

ScriptedStreamPeer::ScriptedStreamPeer(QStringList script, int lingerMs)
    : script_(std::move(script)), lingerMs_(lingerMs)
{
    start();
    std::unique_lock<std::mutex> lock(mutex_);
    listening_.wait(lock, [this] { return started_; });
}

ScriptedStreamPeer::~ScriptedStreamPeer() { wait(); }

QByteArray ScriptedStreamPeer::Received()
{
    wait();
    return received_;
}

void ScriptedStreamPeer::run()
{
    QTcpServer server;
    const bool listening = server.listen(QHostAddress::LocalHost);
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        port_ = listening ? server.serverPort() : 0;
        started_ = true;
    }
    listening_.notify_one();
    // With no client within ten seconds, the thread ends having received nothing.
    if (!listening || !server.waitForNewConnection(kStepWaitMs))
        return;
    const std::unique_ptr<QTcpSocket> client(server.nextPendingConnection());
    ScriptPlayer player(*client, received_);
    // A false step ends the session at once, and the unique_ptr then deletes the socket.
    for (const QString& line : script_) {
        if (!player.Play(line))
            return;
    }
    // Like a server that keeps the connection until its client closes it.
    while (client->state() == QAbstractSocket::ConnectedState && client->waitForReadyRead(lingerMs_))
        received_ += client->readAll();
}
