// The preflop window's cloud requests against a scripted account host.

#include "preflop/PreflopWindow.h"

#include "model/cloud/PreflopCloud.h"
#include "model/formats/TreeBuffer.h"
#include "model/formats/Zlib.h"
#include "model/preflop/PreflopStrategiesBlock.h"
#include "preflop/PreflopWindowFixture.h"
#include "widgets/tables/TreeViewItems.h"

#include "model/preflop/PreflopTestSupport.h"
#include "support/standins/ScriptedCloudPeer.h"

#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>

namespace {

// The exact text the window shows after a successful send; the cases compare it word for word.
const QString kSent = QStringLiteral("The situation has been successfully sent to the server, expect the calculation");
// 0.375 is 3/8, which a float holds exactly, so the == test in MarkedActions cannot miss it
// through rounding.
constexpr float kMarkedShare = 0.375f;   // a share no generated tree holds

// Answers the name dialog: types `name` and presses Ok, or with nothing presses Cancel.
std::function<int(QDialog*)> TypeName(const char* name)
{
    // The lambda keeps only the pointer, so `name` must outlive the dialog; every caller passes a
    // literal or null.
    return [name](QDialog* dialog) {
        // Null means Cancel. An empty string is different: it types nothing and presses Ok, which
        // is how the "Name is empty" case is reached.
        if (!name)
            return int(QDialog::Rejected);
        // The edit is found by its object name, so every TypeName answer depends on the dialog's
        // line edit keeping the name "nameEdit".
        dialog->findChild<QLineEdit*>(QStringLiteral("nameEdit"))->setText(QLatin1String(name));
        return int(QDialog::Accepted);
    };
}

// A download as the account host gives it: a preflop situation of stacks 100/100/100, ante 1,
// blinds 5/10, whose first actions carry kMarkedShare.
QByteArray GoodDownload(bool withPayload = true, bool withStrategies = true)
{
    // The stacks and ante set here fix the tree that is serialised below. The download's payload
    // then states its own forced bets: ante 1 and blinds 5/10.
    auto applied = ApplyPreflop({100.0f, 100.0f, 100.0f}, 1.0f);
    const QByteArray tree = PreflopBuffer(*applied);
    std::vector<NodeInfo> records;
    // Each record is matched to its action by scanning nodeIdMap for that node pointer. An action
    // with no entry keeps the record's default id.
    for (GameNode* action : applied->tree.preflopRoot->children) {
        NodeInfo record;
        for (const auto& [id, node] : applied->context.records.nodeIdMap)
            if (node == action)
                record.id = id;
        record.hasStrategy = 1;
        // Every combo gets kMarkedShare. MarkedActions reads only baseStrategy[0], so a filled
        // record counts and a default one does not.
        std::fill(std::begin(record.baseStrategy), std::end(record.baseStrategy), kMarkedShare);
        records.push_back(record);
    }
    QByteArray block;
    AppendPreflopStrategies(records, block);
    QByteArray packedPayload, packedStrategies;
    // Payload and strategies are zlib-compressed separately. The false flags pass an empty array
    // in place of the packed part, which the strategies-alone test relies on.
    CompressBlock(Cloud::EncodePreflopSituationPayload({"cloud", 1.0f, 5.0f, 10.0f, 1, tree}), packedPayload);
    CompressBlock(block, packedStrategies);
    return Cloud::EncodeDownloadedPreflopSituation(
        {withPayload ? packedPayload : QByteArray(), withStrategies ? packedStrategies : QByteArray()});
}

// The actions of the shown preflop top that carry the marked share.
int MarkedActions(const PreflopWindow& w)
{
    // With no top-level item the node is null and the loop below runs over an empty vector, giving
    // 0.
    GameNode* top = NodeOfItem(w.actionTree->topLevelItem(0));
    int marked = 0;
    for (GameNode* action : top ? top->children : std::vector<GameNode*>()) {
        // Only the record under key 0 is checked.
        const auto entry = action->strategies.find(0);
        // The bool adds 1 for each action whose record holds the mark.
        marked += entry != action->strategies.end() && entry->second.baseStrategy[0] == kMarkedShare;
    }
    return marked;
}

class PreflopWindowCloudTest : public PreflopWindowTest {
protected:
    // The cloud settings are written before start(); the port is the scripted peer's, or an unused
    // one where no request is made.
    PreflopWindow& startAgainst(quint16 port)
    {
        SetSettingString("Cloud->AccountHost", "127.0.0.1");
        SetSettingInt("Cloud->Port", port);
        PreflopWindow& w = start();
        // This login has 19 characters. The request keeps only the first 16, "someone@example.",
        // as checked at offset 4.
        w.login = QStringLiteral("someone@example.com");   // longer than its field
        // Exactly 16 characters, so the token fills its field with nothing cut.
        w.accessToken = QStringLiteral("0123456789abcdef");
        return w;
    }

    // Sets ante 1 and blinds 2/4. The send test expects these values in the payload, and the
    // download tests expect them to survive a failed download.
    PreflopWindow& applied(quint16 port)
    {
        PreflopWindow& w = startAgainst(port);
        w.anteSpin->setValue(1);
        w.smallBlindSpin->setValue(2);
        w.bigBlindSpin->setValue(4);
        w.applyButton->click();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_NE(w.root, nullptr);
        return w;
    }
};

// The send carries the head, then the zlib payload: the name zero-padded in its 128 bytes,
// the forced bets, the first player after the flop and the tree without credentials.
TEST_F(PreflopWindowCloudTest, SendCarriesTheNamedSituationAndSaysWhatTheServerAnswered)
{
    struct Case {
        const char* what;
        QByteArray reply;
        const char* title;
        QString text;
    } const cases[] = {
        {"queued after a skipped record", ScriptedCloudPeer::Messages({{3, 0, 0}, {1, 0, 0}}), "Success", kSent},
        {"name taken", ScriptedCloudPeer::Messages({{ErrorMessage, 0, 8}}), "Error", "This moniker already exists"},
        {"too large", ScriptedCloudPeer::Messages({{ErrorMessage, 0, 7}}), "Error", "Tree is very large"},
        {"unnamed sub-code", ScriptedCloudPeer::Messages({{ErrorMessage, 0, 6}}), "Error", "Unknow error"},
        {"closed without a reply", QByteArray(), "Error", "Connection timeout error"},
    };
    // Each case gets a fresh peer and window, so one case's reply or state cannot reach the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedCloudPeer peer(c.reply, true, true);
        PreflopWindow& w = applied(peer.Port());
        // Snapshot of the visible settings: a send of any outcome must leave the ante and the
        // tree's top label as they were.
        const QStringList before{w.anteSpin->text(), w.actionTree->topLevelItem(0)->text(0)};
        ui.messages.clear();
        ui.dialogAnswers.push_back(TypeName("flop_study-2"));
        w.sendButton->click();
        // Every reply, including a closed connection, ends in exactly one message box.
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, c.title);
        EXPECT_EQ(ui.messages[0].text, c.text);
        EXPECT_EQ((QStringList{w.anteSpin->text(), w.actionTree->topLevelItem(0)->text(0)}), before);

        // The layout checked below is a 4-byte head word, a 16-byte login, a 16-byte token and a
        // 4-byte size, then the zlib data: 4+16+16+4 = 40.
        const QByteArray request = peer.Received();
        ASSERT_GT(request.size(), 40);
        EXPECT_EQ(request.left(4), Cloud::Words({0x2affe52}));
        EXPECT_EQ(request.mid(4, 16), "someone@example.");
        EXPECT_EQ(request.mid(20, 16), "0123456789abcdef");
        qint32 size = 0;
        ByteReader(request.mid(36, 4)).getI32(size);
        // The size word must count exactly the bytes after the 40-byte head, so nothing trails the
        // payload.
        ASSERT_EQ(request.size(), 40 + size);
        QByteArray bytes;
        ASSERT_TRUE(InflateBlock(request.mid(40), bytes));
        EXPECT_EQ(bytes.left(128), QByteArray("flop_study-2").leftJustified(128, '\0'));
        Cloud::PreflopSituationPayload payload;
        ASSERT_TRUE(Cloud::DecodePreflopSituationPayload(bytes, payload));
        EXPECT_EQ(payload.ante, 1.0f);
        EXPECT_EQ(payload.smallBlind, 2.0f);
        EXPECT_EQ(payload.bigBlind, 4.0f);
        EXPECT_EQ(payload.oopPlayer, w.oopPlayer);
        // The credential fields inside the tree are zeroed. The 32 compared bytes equal
        // 2*kCredentialSize only when kCredentialSize is 16.
        EXPECT_EQ(payload.tree.mid(kTreeBufferCredentialsOffset, 2 * kCredentialSize), QByteArray(32, '\0'));
        // The stripped tree must still parse with an empty context.
        EXPECT_TRUE(ReadPreflopTreeBuffer(PreflopSituationContext(), payload.tree.constData(), payload.tree.size(), {}));
    }
}

// Without a name nothing goes out: a nameless situation could not be told apart in the list.
TEST_F(PreflopWindowCloudTest, AnEmptyOrCancelledNameSendsNothing)
{
    ScriptedCloudPeer peer(ScriptedCloudPeer::Messages({{1, 0, 0}}), true, true);
    PreflopWindow& w = applied(peer.Port());
    ui.dialogAnswers.push_back(TypeName(""));
    w.PushSendSituation();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Error");
    EXPECT_EQ(ui.messages[0].text, "Name is empty");
    ui.dialogAnswers.push_back(TypeName(nullptr));
    w.PushSendSituation();
    EXPECT_EQ(ui.messages.size(), 1u) << "a cancel says nothing";
    // Gives the peer time to take in any bytes a stray request might have sent before the
    // emptiness check.
    QThread::msleep(100);
    EXPECT_TRUE(peer.Received().isEmpty());

    // A long name keeps its first 126 characters.
    ui.dialogAnswers.push_back(TypeName("n123456789n123456789n123456789n123456789n123456789n123456789n123456789n123456789"
                                        "n123456789n123456789n123456789n123456789n123456789"));
    // The name has 130 characters: 13 groups of ten. The first zero byte at 126 shows that 126 are
    // kept.
    w.PushSendSituation();
    QByteArray bytes;
    // The earlier calls sent nothing, so everything the peer received is this request; mid(40)
    // skips the head.
    ASSERT_TRUE(InflateBlock(peer.Received().mid(40), bytes));
    EXPECT_EQ(bytes.indexOf('\0'), 126);
}

// Logged out there is no account to send for: the click says so before it asks for a name.
TEST_F(PreflopWindowCloudTest, LoggedOutSendAsksNoNameAndSaysALoginIsNeeded)
{
    ScriptedCloudPeer peer(ScriptedCloudPeer::Messages({{1, 0, 0}}), true, true);
    PreflopWindow& w = applied(peer.Port());
    w.login.clear();
    w.accessToken.clear();
    ui.dialogAnswers.push_back(TypeName("name"));
    w.sendButton->click();
    // The answer still queued shows the name dialog never opened.
    EXPECT_EQ(ui.dialogAnswers.size(), 1u) << "no name was asked for";
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Error");
    EXPECT_EQ(ui.messages[0].text, "Log in to send a situation: Login is in the main window's Cloud menu");
    QThread::msleep(100);
    EXPECT_TRUE(peer.Received().isEmpty());
}

// A port is bound, then its listener is closed, so nothing accepts there. This failure has its own
// title, "Situations Error", unlike the "Error" of replies.
TEST_F(PreflopWindowCloudTest, AHostThatCannotBeReachedIsAConnectionError)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    PreflopWindow& w = applied(port);
    ui.dialogAnswers.push_back(TypeName("name"));
    w.PushSendSituation();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Situations Error");
    EXPECT_EQ(ui.messages[0].text, "Connection error");
}

// A download is applied only when every part of it reads; a damaged one says so and leaves
// the window as it was.
TEST_F(PreflopWindowCloudTest, OnlyAWholeGoodDownloadIsApplied)
{
    // The download bytes are handed in directly, so port 1 is only a setting and is never
    // contacted.
    PreflopWindow& fresh = startAgainst(1);
    fresh.ApplyDownloadSituation(GoodDownload());
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_NE(fresh.root, nullptr);
    EXPECT_TRUE(fresh.isVisible());
    EXPECT_EQ(fresh.ante, 1.0f);
    EXPECT_EQ(fresh.bigBlind, 10.0f);
    EXPECT_EQ(fresh.bigBlindSpin->value(), 10.0);
    EXPECT_EQ(fresh.oopPlayer, 1);
    EXPECT_GT(MarkedActions(fresh), 0);

    // A valid zlib stream of noise. It separates a part that inflates but does not parse from one
    // that does not inflate.
    QByteArray zlibOfNoise;
    CompressBlock(QByteArray(50, 'x'), zlibOfNoise);
    const QByteArray good = GoodDownload();
    Cloud::DownloadedPreflopSituation parts;
    ASSERT_TRUE(Cloud::DecodeDownloadedPreflopSituation(good, parts));
    QByteArray payloadBytes;
    InflateBlock(parts.payload, payloadBytes);
    QByteArray badOop = payloadBytes;
    // Offset 140 follows the 128-byte name and three 4-byte forced bets, so this overwrites the
    // first player after the flop with 7, which is no player index.
    badOop.replace(140, 4, Cloud::Words({7}));
    QByteArray packedBadOop;
    CompressBlock(badOop, packedBadOop);
    const struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"cut short", good.left(good.size() - 3)},
        {"a negative length", Cloud::Words({-4}) + good.mid(4)},
        {"a payload that is no zlib stream", Cloud::EncodeDownloadedPreflopSituation({"junk", parts.strategies})},
        {"a tree that does not read", Cloud::EncodeDownloadedPreflopSituation({zlibOfNoise, parts.strategies})},
        {"strategies that do not read", Cloud::EncodeDownloadedPreflopSituation({parts.payload, zlibOfNoise})},
        {"no first player after the flop", Cloud::EncodeDownloadedPreflopSituation({packedBadOop, parts.strategies})},
    };
    // Ante 1 and big blind 4 come from applied(). Each failed download must leave them, the root
    // pointer and the unmarked actions unchanged.
    PreflopWindow& w = applied(1);
    const GameNode* root = w.root;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.messages.clear();
        w.ApplyDownloadSituation(c.bytes);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, "Error");
        EXPECT_EQ(ui.messages[0].text, "Download error");
        EXPECT_EQ(w.root, root);
        EXPECT_EQ(w.ante, 1.0f);
        EXPECT_EQ(w.bigBlind, 4.0f);
        EXPECT_EQ(MarkedActions(w), 0);
    }
}

// A download of strategies alone fills the tree on show, when it is that tree's.
TEST_F(PreflopWindowCloudTest, StrategiesAloneFillTheTreeTheyBelongTo)
{
    // With no tree on show, strategies alone have nothing to fill and are a download error.
    PreflopWindow& empty = startAgainst(1);
    empty.ApplyDownloadSituation(GoodDownload(false, true));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Download error");

    ui.messages.clear();
    PreflopWindow& w = startAgainst(1);
    // The payload alone gives a tree without strategies, so no action is marked yet.
    w.ApplyDownloadSituation(GoodDownload(true, false));
    ASSERT_NE(w.root, nullptr);
    const GameNode* root = w.root;
    EXPECT_EQ(MarkedActions(w), 0);
    // The strategies then land on the tree already shown: the root pointer stays and the marks
    // appear.
    w.ApplyDownloadSituation(GoodDownload(false, true));
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text.toStdString();
    EXPECT_EQ(w.root, root);
    EXPECT_GT(MarkedActions(w), 0);
}

} // namespace
