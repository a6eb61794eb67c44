/*
 * Tests the check for running poker clients that the table window makes at start and on demand.
 * ScriptedProbe gives the window a PokerClientGuard whose probe pops one scripted client list per
 * call, and whose exit hook records codes instead of ending the process. The fixture's scripted
 * interface answers each Retry/Close box from its queue. Each test then compares the box texts,
 * the recorded exit codes and whether the scroll area is visible.
 */
#include "mainwindow/MainWindow.h"

#include "mainwindow/TableWindowFixture.h"

#include <QApplication>

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

namespace {

// The clients each probe finds, in turn; once the script is used up none is found.
struct ScriptedProbe {
    // Consumed front first, one list per probe; probes counts every call, including those made
    // after the script runs out.
    std::deque<QStringList> answers;
    int probes = 0;
    std::vector<int> exitCodes;

    PokerClientGuard guard()
    {
        PokerClientGuard guard;
        // An empty deque yields an empty list, which the window treats as no client running, so
        // every retry loop ends once the script is used up.
        guard.runningClients = [this] {
            ++probes;
            if (answers.empty())
                return QStringList();
            const QStringList running = answers.front();
            answers.pop_front();
            return running;
        };
        // Exit codes are only recorded, so the window object survives an ending and can still be
        // inspected.
        guard.exitProcess = [this](int code) { exitCodes.push_back(code); };
        return guard;
    }
};

// The exact box text expected for one client, compared whole rather than by substring.
QString Running(const QString& client) { return client + " is running. Turn it off and try again"; }

using MainWindowClientsTest = TableWindowTest;

TEST_F(MainWindowClientsTest, NoClientLetsTheWindowOpenWithoutAWord)
{
    ScriptedProbe probe;
    TableWindow& table = start(probe.guard());
    // Starting the window probes exactly once, and with an empty script that probe finds nothing,
    // so no box is shown.
    EXPECT_EQ(probe.probes, 1);
    EXPECT_TRUE(ui.buttonRequests.empty());
    EXPECT_TRUE(probe.exitCodes.empty());
    EXPECT_TRUE(table.scrollArea->isVisible());
}

TEST_F(MainWindowClientsTest, EachRunningClientIsReportedUntilItIsTurnedOff)
{
    struct Case {
        const char* name;
        std::deque<QStringList> probes;
        std::deque<UserInterface::Button> answers;
        QStringList reported;
        // True when the run must end with one exit code 0 and a hidden scroll area.
        bool ends;
    };
    const Case cases[] = {
        {"retry after turning it off", {{"PokerStars"}, {}}, {UserInterface::Retry}, {"PokerStars"}, false},
        {"retry while it still runs",
         {{"Full Tilt Poker"}, {"Full Tilt Poker"}, {}},
         {UserInterface::Retry, UserInterface::Retry},
         {"Full Tilt Poker", "Full Tilt Poker"},
         false},
        {"two clients, one after the other",
         {{"PokerStars", "PartyPoker"}, {"PartyPoker"}, {}},
         {UserInterface::Retry, UserInterface::Retry},
         {"PokerStars", "PartyPoker"},
         false},
        {"close ends the program", {{"PartyPoker"}}, {UserInterface::Close}, {"PartyPoker"}, true},
        {"a dismissed box ends the program", {{"PartyPoker"}}, {}, {"PartyPoker"}, true},
        {"close at the second client",
         {{"PokerStars", "PartyPoker"}, {"PartyPoker"}},
         {UserInterface::Retry, UserInterface::Close},
         {"PokerStars", "PartyPoker"},
         true},
    };
    // Each box names only the first client still running: the lists PokerStars+PartyPoker, then
    // PartyPoker, then none give two boxes, PokerStars then PartyPoker. An empty answer queue
    // counts as a dismissed box and ends the program.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedProbe probe;
        TableWindow& table = start(probe.guard());
        // start() has already used one probe and may have left requests; clearing them means only
        // CheckClients' boxes are counted.
        ui.buttonRequests.clear();
        probe.answers = c.probes;
        ui.buttonAnswers = c.answers;

        table.CheckClients();

        QStringList reported;
        for (const ScriptedUserInterface::ButtonRequest& request : ui.buttonRequests) {
            EXPECT_EQ(request.title, "Poker clients error");
            EXPECT_EQ(request.buttons, UserInterface::Retry | UserInterface::Close);
            reported << request.text;
        }
        QStringList expected;
        for (const QString& client : c.reported)
            expected << Running(client);
        EXPECT_EQ(reported, expected);
        EXPECT_EQ(probe.exitCodes, c.ends ? std::vector<int>{0} : std::vector<int>{});
        EXPECT_EQ(table.scrollArea->isVisible(), !c.ends);
    }
}

TEST_F(MainWindowClientsTest, ConstructionAsksBeforeTheWindowIsShown)
{
    ScriptedProbe probe;
    probe.answers = {{"PokerStars"}};
    ui.buttonAnswers = {UserInterface::Close};
    bool shownWhenEnded = true;
    PokerClientGuard guard = probe.guard();
    // Besides recording the code, the hook notes whether any top-level window was visible at the
    // moment of exit.
    guard.exitProcess = [&](int code) {
        probe.exitCodes.push_back(code);
        const QWidgetList windows = QApplication::topLevelWidgets();
        shownWhenEnded = std::any_of(windows.begin(), windows.end(),
                                     [](const QWidget* window) { return window->isVisible(); });
    };
    // The login dialog of a first start is not the point here.
    OpenSettingsStore();
    SetSettingInt("Account->AutoLogin", 0);
    start(guard);
    ASSERT_EQ(ui.buttonRequests.size(), 1u);
    EXPECT_EQ(ui.buttonRequests[0].text, Running("PokerStars"));
    EXPECT_EQ(probe.exitCodes, std::vector<int>{0});
    // The box and the ending came while no window was shown, so the check runs during
    // construction, before show.
    EXPECT_FALSE(shownWhenEnded);
}

} // namespace
