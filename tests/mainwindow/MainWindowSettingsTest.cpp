/*
 * Checks that the table window reads its stored settings on start, writes them back, and handles
 * bad or out-of-range stored values by fixed rules. Every test starts a window through the
 * TableWindowTest fixture, which the class here extends with lookups of named boxes and displays
 * and with the checked street. The round-trip test fills one window, calls its three write
 * methods, then starts a second window on the same store and compares field by field. The rules
 * test gives each case its own working folder: it opens the store, seeds keys, starts a window,
 * checks it, then closes both.
 */
#include "mainwindow/MainWindow.h"

#include "mainwindow/TableWindowFixture.h"
#include "model/formats/ByteStream.h"
#include "model/settings/ICMConfigBlob.h"
#include "support/situations/CalculateSettingSupport.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QThread>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <vector>

namespace {

// Card numbers the board holds when nothing is stored; a stored board that is rejected also comes
// back as exactly these five.
const int kDefaultBoard[5] = {0, 7, 14, 21, 28};

// The whole plan, name included, in comparable form.
QByteArray PlanBytes(const BetSizing& plan) { return GetBufferFromBetSizing(plan) + plan.name.toUtf8(); }

// Builds a colour entry in the stored form: the four components written one after another through
// putI32, in red, green, blue, alpha order. The short-colour case below keeps only the first 12
// bytes of such an entry.
QByteArray ColourBlob(int red, int green, int blue, int alpha)
{
    QByteArray blob;
    ByteWriter out(blob);
    for (int component : {red, green, blue, alpha})
        out.putI32(component);
    return blob;
}

// Adds lookups by object name on top of the table-window fixture; each one goes through named with
// the matching widget type.
class MainWindowSettingsTest : public TableWindowTest {
protected:
    // Scans streetButton0 to streetButton2 and returns the first checked index, 0 to 2. It returns
    // -1 when none is checked, so a missing selection is not mistaken for the flop.
    int checkedStreet() const
    {
        for (int street = 0; street < 3; ++street)
            if (named<QRadioButton>(QStringLiteral("streetButton%1").arg(street))->isChecked())
                return street;
        return -1;
    }
    // Typed shorthands, so that a test can name a widget by its object name alone.
    QComboBox* box(const char* name) const { return named<QComboBox>(name); }
    QDoubleSpinBox* spin(const char* name) const { return named<QDoubleSpinBox>(name); }
    QLineEdit* display(const char* name) const { return named<QLineEdit>(name); }
};

// With an empty store the window must show the built-in defaults, and afterwards the store must
// hold only the calculation settings.
TEST_F(MainWindowSettingsTest, EmptyStoreGivesTheDefaultForm)
{
    TableWindow& table = start();
    const SituationContext& situation = table.situation;
    for (int slot = 0; slot < 5; ++slot)
        EXPECT_EQ(situation.boardCards[slot], kDefaultBoard[slot]) << slot;
    for (int player = 0; player < 3; ++player) {
        EXPECT_EQ(situation.playerStacks[player], 100.0f);
        EXPECT_EQ(situation.playerBets[player], 0.0f);
        EXPECT_EQ(table.playerFolds[player], 0);
        // Each seat's plan is compared as its buffer plus its name, so every field the buffer
        // carries must equal BetSizing::Default for seats 1 to 3.
        EXPECT_EQ(PlanBytes(situation.betSizings[player]), PlanBytes(BetSizing::Default(player + 1)));
        EXPECT_EQ(named<QToolButton>(QStringLiteral("sizingButton%1").arg(player))->text(),
                  QStringLiteral("Player%1").arg(player + 1));
    }
    EXPECT_EQ(situation.startPot, 10.0f);
    // The spin boxes and the read-only displays are checked separately because they need not
    // agree: the effective-stack spin holds 80 while its display shows 100.
    EXPECT_EQ(spin("potSpin")->value(), 10.0);
    EXPECT_EQ(display("potEdit")->text(), "10.00");
    EXPECT_EQ(spin("effStackSpin")->value(), 80.0);
    EXPECT_EQ(display("effStackEdit")->text(), "100");
    EXPECT_EQ(GetBufferFromICMConfig(situation.icmConfig), GetBufferFromICMConfig(ICMConfig::Default()));
    EXPECT_EQ(box("payModeBox")->currentIndex(), 0);
    EXPECT_EQ(box("oopPlayerBox")->currentIndex(), 0);
    EXPECT_EQ(checkedStreet(), 0);

    // Index 2 of showModeBox is the strategy view, so the field and the box must agree on it.
    EXPECT_EQ(table.showMode, 2);
    EXPECT_EQ(box("showModeBox")->currentIndex(), 2);
    EXPECT_EQ(table.weightMode, 0);
    EXPECT_EQ(box("weightModeBox")->currentIndex(), 0);
    // Only slots 0, 3, 13 and 14 are spot-checked; slots 7 and 15 have no default colour and must
    // hold an invalid QColor.
    EXPECT_EQ(table.actionColours[0], QColor(166, 255, 165));
    EXPECT_EQ(table.actionColours[3], QColor(165, 166, 255));
    EXPECT_EQ(table.actionColours[13], QColor(207, 255, 175));
    EXPECT_EQ(table.actionColours[14], QColor(207, 255, 207));
    EXPECT_FALSE(table.actionColours[7].isValid());
    EXPECT_FALSE(table.actionColours[15].isValid());

    // GetSettingInt reads the store directly, so these checks prove the defaults were written
    // back. numCPU lives under the "Settings->" key, and the other calculation keys live under
    // "Setting->".
    ExpectSameSetting(table.calculateSetting, CalculateSetting());
    EXPECT_EQ(GetSettingInt("Settings->numCPU"), QThread::idealThreadCount());
    for (const char* key :
         {"Setting->loadNextStreet", "Setting->compressionLevel", "Setting->abstractionLevel",
          "Setting->calculateRounds", "Setting->intermediateResult"})
        EXPECT_EQ(GetSettingInt(key), 0) << key;
    // kMissingSettingInt is what the next loop expects for an absent key; these two keys must
    // instead hold their written defaults.
    EXPECT_EQ(GetSettingInt("Setting->linearModeDuring"), 90);
    EXPECT_EQ(GetSettingDouble("Setting->thresholdEpsilon"), 0.0);
    // Reading writes back only the calculation settings.
    for (const char* key :
         {"Settings->Flop", "Settings->Turn", "Settings->River", "Card0", "OOPPlayer", "ShowMode"})
        EXPECT_EQ(GetSettingInt(key), kMissingSettingInt) << key;
}

// Changes every stored group in one window, writes it, then starts a second window on the same
// store and expects each value back unchanged.
TEST_F(MainWindowSettingsTest, SecondStartRestoresEverySettingExactly)
{
    TableWindow& first = start();
    SituationContext& situation = first.situation;
    // The last slot is -1, which makes a four-card board, so the restore must keep an empty slot
    // rather than fall back to kDefaultBoard.
    const int board[5] = {51, 12, 33, 7, -1};
    std::copy(board, board + 5, situation.boardCards);
    const float stacks[3] = {55.5f, 123.25f, 80.0f};
    const float bets[3] = {1.0f, 2.5f, 0.0f};
    std::copy(stacks, stacks + 3, situation.playerStacks);
    std::copy(bets, bets + 3, situation.playerBets);
    first.playerFolds[2] = 1;
    // These values are set through the widgets, while the board, stacks, bets and fold above are
    // written into the fields directly.
    spin("effStackSpin")->setValue(60.5);
    spin("potSpin")->setValue(12.5);
    box("oopPlayerBox")->setCurrentIndex(2);
    named<QRadioButton>("streetButton1")->setChecked(true);

    // Starts from seat 2's default and changes sizes on three streets, adds an all-in size and a
    // negative size, and sets every flag. A restore that dropped any of these fields would change
    // the bytes compared below.
    BetSizing wide = BetSizing::Default(2);
    wide.name = "Wide";
    wide.sizes[1][0][1] = 0.33f;
    wide.sizes[2][3][0] = kAllInSize;
    wide.sizes[0][1][2] = -12.0f;
    wide.maxBets = 3;
    wide.firstActionAllIn = true;
    wide.roundToNearest = true;
    wide.deleteDonkBet = true;
    wide.roundStep = 0.5f;
    wide.allInThreshold = 65.0f;
    situation.betSizings[1] = wide;
    // Only the name changes for seat 3, so only the name is compared after the restore.
    situation.betSizings[2].name = "Tight";

    // Sets ICM mode with three stacks and three prizes, a pot, two seats and the rake fields;
    // after the restore this mode also decides what the pot and stack displays show.
    ICMConfig icm;
    icm.mode = ICMConfig::Icm;
    icm.stacks = {30.0f, 50.0f, 20.0f};
    icm.prizes = {50.0f, 30.0f, 20.0f};
    icm.pot = 5.0f;
    icm.seatPlayer1 = 2;
    icm.seatPlayer2 = 0;
    icm.rakePercent = 4.5f;
    icm.rakeCap = 3.0f;
    situation.icmConfig = icm;

    // Slot 3 gets a different colour, and slot 7, which has no default, gets one, so both cases go
    // through the write.
    first.actionColours[3] = QColor(1, 2, 3, 4);
    first.actionColours[7] = QColor(10, 20, 30, 40);
    box("weightModeBox")->setCurrentIndex(2);   // the box stores the display settings itself
    box("showModeBox")->setCurrentIndex(1);

    const CalculateSetting setting = UnusualSetting();
    first.calculateSetting = setting;

    // Writes the situation, the display settings and the calculation settings. The colours are
    // then copied out so the comparison never reads the first window after the second start.
    first.WriteConfig();
    first.WriteShowConfig();
    first.WriteCalculateSetting();
    std::array<QColor, 16> colours;
    std::copy(std::begin(first.actionColours), std::end(first.actionColours), colours.begin());

    TableWindow& second = start();
    const SituationContext& restored = second.situation;
    for (int slot = 0; slot < 5; ++slot)
        EXPECT_EQ(restored.boardCards[slot], board[slot]) << slot;
    for (int player = 0; player < 3; ++player) {
        EXPECT_EQ(restored.playerStacks[player], stacks[player]);
        EXPECT_EQ(restored.playerBets[player], bets[player]);
        EXPECT_EQ(second.playerFolds[player], player == 2 ? 1 : 0);
    }
    // Each line holds a player's stack and bet with two decimals, separated by tabs, and the
    // folded third player gets a trailing Fold.
    EXPECT_EQ(named<QToolButton>("stacksButton")->toolTip(),
              "StackPlayer1\t55.50\t1.00\nStackPlayer2\t123.25\t2.50\nStackPlayer3\t80.00\t0.00\tFold");
    EXPECT_EQ(spin("effStackSpin")->value(), 60.5);
    EXPECT_EQ(spin("potSpin")->value(), 12.5);
    EXPECT_EQ(restored.startPot, 12.5f);
    // The pay mode is ICM: the pot display shows the ICM pot, which Apply plays.
    EXPECT_EQ(display("potEdit")->text(), "5");
    EXPECT_EQ(box("oopPlayerBox")->currentIndex(), 2);
    EXPECT_EQ(checkedStreet(), 1);

    // Seat 1 was never touched, so it must still equal its default plan.
    EXPECT_EQ(PlanBytes(restored.betSizings[0]), PlanBytes(BetSizing::Default(1)));
    EXPECT_EQ(PlanBytes(restored.betSizings[1]), PlanBytes(wide));
    EXPECT_EQ(restored.betSizings[2].name, "Tight");
    EXPECT_EQ(named<QToolButton>("sizingButton1")->text(), "Wide");
    EXPECT_EQ(GetBufferFromICMConfig(restored.icmConfig), GetBufferFromICMConfig(icm));
    // The display shows 20, the entry stacks[2] that seatPlayer1 names; the spin value of 60.5
    // does not appear while ICM is on.
    EXPECT_EQ(display("effStackEdit")->text(), "20");

    for (int slot = 0; slot < 16; ++slot) {
        // A slot without a colour comes back as transparent black.
        const QColor expected = colours[slot].isValid() ? colours[slot] : QColor(0, 0, 0, 0);
        EXPECT_EQ(second.actionColours[slot], expected) << slot;
    }
    // The modes are checked in both the fields and the boxes, since the boxes stored them when
    // their index changed.
    EXPECT_EQ(second.weightMode, 2);
    EXPECT_EQ(box("weightModeBox")->currentIndex(), 2);
    EXPECT_EQ(second.showMode, 1);
    EXPECT_EQ(box("showModeBox")->currentIndex(), 1);
    ExpectSameSetting(second.calculateSetting, setting);
}

// A table of one-store cases: each case seeds a few keys, starts a window, and checks how the
// window read, clamped or rejected them.
TEST_F(MainWindowSettingsTest, StoredValuesAreReadWithTheirRules)
{
    using Check = std::function<void(TableWindow&)>;
    // The store function runs against an empty store before start, and check receives the started
    // window.
    struct Case {
        const char* name;
        std::function<void()> store;
        Check check;
    };
    // Compares only as many slots as given, from slot 0; the trace prints the index of the failing
    // slot.
    auto board = [](std::vector<int> expected) {
        return [expected](TableWindow& table) {
            int slot = 0;
            for (int card : expected)
                EXPECT_EQ(table.situation.boardCards[slot++], card) << "slot " << slot - 1;
        };
    };
    // Captures this because checkedStreet and box are fixture methods; the returned lambda ignores
    // the window it is given.
    auto street = [this](int expected) {
        return [this, expected](TableWindow&) { EXPECT_EQ(checkedStreet(), expected); };
    };
    auto oop = [this](int expected) {
        return [this, expected](TableWindow&) { EXPECT_EQ(box("oopPlayerBox")->currentIndex(), expected); };
    };
    auto folds = [](int p1, int p2, int p3) {
        return [=](TableWindow& table) {
            EXPECT_EQ(table.playerFolds[0], p1);
            EXPECT_EQ(table.playerFolds[1], p2);
            EXPECT_EQ(table.playerFolds[2], p3);
        };
    };
    // Checks slot 3 only. The colour cases store a full entry, a 12-byte entry and one with green
    // at 256; the last two must leave slot 3 at its default.
    auto colour3 = [](QColor expected) {
        return [expected](TableWindow& table) { EXPECT_EQ(table.actionColours[3], expected); };
    };
    // Slot 3's colour with an empty store, as the empty-store test expects it.
    const QColor defaultColour3(165, 166, 255);

    // Street is stored as a double: 7 is clamped to 2, the river; -1 is raised to 0, the flop; 1.9
    // is cut down to 1, the turn, not rounded to 2.
    const Case cases[] = {
        {"street 7 checks the river", [] { SetSettingDouble("Street", 7.0); }, street(2)},
        {"street -1 checks the flop", [] { SetSettingDouble("Street", -1.0); }, street(0)},
        {"street 1.9 is cut to the turn", [] { SetSettingDouble("Street", 1.9); }, street(1)},
        {"street on a three-card board stays on the flop",
         [] {
             // Asks for the river on a board whose turn and river slots are empty, so the window
             // must fall back to the flop button.
             SetSettingDouble("Street", 2.0);
             SetSettingInt("Card3", -1);
             SetSettingInt("Card4", -1);
         },
         street(0)},
        {"weight mode 3 is none", [] { SetSettingInt("WeightMode", 3); },
         [this](TableWindow& table) {
             // 3 lies past the three weight modes, so both the field and the box go back to 0.
             EXPECT_EQ(table.weightMode, 0);
             EXPECT_EQ(box("weightModeBox")->currentIndex(), 0);
         }},
        {"show mode 3, the equity view, is kept beside a box that cannot show it",
         [] { SetSettingInt("ShowMode", 3); },
         [this](TableWindow& table) {
             // The field keeps 3 and the store keeps 3, while the box, which has only three items,
             // must still show one of them. Mode 4 is out of range and becomes 2.
             EXPECT_EQ(table.showMode, 3);
             EXPECT_NE(box("showModeBox")->currentIndex(), -1);
             EXPECT_EQ(GetSettingInt("ShowMode"), 3);
         }},
        {"show mode 4 is strategy", [] { SetSettingInt("ShowMode", 4); },
         [](TableWindow& table) { EXPECT_EQ(table.showMode, 2); }},
        {"calculate rounds 5 is on", [] { SetSettingInt("Setting->calculateRounds", 5); },
         [](TableWindow& table) { EXPECT_TRUE(table.calculateSetting.calculateRounds); }},
        {"bets are added to the shown pot",
         [] {
             // Bets 1 + 2 + 3 on top of the pot of 20 give the displayed 26.00, while the spin box
             // and startPot keep the stored 20.
             SetSettingDouble("BetPlayer1", 1);
             SetSettingDouble("BetPlayer2", 2);
             SetSettingDouble("BetPlayer3", 3);
             SetSettingDouble("Pot", 20);
         },
         [this](TableWindow& table) {
             EXPECT_EQ(display("potEdit")->text(), "26.00");
             EXPECT_EQ(spin("potSpin")->value(), 20.0);
             EXPECT_EQ(table.situation.startPot, 20.0f);
         }},
        {"out-of-position player 2", [] { SetSettingInt("OOPPlayer", 2); }, oop(2)},
        {"out-of-position player 5 is the first", [] { SetSettingInt("OOPPlayer", 5); }, oop(0)},
        {"out-of-position player -3 is the first", [] { SetSettingInt("OOPPlayer", -3); }, oop(0)},
        {"a flop board is kept",
         [] {
             // Empty turn and river slots are accepted, so a flop board stays as stored.
             SetSettingInt("Card3", -1);
             SetSettingInt("Card4", -1);
         },
         board({0, 7, 14, -1, -1})},
        {"card 52 gives the default board",
         [] {
             // Card0 at 51 alone would be accepted; 52 in slot 2 rejects the whole board, Card0
             // included. The next two cases reject a -2 and a 7 that repeats slot 1's default.
             SetSettingInt("Card0", 51);
             SetSettingInt("Card2", 52);
         },
         board({0, 7, 14, 21, 28})},
        {"card -2 gives the default board", [] { SetSettingInt("Card1", -2); }, board({0, 7, 14, 21, 28})},
        {"a card twice gives the default board", [] { SetSettingInt("Card4", 7); },
         board({0, 7, 14, 21, 28})},
        {"one fold is kept", [] { SetSettingInt("FoldPlayer2", 1); }, folds(0, 1, 0)},
        {"any positive fold marks a fold", [] { SetSettingInt("FoldPlayer3", 7); }, folds(0, 0, 1)},
        {"two folds are damage",
         [] {
             // One fold is kept and any positive value counts as a fold, but two folded players
             // are rejected, so all three go back to 0.
             SetSettingInt("FoldPlayer1", 1);
             SetSettingInt("FoldPlayer3", 1);
         },
         folds(0, 0, 0)},
        {"a colour", [] { SetSettingBlob("DrawColor3", ColourBlob(9, 8, 7, 6)); },
         colour3(QColor(9, 8, 7, 6))},
        {"a short colour keeps the default",
         [] { SetSettingBlob("DrawColor3", ColourBlob(9, 8, 7, 6).left(12)); }, colour3(defaultColour3)},
        {"a colour out of range keeps the default",
         [] { SetSettingBlob("DrawColor3", ColourBlob(9, 256, 7, 6)); }, colour3(defaultColour3)},
        {"a short plan is the default plan",
         [] { SetSettingBlob("BetSizing2", GetBufferFromBetSizing(BetSizing()).left(206)); },
         [](TableWindow& table) {
             // The stored plan is cut to 206 bytes and cannot be read, so seat 2 gets
             // BetSizing::Default(2) rather than the empty BetSizing the bytes came from.
             EXPECT_EQ(PlanBytes(table.situation.betSizings[1]), PlanBytes(BetSizing::Default(2)));
         }},
        {"a short pay configuration is the default",
         [] { SetSettingBlob("ICMConfig", QByteArray(95, '\1')); },
         [](TableWindow& table) {
             // A blob of 95 bytes is too short to read, so the whole pay configuration falls back
             // to ICMConfig::Default.
             EXPECT_EQ(GetBufferFromICMConfig(table.situation.icmConfig),
                       GetBufferFromICMConfig(ICMConfig::Default()));
         }},
        {"a rake configuration shows in the pay-mode box",
         [] {
             // A rake configuration must select box item 2 and set the pay button text to "Rake".
             ICMConfig rake = ICMConfig::Default();
             rake.mode = ICMConfig::Rake;
             rake.rakePercent = 5.0f;
             SetSettingBlob("ICMConfig", GetBufferFromICMConfig(rake));
         },
         [this](TableWindow& table) {
             EXPECT_EQ(table.situation.icmConfig.mode, ICMConfig::Rake);
             EXPECT_EQ(table.situation.icmConfig.rakePercent, 5.0f);
             EXPECT_EQ(box("payModeBox")->currentIndex(), 2);
             EXPECT_EQ(named<QPushButton>("payButton")->text(), "Rake");
         }},
        {"an ICM configuration shows its effective stack to every digit",
         [] {
             // Stacks in the millions with half a unit: the display must carry every digit,
             // without fixed decimals or an exponent.
             ICMConfig icm = ICMConfig::Default();
             icm.mode = ICMConfig::Icm;
             icm.stacks = {2400000, 1500000, 1250000.5f};
             icm.seatPlayer1 = 2;
             icm.seatPlayer2 = 0;
             SetSettingBlob("ICMConfig", GetBufferFromICMConfig(icm));
         },
         [this](TableWindow& table) {
             // ICM mode selects box item 1 and the button text "Stacks"; the display shows
             // stacks[2], the entry seatPlayer1 names.
             EXPECT_EQ(table.situation.icmConfig.stacks.size(), 3u);
             EXPECT_EQ(box("payModeBox")->currentIndex(), 1);
             EXPECT_EQ(named<QPushButton>("payButton")->text(), "Stacks");
             EXPECT_EQ(named<QLineEdit>("effStackEdit")->text(), "1250000.5");
         }},
    };
    // SCOPED_TRACE labels each failure with its case name. A fresh folder and store per case keep
    // keys from one case out of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryWorkingFolder caseFolder;
        ASSERT_TRUE(caseFolder.isValid());
        OpenSettingsStore();
        c.store();
        c.check(start());
        // The window and the store are closed so that the next case starts from nothing.
        closeWindow();
        CloseSettingsStore();
    }
}

// A mode choice that matches the mode in force writes nothing; a real change writes the whole
// display group.
TEST_F(MainWindowSettingsTest, DisplayModeBoxesStoreOnlyAChange)
{
    TableWindow& table = start();
    table.ChooseWeightMode(0);
    table.ChooseShowMode(2);
    EXPECT_EQ(GetSettingInt("WeightMode"), kMissingSettingInt) << "the mode in force writes nothing";

    // Changing one box stores the new weight mode, the unchanged show mode and every colour slot;
    // a slot without a colour is written as all zeros.
    box("weightModeBox")->setCurrentIndex(1);
    EXPECT_EQ(table.weightMode, 1);
    EXPECT_EQ(GetSettingInt("WeightMode"), 1);
    EXPECT_EQ(GetSettingInt("ShowMode"), 2);
    EXPECT_EQ(GetSettingBlob("DrawColor0"), ColourBlob(166, 255, 165, 255));
    EXPECT_EQ(GetSettingBlob("DrawColor7"), ColourBlob(0, 0, 0, 0));

    // A change of show mode alone is stored as well.
    box("showModeBox")->setCurrentIndex(0);
    EXPECT_EQ(table.showMode, 0);
    EXPECT_EQ(GetSettingInt("ShowMode"), 0);
}

// An index of -1 from any of the three mode handlers leaves every mode and the store as they were.
TEST_F(MainWindowSettingsTest, ABoxWithoutCurrentItemChangesNoMode)
{
    TableWindow& table = start();
    table.ChooseWeightMode(-1);
    table.ChooseShowMode(-1);
    table.ChoosePayMode(-1);
    EXPECT_EQ(table.weightMode, 0);
    EXPECT_EQ(table.showMode, 2);
    EXPECT_EQ(table.situation.icmConfig.mode, ICMConfig::NoIcm);
    EXPECT_EQ(GetSettingInt("WeightMode"), kMissingSettingInt);

    // A box that loses its items reports -1; the modes stay.
    box("showModeBox")->clear();
    box("payModeBox")->clear();
    EXPECT_EQ(table.showMode, 2);
    EXPECT_EQ(table.situation.icmConfig.mode, ICMConfig::NoIcm);
}

} // namespace

// Changes made in the settings dialog reach the calculation settings and the store only when the
// dialog is accepted.
TEST_F(MainWindowSettingsTest, SettingsDialogStoresOnlyWhatIsAccepted)
{
    TableWindow& table = start();
    const CalculateSetting before = table.calculateSetting;
    // Sets the CPU count to 1 and clicks OK, then returns the given result. The first case below
    // expects that a rejected result wins over the click.
    auto chooseOneCpu = [](QDialog* dialog, int result) {
        dialog->findChild<QSpinBox*>(QStringLiteral("numCPU"))->setValue(1);
        dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        return result;
    };

    // Each queued function answers the dialog that PushSettings opens and supplies its result.
    ui.dialogAnswers.push_back([&](QDialog* dialog) { return chooseOneCpu(dialog, QDialog::Rejected); });
    table.PushSettings();
    ExpectSameSetting(table.calculateSetting, before);

    // Accepted: the new count must appear in both the field and the store.
    ui.dialogAnswers.push_back([&](QDialog* dialog) { return chooseOneCpu(dialog, QDialog::Accepted); });
    table.PushSettings();
    EXPECT_EQ(table.calculateSetting.numCPU, 1);
    EXPECT_EQ(GetSettingInt(QStringLiteral("Settings->numCPU")), 1);
}
