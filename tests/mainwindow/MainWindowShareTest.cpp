/*
 * Tests the table window's share command, both the cases it refuses and a full upload to a server
 * thread on a local port. MainWindowShareTest builds on TableWindowTest. It adds messageTexts,
 * which flattens the recorded user messages for assertions, and solveHeadsUpFlop, which applies
 * and solves a heads-up flop. The upload test runs three steps in order on one solved tree: a
 * pay-mode refusal, an upload to a port nobody listens on, and an upload that the server stores.
 * The stored file must decompress to the same JSON that CreateJson builds from the flop view's
 * root node.
 */
#include "mainwindow/MainWindow.h"

#include "mainwindow/HeadsUpSituation.h"
#include "mainwindow/TableWindowFixture.h"
#include "model/settings/SettingsStore.h"

#include "support/environment/ProcessEventsUntil.h"
#include "support/servers/ServerThread.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QToolButton>

#include <functional>

namespace {

// Expected text for two refusal cases: a tree with treeVersion 104, and an applied flop at 105
// that was never solved.
const QString kStandaloneOnly =
    QStringLiteral("Now you can share only standalone calculations (available since version 1.05)");

class MainWindowShareTest : public TableWindowTest {
protected:
    // Joins each recorded message as "title: text", so one assertion and its failure output show
    // both parts.
    QStringList messageTexts() const
    {
        QStringList texts;
        for (const auto& message : ui.messages)
            texts << message.title + ": " + message.text;
        return texts;
    }

    // Solves the heads-up flop with the engine beside the tests, at low accuracy.
    void solveHeadsUpFlop(TableWindow& table)
    {
        table.calculateSetting.mode[kFlop] = CalculateSetting::ModeOf(0, 0);
        ApplyHeadsUp(table, streetButton(kFlop), kFlop);
        // placed finds the button by caption and geometry, and the cast must give a tool button
        // before it can be clicked.
        auto* calculate = qobject_cast<QToolButton*>(placed("Calculate Flop", {230, 628, 140, 20}));
        ASSERT_NE(calculate, nullptr);
        calculate->click();
        ASSERT_TRUE(ui.messages.empty()) << messageTexts().join(" | ").toStdString();
        // A finished solve must raise treeVersion above 104, the version the share refuses as a
        // tree from before shares.
        ASSERT_GT(table.treeVersion, 104);
    }
};

// Finds a street radio button by object name, for the case lambdas below, which receive only the
// window and not the fixture.
QRadioButton* StreetButtonOf(TableWindow& table, int street)
{
    return table.findChild<QRadioButton*>(QStringLiteral("streetButton%1").arg(street));
}

// Every node object of the document has the keys a node carries, and its children theirs.
void ExpectNodeKeys(const QJsonObject& node)
{
    for (const char* key : {"action", "prevStreetCommit", "street", "turn", "river", "pot", "stacks", "committed",
                            "isVillain", "numChildren", "hands", "oppRange", "nodeEV", "nodeOppEV", "avgRelFreq",
                            "globalFreq", "children"})
        EXPECT_TRUE(node.contains(key)) << node.value("action").toString().toStdString() << " " << key;
    // Recursion checks every node down the tree; a node with an empty children array ends the
    // descent.
    for (const QJsonValue& child : node.value("children").toArray())
        ExpectNodeKeys(child.toObject());
}

} // namespace

// Each case gets a window from start(), clears the messages, runs its setup and pushes Share. It
// then expects exactly one "Error" message carrying the case's text, and the label names the
// failing case.
TEST_F(MainWindowShareTest, RefusalsNameWhatCannotBeShared)
{
    const struct {
        const char* label;
        std::function<void(TableWindow&)> set;
        QString text;
    } cases[] = {
        {"nothing applied", [](TableWindow&) {}, "Not found situation for share"},
        {"a turn", [](TableWindow& w) {
             ApplyHeadsUp(w, StreetButtonOf(w, kTurn), kTurn);
         }, "Only flop situation is available for share"},
        {"a tree from before shares", [](TableWindow& w) {
             ApplyHeadsUp(w, StreetButtonOf(w, kFlop), kFlop);
             w.treeVersion = 104;
         }, kStandaloneOnly},
        {"an unsolved flop", [](TableWindow& w) {
             ApplyHeadsUp(w, StreetButtonOf(w, kFlop), kFlop);
             w.treeVersion = 105;
         }, kStandaloneOnly},
        {"a flop where Player3 plays", [](TableWindow& w) {
             // The flop is checked and applied directly rather than through ApplyHeadsUp, so the
             // third seat's fold flag stays as set.
             StreetButtonOf(w, kFlop)->setChecked(true);
             // Clearing the fold flag of index 2 keeps a third player in the hand, so the
             // situation is no longer heads-up.
             w.playerFolds[2] = 0;
             w.PushApplySituation();
             w.treeVersion = 105;
         }, "Only heads-up situations of Player1 and Player2 are available for share"},
    };
    for (const auto& c : cases) {
        TableWindow& table = start();
        ui.messages.clear();
        c.set(table);
        table.PushShare();
        ASSERT_EQ(ui.messages.size(), 1u) << c.label;
        EXPECT_EQ(ui.messages.front().title, "Error") << c.label;
        EXPECT_EQ(ui.messages.front().text, c.text) << c.label;
    }
    // Share looks at the flop only, and leaves the street buttons disabled as it found the street.
    for (int street = 0; street < kStreetCount; ++street)
        EXPECT_FALSE(streetButton(street)->isEnabled());
}

// The whole road: a solved heads-up flop reaches our server's share endpoint as the compressed
// document, after the refusal of a pay mode and a failed upload have each been reported.
TEST_F(MainWindowShareTest, ASolvedHeadsUpFlopReachesTheShareEndpointAsItsCompressedDocument)
{
    // The server writes each received share into this temporary folder, and the test watches the
    // folder for the upload.
    QTemporaryDir shares;
    ServerOptions options = FreePortOptions();
    options.http.shareFolder = shares.path();
    ServerThread server(options);
    ASSERT_TRUE(server.Listening());

    TableWindow& table = start();
    solveHeadsUpFlop(table);

    // The pay-mode refusal is reported synchronously, so the message list can be checked without
    // processing events.
    table.situation.icmConfig.mode = ICMConfig::Rake;
    table.PushShare();
    ASSERT_EQ(messageTexts(), QStringList{"Error: ICM calculation is not available for share"});
    table.situation.icmConfig.mode = ICMConfig::NoIcm;

    // Nobody listens where the share goes.
    quint16 closedPort = 0;
    {
        // The probe takes a free local port and closes it when it leaves scope, so a connection to
        // that port finds no listener.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    SetSettingString("ShareHost", QStringLiteral("127.0.0.1:%1").arg(closedPort));
    ui.messages.clear();
    table.PushShare();
    // The failed upload is reported asynchronously, so events are processed until a message
    // appears or the limit of 10000 passes.
    ASSERT_TRUE(ProcessEventsUntil([this] { return !ui.messages.empty(); }, 10000));
    EXPECT_TRUE(ui.messages.front().text.startsWith("The share could not be sent: ")) << messageTexts().join("").toStdString();

    SetSettingString("ShareHost", QStringLiteral("127.0.0.1:%1").arg(server.HttpPort()));
    ui.messages.clear();
    table.PushShare();
    const QDir stored(shares.path());
    ASSERT_TRUE(ProcessEventsUntil([&] { return !stored.entryList(QDir::Files).isEmpty(); }, 10000));
    // The always-false predicate just processes events for 200, so an error sent at the end of the
    // reply would still be caught below.
    ProcessEventsUntil([] { return false; }, 200);   // the reply's end
    EXPECT_TRUE(ui.messages.empty()) << messageTexts().join(" | ").toStdString();

    QFile upload(stored.filePath(stored.entryList(QDir::Files).front()));
    ASSERT_TRUE(upload.open(QIODevice::ReadOnly));
    const QByteArray body = upload.readAll();
    // qUncompress expects the body in Qt's compress format; an empty result means the body was not
    // a compressed document.
    const QByteArray text = qUncompress(body);
    ASSERT_FALSE(text.isEmpty());
    // Byte-for-byte equality with CreateJson of the flop view's top item proves that the upload is
    // that node's document.
    EXPECT_EQ(QString::fromLatin1(text), table.CreateJson(NodeOfItem(view(kFlop)->topLevelItem(0))));

    const QJsonObject spot = QJsonDocument::fromJson(text).object().value("cRiverOut").toObject();
    // The hands of the ranges that the board leaves, lower card first.
    const QSet<QString> heroRange{"AdAs", "KdKs", "4s6s", "JcQc", "8h8d"};
    const QSet<QString> villainRange{"KcAc", "6h6d", "8cTh", "QhAh", "TdJd"};
    const QStringList heroHands = spot.value("heroHands").toString().split(',');
    const QStringList villainHands = spot.value("villainHands").toString().split(',');
    EXPECT_GE(heroHands.size(), 3);
    // Each side must send at least three hands, and every hand sent must belong to that side's
    // range listed above.
    EXPECT_TRUE(heroRange.contains(QSet<QString>(heroHands.begin(), heroHands.end()))) << heroHands.join(',').toStdString();
    EXPECT_GE(villainHands.size(), 3);
    EXPECT_TRUE(villainRange.contains(QSet<QString>(villainHands.begin(), villainHands.end())))
        << villainHands.join(',').toStdString();
    // The board string has six characters: three flop cards of two characters each.
    EXPECT_EQ(spot.value("board").toString().size(), 6);
    const QJsonObject root = spot.value("merged").toObject();
    EXPECT_EQ(root.value("street").toInt(), 1);
    EXPECT_EQ(root.value("globalFreq").toDouble(), 1.0);
    EXPECT_TRUE(root.contains("nashDist"));
    EXPECT_FALSE(root.value("children").toArray().isEmpty());
    ExpectNodeKeys(root);
}
