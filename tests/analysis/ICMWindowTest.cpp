/*
 * Tests the ICM stack dialog by building it from an ICMConfig and driving its child widgets the
 * way a user would. The fixture opens a window and collects the "Main table" group's seat labels,
 * stack edits and player selectors, and the "Prizes" group's edits, in child order. Tests type
 * into edits, change selector indexes or click buttons found by caption. They then check both the
 * widgets and window.config, the working configuration the dialog edits in place. Pasting reads
 * the real application clipboard, and errors land in a ScriptedUserInterface that records message
 * boxes instead of showing them.
 */
#include "analysis/ICMWindow.h"

#include "support/environment/ScriptedUserInterface.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Four-max with antes; East raises, West calls from the big blind.
const char kFourMaxHand[] = "PokerStars Hand #1001: Tournament #77, Hold'em No Limit - Level III (10/20)\r\n"
                            "Table '77 1' 4-max Seat #2 is the button\r\n"
                            "Seat 1: North (800 in chips)\r\n"
                            "Seat 2: East (950 in chips)\r\n"
                            "Seat 3: South (640 in chips)\r\n"
                            "Seat 4: West (720 in chips)\r\n"
                            "North: posts the ante 5\r\n"
                            "East: posts the ante 5\r\n"
                            "South: posts the ante 5\r\n"
                            "West: posts the ante 5\r\n"
                            "South: posts small blind 10\r\n"
                            "West: posts big blind 20\r\n"
                            "*** HOLE CARDS ***\r\n"
                            "North: folds\r\n"
                            "East: raises 40 to 60\r\n"
                            "South: folds\r\n"
                            "West: calls 40\r\n"
                            "*** FLOP *** [7c 8d 2s]\r\n";

// Builds an ICM-mode config with a 60-chip pot and a 4.5% rake capped at 3. The rake values matter
// only to show the dialog carries them through unchanged. The default 50/30/20 prizes fill three
// prize rows, so the fourth is the open one.
ICMConfig Config(std::vector<float> stacks, int seat1, int seat2, std::vector<float> prizes = {50, 30, 20})
{
    ICMConfig config;
    config.mode = ICMConfig::Icm;
    config.stacks = std::move(stacks);
    config.prizes = std::move(prizes);
    config.pot = 60;
    config.seatPlayer1 = seat1;
    config.seatPlayer2 = seat2;
    config.rakePercent = 4.5f;
    config.rakeCap = 3;
    return config;
}

// The user types into an edit: the text changes and the edit says it was edited.
void Type(QLineEdit* edit, const QString& text)
{
    // QLineEdit::setText emits textChanged but not textEdited, so the user-edit signal has to be
    // raised by hand for the window to react.
    edit->setText(text);
    emit edit->textEdited(text);
}

class ICMWindowTest : public ::testing::Test {
protected:
    // Each call replaces the previous window, so a test can reopen in a loop; every accessor below
    // reads lists filled here, so open must come first.
    ICMWindow& open(const ICMConfig& config, bool editable = true)
    {
        window_ = std::make_unique<ICMWindow>(config, editable, nullptr);
        // The row accessors index these lists by position, so they assume Qt returns the widgets
        // in row order.
        auto* table = group(QStringLiteral("Main table"));
        auto* prizes = group(QStringLiteral("Prizes"));
        labels_ = children<QLabel>(table);
        stacks_ = children<QLineEdit>(table);
        players_ = children<QComboBox>(table);
        prizeEdits_ = children<QLineEdit>(prizes);
        return *window_;
    }

    // The widget of the window whose caption (title or text) is `caption`.
    template <typename T>
    T* captioned(const QString& caption, QString (T::*captionOf)() const) const
    {
        // Searches every descendant of the window and returns the first whose caption matches
        // exactly; a miss records a non-fatal failure naming the caption and yields null.
        for (T* widget : window_->findChildren<T*>())
            if ((widget->*captionOf)() == caption)
                return widget;
        ADD_FAILURE() << caption.toStdString();
        return nullptr;
    }

    QGroupBox* group(const QString& title) const { return captioned<QGroupBox>(title, &QGroupBox::title); }
    QPushButton* button(const QString& text) const { return captioned<QPushButton>(text, &QPushButton::text); }

    template <typename T>
    static std::vector<T*> children(QWidget* parent)
    {
        // Only widgets placed directly in the group are taken, so a widget's own inner children
        // cannot shift the row indexes.
        const auto found = parent->findChildren<T*>(QString(), Qt::FindDirectChildrenOnly);
        return std::vector<T*>(found.begin(), found.end());
    }

    // No bounds check: row must be below the list size, and index 10 is the pot rather than a
    // seat.
    QLineEdit* stack(int row) const { return stacks_[size_t(row)]; }   // row 10 is the pot
    QLineEdit* pot() const { return stacks_[10]; }
    QComboBox* player(int row) const { return players_[size_t(row)]; }
    QLabel* seatLabel(int row) const { return labels_[size_t(row)]; }

    // Reads the labels of the first `rows` seat rows, so the caller passes the seat count it
    // expects to be named.
    std::vector<QString> seatLabels(int rows) const
    {
        std::vector<QString> texts;
        for (int row = 0; row < rows; ++row)
            texts.push_back(seatLabel(row)->text());
        return texts;
    }

    // A selector's index reads 0 for an empty row, 1 for Player1 and 2 for Player2; the selector
    // tests below depend on this.
    std::vector<int> playerIndexes() const
    {
        std::vector<int> indexes;
        for (QComboBox* box : players_)
            indexes.push_back(box->currentIndex());
        return indexes;
    }

    // Records each message box the window raises, with its title and text; the paste tests clear
    // and read it.
    ScriptedUserInterface ui;
    std::unique_ptr<ICMWindow> window_;
    std::vector<QLabel*> labels_;      // ten seat labels, then "Pot"
    std::vector<QLineEdit*> stacks_;   // ten stack edits, then the pot edit
    // One player selector per seat row, ten in all, with none for the pot row.
    std::vector<QComboBox*> players_;
    std::vector<QLineEdit*> prizeEdits_;
};

} // namespace

// The default config seats two 100-chip stacks, Player1 on the SB row and Player2 on the BB row,
// with a single 100 prize and a pot of 40.
TEST_F(ICMWindowTest, DefaultConfigurationOpensReadyToAccept)
{
    ICMWindow& window = open(ICMConfig::Default());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Stacks for ICM (Feature is in beta test)"));
    EXPECT_EQ(window.size(), QSize(400, 440));
    EXPECT_FALSE(window.windowFlags() & Qt::WindowContextHelpButtonHint);
    ASSERT_EQ(stacks_.size(), 11u);
    ASSERT_EQ(players_.size(), 10u);
    ASSERT_EQ(prizeEdits_.size(), 10u);

    EXPECT_EQ(seatLabels(2), (std::vector<QString>{"SB", "BB"}));
    EXPECT_EQ(stack(0)->text(), "100");
    EXPECT_EQ(stack(1)->text(), "100");
    EXPECT_EQ(playerIndexes(), (std::vector<int>{1, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Row 2 stays open for typing; the rows below it are locked with hidden labels.
    EXPECT_TRUE(stack(2)->isEnabled());
    EXPECT_TRUE(stack(2)->text().isEmpty());
    EXPECT_FALSE(seatLabel(2)->isHidden());
    EXPECT_FALSE(player(2)->isEnabled());
    for (int row = 3; row < ICMWindow::kRowCount; ++row) {
        EXPECT_FALSE(stack(row)->isEnabled()) << row;
        EXPECT_TRUE(seatLabel(row)->isHidden()) << row;
    }
    EXPECT_EQ(prizeEdits_[0]->text(), "100");
    // The prizes follow the same scheme: row 1 is the open row, and rows below it are disabled.
    EXPECT_TRUE(prizeEdits_[1]->isEnabled());
    EXPECT_FALSE(prizeEdits_[2]->isEnabled());
    EXPECT_EQ(pot()->text(), "40");
    EXPECT_TRUE(button("Ok")->isEnabled());
}

// Names are given backwards from the last row: BB, SB, BTN, CO, and any rows above those are UTG,
// UTG+1 and so on. So five seats give UTG, CO, BTN, SB, BB.
TEST_F(ICMWindowTest, RowsAreNamedFromTheBigBlindUp)
{
    const struct {
        int seats;
        std::vector<QString> names;
    } cases[] = {
        {2, {"SB", "BB"}},
        {3, {"BTN", "SB", "BB"}},
        {5, {"UTG", "CO", "BTN", "SB", "BB"}},
        {10, {"UTG", "UTG+1", "UTG+2", "UTG+3", "UTG+4", "UTG+5", "CO", "BTN", "SB", "BB"}},
    };
    for (const auto& c : cases) {
        // Every case reopens the window with equal 500-chip stacks, so only the seat count
        // changes.
        open(Config(std::vector<float>(size_t(c.seats), 500.0f), 0, 1));
        EXPECT_EQ(seatLabels(c.seats), c.names) << c.seats;
    }
}

// A prize row keeps its place name while it is open for typing; the rows below it hide theirs.
TEST_F(ICMWindowTest, OpenPrizeRowShowsItsPlace)
{
    open(ICMConfig::Default());
    const std::vector<QLabel*> labels = children<QLabel>(group(QStringLiteral("Prizes")));
    ASSERT_EQ(labels.size(), 10u);
    const QString prizes[] = {"50", "30", "20"};
    // Filling three prizes makes row 3 the open row, so four place names show.
    for (int place = 0; place < 3; ++place)
        Type(prizeEdits_[size_t(place)], prizes[place]);
    const char* const names[] = {"1st", "2nd", "3rd", "4th"};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(labels[size_t(row)]->text(), names[row]) << row;
        EXPECT_FALSE(labels[size_t(row)]->isHidden()) << row;
    }
    EXPECT_TRUE(prizeEdits_[3]->isEnabled());
    EXPECT_TRUE(prizeEdits_[3]->text().isEmpty());
    for (int row = 4; row < ICMWindow::kRowCount; ++row)
        EXPECT_TRUE(labels[size_t(row)]->isHidden()) << row;
}

// Clearing the 200 stack drops it from config and moves the later stacks up one row. That gives
// 100, 300, 400, 500 under four-seat names.
TEST_F(ICMWindowTest, ClearedStackClosesUpWhileSelectorsStay)
{
    ICMWindow& window = open(Config({100, 200, 300, 400, 500}, 0, 4));
    Type(stack(1), QString());
    EXPECT_EQ(window.config.stacks, (std::vector<float>{100, 300, 400, 500}));
    EXPECT_EQ(stack(1)->text(), "300");
    EXPECT_EQ(stack(3)->text(), "500");
    EXPECT_EQ(seatLabels(4), (std::vector<QString>{"CO", "BTN", "SB", "BB"}));
    EXPECT_TRUE(stack(4)->isEnabled());
    EXPECT_TRUE(stack(4)->text().isEmpty());
    // Player2's row is the open row now: he is seated nowhere and "Ok" waits for him.
    EXPECT_EQ(playerIndexes(), (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(button("Ok")->isEnabled());

    player(3)->setCurrentIndex(2);
    EXPECT_EQ(window.config.seatPlayer2, 3);
    EXPECT_TRUE(button("Ok")->isEnabled());
}

// Choosing Player1 on row 2 takes him off row 0, so a player holds at most one row. Unseating
// Player2 afterwards disables Ok.
TEST_F(ICMWindowTest, EachPlayerSitsOnOneRow)
{
    ICMWindow& window = open(Config({100, 200, 300}, 0, 1));
    player(2)->setCurrentIndex(1);
    EXPECT_EQ(playerIndexes(), (std::vector<int>{0, 2, 1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(window.config.seatPlayer1, 2);
    EXPECT_EQ(window.config.seatPlayer2, 1);
    EXPECT_TRUE(button("Ok")->isEnabled());

    player(1)->setCurrentIndex(0);
    EXPECT_FALSE(button("Ok")->isEnabled());
}

TEST_F(ICMWindowTest, OkNeedsTwoStacksAPrizeAndBothPlayersOnTheirRows)
{
    // Each case breaks exactly one Ok rule: a single stack, an empty prize list, both players on
    // one row, a seat index past the last stack, or a negative seat.
    const struct {
        const char* label;
        ICMConfig config;
    } cases[] = {
        {"one stack", Config({100}, 0, 1)},
        {"no prize", Config({100, 200}, 0, 1, {})},
        {"both seats on one row", Config({100, 200}, 1, 1)},
        {"a seat past the stacks", Config({100, 200}, 0, 2)},
        {"a negative seat", Config({100, 200}, -1, 1)},
    };
    for (const auto& c : cases) {
        open(c.config);
        EXPECT_FALSE(button("Ok")->isEnabled()) << c.label;
    }
}

TEST_F(ICMWindowTest, LargeAndFractionalAmountsAreKeptExactly)
{
    ICMWindow& window = open(Config({1500000, 150.5f, 12000000}, 0, 2, {1000000, 0.5f}));
    // Plain digits are expected, not the exponent form QString::number gives floats such as
    // 1500000 by default.
    EXPECT_EQ(stack(0)->text(), "1500000");
    EXPECT_EQ(stack(1)->text(), "150.5");
    EXPECT_EQ(stack(2)->text(), "12000000");
    EXPECT_EQ(window.config.stacks, (std::vector<float>{1500000, 150.5f, 12000000}));
    EXPECT_EQ(window.config.prizes, (std::vector<float>{1000000, 0.5f}));

    // A decimal point on the way to a fraction stays where the user typed it.
    Type(stack(1), "275.");
    EXPECT_EQ(stack(1)->text(), "275.");
    Type(stack(1), "275.25");
    Type(pot(), "2000000");
    EXPECT_EQ(window.config.stacks, (std::vector<float>{1500000, 275.25f, 12000000}));
    EXPECT_EQ(window.config.pot, 2000000.0f);
}

// The pasted hand replaces the six stacks with four, each being the starting chips minus what that
// player put in before the flop. For East that is 950 − 5 ante − 60 = 885, and for South 640 − 5 −
// 10 = 625.
TEST_F(ICMWindowTest, PasteFillsStacksSeatsAndPotFromTheClipboard)
{
    ICMWindow& window = open(Config({100, 200, 300, 400, 500, 600}, 5, 0));
    QApplication::clipboard()->setText(QString::fromLatin1(kFourMaxHand));
    button("Paste")->click();

    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(window.config.stacks, (std::vector<float>{795, 885, 625, 655}));
    // Seat order is kept and the names end at West's big blind, so East, the button, is on row 1.
    EXPECT_EQ(seatLabels(4), (std::vector<QString>{"CO", "BTN", "SB", "BB"}));
    EXPECT_EQ(stack(3)->text(), "655");
    EXPECT_TRUE(stack(4)->text().isEmpty());
    EXPECT_FALSE(stack(5)->isEnabled());
    // The two players who reached the flop take the player slots: the raiser East on row 1 as
    // Player1, and the caller West on row 3 as Player2. The prior seats 5 and 0 are discarded.
    EXPECT_EQ(playerIndexes(), (std::vector<int>{0, 1, 0, 2, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(window.config.seatPlayer1, 1);
    EXPECT_EQ(window.config.seatPlayer2, 3);
    // The pot is 4 antes × 5 + 10 small blind + 60 + 60 = 150.
    EXPECT_EQ(pot()->text(), "150");
    EXPECT_EQ(window.config.pot, 150.0f);
    EXPECT_EQ(window.config.prizes, (std::vector<float>{50, 30, 20}));
    EXPECT_TRUE(button("Ok")->isEnabled());
}

TEST_F(ICMWindowTest, RefusedPasteShowsWhyAndChangesNothing)
{
    // Builds a valid eleven-seat hand that reaches the flop, so only the seat count can cause the
    // refusal.
    std::string elevenSeats = "Table 'T' 11-max Seat #1 is the button\n";
    for (int seat = 1; seat <= 11; ++seat)
        elevenSeats += "Seat " + std::to_string(seat) + ": P" + std::to_string(seat) + " (1000 in chips)\n";
    for (int seat = 4; seat <= 11; ++seat)
        elevenSeats += "P" + std::to_string(seat) + ": folds\n";
    elevenSeats += "P1: folds\n*** FLOP *** [2c 3d 4h]\n";

    const struct {
        const char* label;
        std::string clipboard;
        QString message;
    } cases[] = {
        {"no hand history", "AKs, QQ+", "The clipboard unknown format"},
        {"hand before the flop", "Seat 1: A (10 in chips)\nSeat 2: B (10 in chips)\n", "The clipboard unknown format"},
        {"more seats than rows", elevenSeats, "The hand history has more than 10 seats"},
    };
    for (const auto& c : cases) {
        ICMWindow& window = open(Config({100, 200, 300}, 0, 2));
        ui.messages.clear();
        QApplication::clipboard()->setText(QString::fromStdString(c.clipboard));
        button("Paste")->click();
        ASSERT_EQ(ui.messages.size(), 1u) << c.label;
        EXPECT_EQ(ui.messages[0].title, "Clipboard error") << c.label;
        EXPECT_EQ(ui.messages[0].text, c.message) << c.label;
        // The stacks, seats and pot must all be exactly as opened, so a refused paste leaves no
        // partial update.
        EXPECT_EQ(window.config.stacks, (std::vector<float>{100, 200, 300})) << c.label;
        EXPECT_EQ(playerIndexes(), (std::vector<int>{1, 0, 2, 0, 0, 0, 0, 0, 0, 0})) << c.label;
        EXPECT_EQ(pot()->text(), "60") << c.label;
    }
}

// The typed prize stays in config after Cancel as well as after Ok. The dialog edits config live,
// so callers must check result() to tell the two apart.
TEST_F(ICMWindowTest, OkAcceptsAndCancelRejectsTheWorkingConfiguration)
{
    for (const bool accept : {true, false}) {
        ICMWindow& window = open(Config({100, 200, 300}, 0, 2));
        Type(prizeEdits_[1], "45");
        button(accept ? "Ok" : "Cancel")->click();
        EXPECT_EQ(window.result(), accept ? QDialog::Accepted : QDialog::Rejected);
        // Mode and rake ride along untouched.
        EXPECT_EQ(window.config.mode, ICMConfig::Icm);
        EXPECT_EQ(window.config.rakePercent, 4.5f);
        EXPECT_EQ(window.config.rakeCap, 3.0f);
        EXPECT_EQ(window.config.prizes, (std::vector<float>{50, 45, 20}));
    }
}

// With editable false, every stack, selector, prize edit and the Paste button is disabled. Ok
// still accepts and leaves the config as given.
TEST_F(ICMWindowTest, ReadOnlyWindowLocksEveryInputButStillAccepts)
{
    ICMWindow& window = open(Config({100, 200, 300}, 0, 2), false);
    for (QLineEdit* edit : stacks_)
        EXPECT_FALSE(edit->isEnabled());
    for (QComboBox* box : players_)
        EXPECT_FALSE(box->isEnabled());
    for (QLineEdit* edit : prizeEdits_)
        EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(button("Paste")->isEnabled());
    ASSERT_TRUE(button("Cancel")->isEnabled());
    ASSERT_TRUE(button("Ok")->isEnabled());
    button("Ok")->click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(window.config.stacks, (std::vector<float>{100, 200, 300}));
    EXPECT_EQ(window.config.seatPlayer2, 2);
}
