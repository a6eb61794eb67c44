/*
 * Drives the HTTP service over real loopback sockets: each test starts a ServerThread on options
 * whose share, release and beta folders lie in a fresh temporary directory. Requests are written
 * as raw bytes, so malformed ones can be sent too. Exchange splits each reply into status, head
 * and body once the service closes the connection. The tests then read the share folder directly
 * to confirm that accepted uploads are stored byte for byte and that refused ones leave nothing
 * behind.
 */
#include "servers/HttpService.h"

#include "support/servers/ServerThread.h"

#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A zero status with an empty head and body stands for either no connection within five seconds or
// a reply with no blank line ending its head.
struct Response {
    int status = 0;
    QByteArray head;
    QByteArray body;
};

// Sends raw request bytes and reads until the service closes the connection.
Response Exchange(quint16 port, const QByteArray& request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(request);
    QByteArray received;
    // waitForReadyRead returns false both on close and after five silent seconds. The
    // bytesAvailable check picks up data that arrived together with the close, so the loop ends
    // only when nothing more is buffered.
    while (socket.waitForReadyRead(5000) || socket.bytesAvailable() > 0)
        received += socket.readAll();
    const int end = received.indexOf("\r\n\r\n");
    if (end < 0)
        return {};
    // The status is the three characters after "HTTP/1.1 ": "HTTP/1.1 413 Payload Too Large" gives
    // mid(9, 3) = "413". The head stops before the blank line and the body is everything after it.
    return {received.mid(9, 3).toInt(), received.left(end), received.mid(end + 4)};
}

QByteArray Post(const QByteArray& path, const QByteArray& body)
{
    // Content-Length always matches the body handed in, so only hand-written requests can send a
    // missing or mismatched length.
    return "POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QByteArray Get(const QByteArray& path, const QByteArray& method = "GET")
{
    return method + " " + path + " HTTP/1.1\r\nHost: x\r\n\r\n";
}

// qCompress puts the uncompressed length as four big-endian bytes before the zlib data; the case
// that alters byte 3 relies on this.
QByteArray ShareBody(const QByteArray& json) { return qCompress(json, 9); }

bool Write(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // Creates missing parent folders first, and returns false on any failure, including a short
    // write.
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

class HttpServiceTest : public ::testing::Test {
protected:
    // A share limit of 4096 bytes and a head limit of 1024 bytes are what the refusal cases cross,
    // with a 4097-byte body and a 2000-byte header line.
    ServerOptions Options()
    {
        ServerOptions options = FreePortOptions();
        options.http.shareFolder = QDir(data.path()).filePath("shares");
        options.http.releaseFolder = QDir(data.path()).filePath("release");
        options.http.betaReleaseFolder = QDir(data.path()).filePath("beta");
        options.http.maxShareBytes = 4096;
        options.http.maxHeaderBytes = 1024;
        return options;
    }

    // Lists plain files only; before any upload the folder may not exist, which gives an empty
    // list.
    QStringList StoredShares() const { return QDir(QDir(data.path()).filePath("shares")).entryList(QDir::Files); }

    // Holds every folder the service reads and writes, and is removed with the fixture after each
    // test.
    QTemporaryDir data;
};

} // namespace

TEST_F(HttpServiceTest, AShareDocumentIsStoredAsSentAndAnythingElseIsRefused)
{
    ServerThread server(Options());
    ASSERT_TRUE(server.Listening());
    const quint16 port = server.HttpPort();

    const QByteArray upload = ShareBody(R"({"cRiverOut":{"board":"AhKd2c"}})");
    const Response stored = Exchange(port, Post("/grb/send.php", upload));
    EXPECT_EQ(stored.status, 200);
    // The reply body is the stored name without its ".bin" suffix, and exactly one file must
    // exist.
    ASSERT_EQ(StoredShares(), QStringList{QString::fromLatin1(stored.body) + ".bin"});
    QFile file(QDir(data.path()).filePath("shares/" + StoredShares().front()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), upload);

    QByteArray wrongLength = upload;
    // Raises the lowest byte of the big-endian length prefix, so the declared length is one more
    // than the text inflates to, while the zlib data is unchanged.
    wrongLength[3] = char(wrongLength[3] + 1);
    const struct {
        const char* label;
        QByteArray request;
        int status;
    } refused[] = {
        {"not compressed", Post("/grb/send.php", "{\"cRiverOut\":{}}"), 400},
        {"no share document", Post("/grb/send.php", ShareBody(R"({"board":"AhKd2c"})")), 400},
        {"not JSON", Post("/grb/send.php", ShareBody("cRiverOut")), 400},
        {"length that is not the text's", Post("/grb/send.php", wrongLength), 400},
        {"too long", Post("/grb/send.php", QByteArray(4097, 'x')), 413},
        {"no length", "POST /grb/send.php HTTP/1.1\r\nHost: x\r\n\r\n", 411},
        {"chunked", "POST /grb/send.php HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 501},
        {"read", Get("/grb/send.php"), 405},
        {"head too long", "GET /trelvik/a HTTP/1.1\r\nX: " + QByteArray(2000, 'y') + "\r\n\r\n", 431},
        {"no request line", "HELLO\r\n\r\n", 400},
    };
    for (const auto& c : refused)
        EXPECT_EQ(Exchange(port, c.request).status, c.status) << c.label;
    // None of the refused requests may add a file beside the one stored above.
    EXPECT_EQ(StoredShares().size(), 1);
}

TEST_F(HttpServiceTest, ReleaseFoldersAreServedReadOnlyAndNothingOutsideThem)
{
    const QString release = QDir(data.path()).filePath("release");
    ASSERT_TRUE(Write(release + "/lib/core.so", "core 1.1"));
    ASSERT_TRUE(Write(release + "/UpdateCheck.xml", "<UpdateCheck/>"));
    ASSERT_TRUE(Write(QDir(data.path()).filePath("beta/Trelvik"), "beta program"));
    ASSERT_TRUE(Write(QDir(data.path()).filePath("secret.txt"), "not served"));
    // A symbolic link inside the release folder points to a file outside it; the service must
    // refuse it rather than follow it.
    ASSERT_TRUE(QFile::link(QDir(data.path()).filePath("secret.txt"), release + "/link.txt"));
    ServerThread server(Options());
    ASSERT_TRUE(server.Listening());
    const quint16 port = server.HttpPort();

    const Response file = Exchange(port, Get("/trelvik/lib/core.so"));
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.body, "core 1.1");
    // The query string is dropped before the path is looked up.
    EXPECT_EQ(Exchange(port, Get("/trelvik/UpdateCheck.xml?x=1")).body, "<UpdateCheck/>");
    EXPECT_EQ(Exchange(port, Get("/trelvik_beta/Trelvik")).body, "beta program");
    const Response head = Exchange(port, Get("/trelvik/lib/core.so", "HEAD"));
    EXPECT_EQ(head.status, 200);
    // "core 1.1" is 8 bytes, so HEAD reports the length a GET would send while sending no body.
    EXPECT_TRUE(head.head.contains("Content-Length: 8"));
    EXPECT_TRUE(head.body.isEmpty());

    // Escapes through "..", percent-encoded dots and the link all get 404, as do a folder, an
    // empty path segment, a missing file and a path outside both prefixes. Only a write and a
    // request body get other codes.
    const struct {
        QByteArray request;
        int status;
    } refused[] = {
        {Get("/trelvik/../secret.txt"), 404},
        {Get("/trelvik/lib/%2e%2e/%2e%2e/secret.txt"), 404},
        {Get("/trelvik/link.txt"), 404},
        {Get("/trelvik/lib"), 404},
        {Get("/trelvik/lib//core.so"), 404},
        {Get("/trelvik/missing"), 404},
        {Get("/secret.txt"), 404},
        {Post("/trelvik/lib/core.so", ""), 405},
        {"GET /trelvik/lib/core.so HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", 413},
    };
    for (const auto& c : refused)
        EXPECT_EQ(Exchange(port, c.request).status, c.status) << c.request.toStdString();
}

TEST_F(HttpServiceTest, LargeUploadsAndFilesPassWholeInPieces)
{
    // Random text compresses little: the upload and the file each span many reads and writes.
    QByteArray noise(3 << 20, '\0');
    // Letters drawn at random keep the compressed upload above 1 MiB, which the assertion below
    // checks.
    for (char& byte : noise)
        byte = char('a' + QRandomGenerator::global()->bounded(26));
    ASSERT_TRUE(Write(QDir(data.path()).filePath("release/big.pak"), noise));
    ServerOptions options = Options();
    // Raised to 8 MiB so that the compressed upload of about 3 MiB fits.
    options.http.maxShareBytes = qint64(8) << 20;
    ServerThread server(options);
    ASSERT_TRUE(server.Listening());

    const QByteArray upload = ShareBody("{\"cRiverOut\":{\"noise\":\"" + noise + "\"}}");
    ASSERT_GT(upload.size(), 1 << 20);
    EXPECT_EQ(Exchange(server.HttpPort(), Post("/grb/send.php", upload)).status, 200);
    ASSERT_EQ(StoredShares().size(), 1);
    QFile stored(QDir(data.path()).filePath("shares/" + StoredShares().front()));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of data.
    EXPECT_TRUE(stored.readAll() == upload);

    const Response file = Exchange(server.HttpPort(), Get("/trelvik/big.pak"));
    EXPECT_EQ(file.status, 200);
    EXPECT_TRUE(file.body == noise);
}
