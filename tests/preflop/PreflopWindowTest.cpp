/*
 * Checks how PreflopWindow starts from the settings store and what it writes back. Tests seed the
 * store with SetSetting calls before start() and read it back with GetSetting calls. A fresh store
 * gives the default situation. Stored values that the boxes or the engine cannot accept are
 * clamped or replaced by defaults, and a display mode is written only when it changes.
 */
#include "preflop/PreflopWindow.h"

#include "model/formats/ByteStream.h"
#include "model/settings/SettingsStore.h"
#include "preflop/PreflopWindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

namespace {

// Four 32-bit integers in red, green, blue, alpha order, the form DrawColor entries are stored and
// compared in below.
QByteArray ColourBlob(int red, int green, int blue, int alpha)
{
    QByteArray blob;
    ByteWriter out(blob);
    for (int component : {red, green, blue, alpha})
        out.putI32(component);
    return blob;
}

// Only visible actions count, so a hidden menu is left out of the list.
QStringList TitlesOf(const QList<QAction*>& actions)
{
    QStringList titles;
    for (const QAction* action : actions)
        if (action->isVisible())
            titles << action->text();
    return titles;
}

} // namespace

TEST_F(PreflopWindowTest, FreshStoreGivesTheDefaultSituationAndStoresTheCalculationSettings)
{
    PreflopWindow& w = start();

    EXPECT_EQ(w.windowTitle(), "Trelvik Preflop Beta");
    EXPECT_EQ(w.size(), QSize(1350, 508));
    EXPECT_EQ(TitlesOf(w.menuBar()->actions()), QStringList({"File", "Standalone"})) << "the Cloud menu is hidden";
    EXPECT_EQ(TitlesOf(w.standaloneMenu->actions()), QStringList({"Settings"}));
    for (int p = 0; p < kPlayerCount; ++p) {
        const QString name = QStringLiteral("Player%1").arg(p + 1);
        EXPECT_EQ(w.betSizings[p].name, name);
        EXPECT_EQ(w.betSizingButtons[p]->text(), name);
        // Each player's plan starts with a first size of 1.
        EXPECT_EQ(w.betSizings[p].sizes[0][0][0], 1.0f);
        EXPECT_FALSE(w.rangeButtons[p]->isEnabled());
        EXPECT_EQ(w.rangeButtons[p]->text(), "0.00%");
        EXPECT_EQ(w.stackSpins[p]->value(), 100.0);
    }
    EXPECT_EQ(w.showModeCombo->currentText(), "Played Show");
    EXPECT_EQ(w.weightModeCombo->currentText(), "None weight");
    EXPECT_EQ(w.flopsButton->text(), "1755 flops");
    EXPECT_EQ(w.flopList.size(), size_t(kCanonicalFlopCount));
    EXPECT_EQ(w.applyButton->text(), "Apply Situation");
    EXPECT_FALSE(w.actionTree->isEnabled());
    EXPECT_EQ(w.root, nullptr);
    EXPECT_EQ(w.selectedCell, -1);
    EXPECT_TRUE(w.mainBoardHasFlop);
    EXPECT_EQ(w.actionColors[0], QColor(166, 255, 165));
    // Slot 7 has no colour, so the QColor stays invalid.
    EXPECT_FALSE(w.actionColors[7].isValid());

    // A fresh start writes the calculation settings with their defaults; numCPU gets the machine's
    // ideal thread count.
    EXPECT_EQ(GetSettingInt("Preflop->Settings->accuracy"), 0);
    EXPECT_EQ(GetSettingInt("Preflop->Settings->mtype"), 0);
    EXPECT_EQ(GetSettingInt("Preflop->Settings->numCPU"), QThread::idealThreadCount());
    EXPECT_EQ(GetSettingInt("Preflop->Settings->SaveFlops"), 0);
    EXPECT_EQ(GetSettingString("Preflop->Settings->FlopFolder"), "PreflopFlops/");
    EXPECT_EQ(GetSettingBlob("BetSizing1"), QByteArray()) << "the plans are the main window's to store";
}

// Whatever the store holds, the window starts with values its boxes and the engine accept.
TEST_F(PreflopWindowTest, StoredSettingsAreCheckedWhenRead)
{
    // The machine's thread count, the upper bound numCPU is clamped to.
    const int threads = QThread::idealThreadCount();
    struct Case {
        const char* name;
        std::function<void()> store;
        std::function<void(PreflopWindow&)> check;
    };
    const Case cases[] = {
        {"show mode 3 has no entry in the box", [] { SetSettingInt("ShowMode", 3); },
         [](PreflopWindow& w) {
             // Index 3 is past the box's entries, so both the field and the box fall back to 0.
             EXPECT_EQ(w.showMode, 0);
             EXPECT_EQ(w.showModeCombo->currentIndex(), 0);
         }},
        {"modes in range are taken",
         [] {
             SetSettingInt("ShowMode", 2);
             SetSettingInt("WeightMode", 1);
         },
         [](PreflopWindow& w) {
             EXPECT_EQ(w.showModeCombo->currentIndex(), 2);
             EXPECT_EQ(w.weightModeCombo->currentIndex(), 1);
         }},
        {"a negative weight mode", [] { SetSettingInt("WeightMode", -4); },
         [](PreflopWindow& w) { EXPECT_EQ(w.weightMode, 0); }},
        {"a colour", [] { SetSettingBlob("DrawColor13", ColourBlob(9, 8, 7, 6)); },
         [](PreflopWindow& w) { EXPECT_EQ(w.actionColors[13], QColor(9, 8, 7, 6)); }},
        {"four zeros are no colour", [] { SetSettingBlob("DrawColor0", ColourBlob(0, 0, 0, 0)); },
         [](PreflopWindow& w) { EXPECT_EQ(w.actionColors[0], QColor(166, 255, 165)); }},
        {"a short colour", [] { SetSettingBlob("DrawColor2", ColourBlob(1, 2, 3, 4).left(12)); },
         [](PreflopWindow& w) { EXPECT_EQ(w.actionColors[2], QColor(255, 165, 166)); }},
        {"a short plan is the default plan",
         [] { SetSettingBlob("BetSizing2", GetBufferFromBetSizing(BetSizing()).left(206)); },
         [](PreflopWindow& w) {
             // A plan cut to 206 bytes is dropped whole: Player2 gets BetSizing::Default(2) and
             // its default name.
             EXPECT_EQ(w.betSizings[1].name, "Player2");
             EXPECT_EQ(GetBufferFromBetSizing(w.betSizings[1]), GetBufferFromBetSizing(BetSizing::Default(2)));
         }},
        {"a whole plan without a name",
         [] {
             BetSizing plan = BetSizing::Default(2);
             plan.maxBets = 2;
             SetSettingBlob("BetSizing2", GetBufferFromBetSizing(plan));
         },
         [](PreflopWindow& w) {
             // The plan is taken, but with no BetSizingName2 stored the button shows an empty
             // name.
             EXPECT_EQ(w.betSizings[1].maxBets, 2);
             EXPECT_EQ(w.betSizingButtons[1]->text(), "");
         }},
        {"a named plan",
         [] {
             SetSettingBlob("BetSizing3", GetBufferFromBetSizing(BetSizing::Default(3)));
             SetSettingString("BetSizingName3", "Deep");
         },
         [](PreflopWindow& w) { EXPECT_EQ(w.betSizingButtons[2]->text(), "Deep"); }},
        {"calculation settings outside their boxes",
         [] {
             SetSettingInt("Preflop->Settings->accuracy", 7);
             SetSettingInt("Preflop->Settings->mtype", -1);
             SetSettingInt("Preflop->Settings->numCPU", 0);
             SetSettingInt("Preflop->Settings->SaveFlops", 5);
         },
         [](PreflopWindow& w) {
             // Each value is clamped into its box: accuracy 7 to 2, mtype -1 to 0, numCPU 0 to 1,
             // SaveFlops 5 to 1.
             EXPECT_EQ(w.accuracy, 2);
             EXPECT_EQ(w.mtype, 0);
             EXPECT_EQ(w.numCPU, 1);
             EXPECT_EQ(w.saveFlops, 1);
         }},
        {"more CPUs than the machine has", [threads] { SetSettingInt("Preflop->Settings->numCPU", threads + 8); },
         [threads](PreflopWindow& w) { EXPECT_EQ(w.numCPU, threads); }},
        {"a folder with backslashes", [] { SetSettingString("Preflop->Settings->FlopFolder", "Flops\\Deep\\"); },
         [](PreflopWindow& w) { EXPECT_EQ(w.flopFolder, "Flops/Deep/"); }},
        {"last folders", [] { SetSettingString("Preflop->LastOpenDir", "open"); },
         [](PreflopWindow& w) {
             EXPECT_EQ(w.lastOpenDir, "open");
             // Only the open folder was stored, so the save folder stays empty.
             EXPECT_EQ(w.lastSaveDir, "");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own working folder and a newly opened store, so values one case
        // stores cannot reach the next.
        TemporaryWorkingFolder caseFolder;
        ASSERT_TRUE(caseFolder.isValid());
        OpenSettingsStore();
        c.store();
        // start() builds the window from this case's store, and check inspects the result.
        c.check(start());
        CloseSettingsStore();
    }
}

TEST_F(PreflopWindowTest, DisplayModesStoreOnlyAChangeAndLeaveColoursTheWindowLacks)
{
    // A stored colour for slot 14, read at start and expected back unchanged once the window
    // writes its colours.
    SetSettingBlob("DrawColor14", ColourBlob(143, 255, 207, 255));
    PreflopWindow& w = start();
    // Choosing the mode already in force stores nothing.
    w.ChooseShowMode(0);
    EXPECT_EQ(GetSettingInt("ShowMode"), kMissingSettingInt) << "the mode in force writes nothing";

    // Changing the box updates showMode and writes ShowMode together with WeightMode and the
    // colours.
    w.showModeCombo->setCurrentIndex(2);
    EXPECT_EQ(w.showMode, 2);
    EXPECT_EQ(GetSettingInt("ShowMode"), 2);
    EXPECT_EQ(GetSettingInt("WeightMode"), 0);
    // Slot 0's default colour, written with an alpha of 255.
    EXPECT_EQ(GetSettingBlob("DrawColor0"), ColourBlob(166, 255, 165, 255));
    EXPECT_EQ(GetSettingBlob("DrawColor14"), ColourBlob(143, 255, 207, 255));
    EXPECT_EQ(GetSettingBlob("DrawColor15"), QByteArray()) << "no colour is not written as transparent black";
}
