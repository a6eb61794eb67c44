/*
 * Drives EditTreeWindow, a dialog that edits a BetSizing plan, through its named widgets and
 * checks what it writes back. The window gets plan_ by address and stores the form into it on
 * Apply. Rows 0 to 8 of each side map to street row/3 and slot row%3: bet rows write level 0 and
 * raise rows write levels 1 to 3. Saved plans sit under BetSizings in a TemporaryWorkingFolder and
 * are chosen from the tree, while ScriptedUserInterface answers the file dialog that Save opens.
 */
#include "widgets/sizing/EditTreeWindow.h"

#include "support/environment/ScriptedUserInterface.h"
#include "support/environment/TemporaryWorkingFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr int kRows = 9;

bool SamePlan(const BetSizing& a, const BetSizing& b)
{
    // Compares every field the tests set; sizes is compared bytewise as one array, so the unedited
    // last slot counts too.
    return a.name == b.name && std::memcmp(a.sizes, b.sizes, sizeof a.sizes) == 0
           && a.maxBets == b.maxBets && a.firstActionAllIn == b.firstActionAllIn
           && a.lastActionAllIn == b.lastActionAllIn && a.roundToNearest == b.roundToNearest
           && a.deleteDonkBet == b.deleteDonkBet && a.roundStep == b.roundStep
           && a.allInThreshold == b.allInThreshold;
}

class EditTreeWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        ASSERT_TRUE(QDir().mkpath("BetSizings"));
    }

    void TearDown() override
    {
        // The QPointer is null once the window has deleted itself, and deleting null does nothing,
        // so this only frees windows a test left open.
        delete window_.data();
    }

    // Passes plan_ by address, which is where Apply writes its result.
    void open() { window_ = new EditTreeWindow(&plan_, nullptr); }

    template <typename T>
    T* named(const QString& name) const
    {
        T* widget = window_->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }

    template <typename T>
    T* withText(const QString& text) const
    {
        for (T* widget : window_->findChildren<T*>())
            if (widget->text() == text)
                return widget;
        ADD_FAILURE() << "no widget " << text.toStdString();
        return nullptr;
    }

    QComboBox* type(const char* side, int row) const
    {
        return named<QComboBox>(side + QStringLiteral("Type") + QString::number(row));
    }
    QComboBox* percent(const char* side, int row) const
    {
        return named<QComboBox>(side + QStringLiteral("Percent") + QString::number(row));
    }
    QDoubleSpinBox* fixed(const char* side, int row) const
    {
        return named<QDoubleSpinBox>(side + QStringLiteral("Fixed") + QString::number(row));
    }
    void choose(const char* side, int row, const QString& item) const
    {
        QComboBox* box = type(side, row);
        const int index = box->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        box->setCurrentIndex(index);
    }

    void click(const QString& button) const { withText<QPushButton>(button)->click(); }

    void applyAndExpectClosed()
    {
        click("Apply");
        EXPECT_EQ(window_->result(), QDialog::Accepted);
        // Flushing deferred deletes lets the QPointer show that closing after Apply also deletes
        // the window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window_.isNull());
    }

    QTreeWidgetItem* treeItem(const QString& text) const
    {
        // Matches exactly and through all levels and expects a single hit, so a plan and a folder
        // of the same name would fail here.
        const QList<QTreeWidgetItem*> found = window_->findChild<QTreeWidget*>()->findItems(
            text, Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(found.size(), 1) << text.toStdString();
        return found.value(0);
    }

    TemporaryWorkingFolder folder_;
    ScriptedUserInterface ui_;
    BetSizing plan_ = BetSizing::Default(1);
    QPointer<EditTreeWindow> window_;
};

TEST_F(EditTreeWindowTest, OpensOnTheDefaultPlan)
{
    open();
    EXPECT_EQ(window_->windowTitle(), "Edit Sizing");
    EXPECT_EQ(window_->size(), QSize(850, 380));
    EXPECT_EQ(window_->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(window_->findChild<QTreeWidget*>()->headerItem()->text(0), "Bet Sizings");

    for (int row = 0; row < kRows; ++row)
        for (const char* side : {"bet", "raise"}) {
            SCOPED_TRACE(std::string(side) + std::to_string(row));
            // By default slot 0 of each street is Pot and the other two are None, and neither
            // editor shows for those types.
            EXPECT_EQ(type(side, row)->currentText(), row % 3 == 0 ? "Pot" : "None");
            EXPECT_FALSE(percent(side, row)->isVisible());
            EXPECT_FALSE(fixed(side, row)->isVisible());
        }
    EXPECT_EQ(named<QComboBox>("maxBets")->currentText(), "4");
    EXPECT_FALSE(withText<QCheckBox>("First action all in")->isChecked());
    EXPECT_TRUE(withText<QCheckBox>("Last action always all in")->isChecked());
    EXPECT_FALSE(withText<QCheckBox>("Round bet to nearest")->isChecked());
    EXPECT_FALSE(withText<QCheckBox>("Delete donk bet")->isChecked());
    EXPECT_EQ(named<QDoubleSpinBox>("roundStep")->value(), 1.0);
    // The rounding step stays disabled while its check box is off, as it is by default.
    EXPECT_FALSE(named<QDoubleSpinBox>("roundStep")->isEnabled());
    EXPECT_EQ(named<QSpinBox>("allInThreshold")->value(), 80);
    EXPECT_EQ(named<QLineEdit>("name")->text(), "Player1");
}

TEST_F(EditTreeWindowTest, PresetTypesStoreTheirSizes)
{
    const std::pair<const char*, float> presets[] = {
        {"None", 0.0f}, {"1/2 Pot", 0.5f}, {"2/3 Pot", 0.6666667f},
        {"3/4 Pot", 0.75f}, {"Pot", 1.0f}, {"All In", 9999.0f},
    };
    for (const auto& [item, size] : presets) {
        SCOPED_TRACE(item);
        plan_ = BetSizing::Default(1);
        open();
        choose("bet", 4, item);     // turn, slot 1
        choose("raise", 6, item);   // river, slot 0
        applyAndExpectClosed();

        // Bet row 4 writes only level 0 of street 1, slot 1, while raise row 6 fills levels 1 to 3
        // of street 2, slot 0 with the same size.
        EXPECT_EQ(plan_.sizes[1][0][1], size);
        for (int level = 1; level < 4; ++level)
            EXPECT_EQ(plan_.sizes[2][level][0], size) << level;
        EXPECT_EQ(plan_.sizes[2][0][0], 1.0f);   // the river bet is untouched
    }
}

TEST_F(EditTreeWindowTest, PercentAndFixedShowTheirEditorsAndStoreTheirValues)
{
    open();
    choose("bet", 1, "% of Pot");
    EXPECT_TRUE(percent("bet", 1)->isVisible());
    EXPECT_FALSE(fixed("bet", 1)->isVisible());
    percent("bet", 1)->setEditText("150");

    choose("raise", 1, "Fixed");
    EXPECT_FALSE(percent("raise", 1)->isVisible());
    EXPECT_TRUE(fixed("raise", 1)->isVisible());
    fixed("raise", 1)->setValue(2.5);

    // Switching a row from % of Pot back to Pot hides that row's percent editor and stores 1.0.
    choose("bet", 2, "% of Pot");
    choose("bet", 2, "Pot");
    EXPECT_FALSE(percent("bet", 2)->isVisible());
    EXPECT_FALSE(percent("bet", 1)->isHidden());   // other rows keep theirs
    applyAndExpectClosed();

    // A percentage of 150 is stored as 1.5, and a fixed amount of 2.5 as -2.5: a negative size
    // marks a fixed amount.
    EXPECT_EQ(plan_.sizes[0][0][1], 1.5f);
    for (int level = 1; level < 4; ++level)
        EXPECT_EQ(plan_.sizes[0][level][1], -2.5f) << level;
    EXPECT_EQ(plan_.sizes[0][0][2], 1.0f);
}

TEST_F(EditTreeWindowTest, StoredSizesShowAsTheirTypes)
{
    plan_.sizes[0][0][1] = 0.33f;
    plan_.sizes[0][0][2] = -7.25f;
    plan_.sizes[1][0][0] = 0.75f;
    plan_.sizes[1][1][1] = 0.5f;
    plan_.sizes[1][2][1] = 2.0f;   // levels 2 and 3 are not shown and follow level 1
    plan_.sizes[1][3][1] = 3.0f;
    plan_.sizes[2][3][3] = 5.0f;   // the last slot is not edited
    open();

    // Stored sizes choose their type: 0.33 reads as % of Pot with 33, a negative size as Fixed
    // with its magnitude, and 0.75 and 0.5 as the named fractions.
    EXPECT_EQ(type("bet", 1)->currentText(), "% of Pot");
    EXPECT_EQ(percent("bet", 1)->currentText(), "33");
    EXPECT_TRUE(percent("bet", 1)->isVisible());
    EXPECT_EQ(type("bet", 2)->currentText(), "Fixed");
    EXPECT_EQ(fixed("bet", 2)->value(), 7.25);
    EXPECT_TRUE(fixed("bet", 2)->isVisible());
    EXPECT_EQ(type("bet", 3)->currentText(), "3/4 Pot");
    EXPECT_EQ(type("raise", 4)->currentText(), "1/2 Pot");
    applyAndExpectClosed();

    EXPECT_EQ(plan_.sizes[0][0][1], 0.33f);
    EXPECT_EQ(plan_.sizes[0][0][2], -7.25f);
    EXPECT_EQ(plan_.sizes[1][0][0], 0.75f);
    // Apply rewrites raise levels 2 and 3 from level 1, so 2.0 and 3.0 become 0.5. It also clears
    // the unedited last slot to 0.
    for (int level = 1; level < 4; ++level)
        EXPECT_EQ(plan_.sizes[1][level][1], 0.5f) << level;
    EXPECT_EQ(plan_.sizes[2][3][3], 0.0f);
}

TEST_F(EditTreeWindowTest, MaxBetsIsKeptWithinOneToFive)
{
    // Stored counts outside one to five are shown and applied as the nearest bound: 7 becomes 5,
    // and both 0 and -2 become 1.
    const std::pair<int, int> cases[] = {{0, 1}, {7, 5}, {3, 3}, {-2, 1}};
    for (const auto& [stored, shown] : cases) {
        SCOPED_TRACE(stored);
        plan_.maxBets = stored;
        open();
        EXPECT_EQ(named<QComboBox>("maxBets")->currentText(), QString::number(shown));
        applyAndExpectClosed();
        EXPECT_EQ(plan_.maxBets, shown);
    }
}

TEST_F(EditTreeWindowTest, SwitchesAndNameRoundTripThroughTheForm)
{
    plan_.name = "Deep";
    plan_.firstActionAllIn = true;
    plan_.lastActionAllIn = false;
    plan_.roundToNearest = true;
    plan_.deleteDonkBet = true;
    plan_.roundStep = 0.5f;
    plan_.allInThreshold = 55.7f;
    open();
    EXPECT_TRUE(named<QDoubleSpinBox>("roundStep")->isEnabled());
    // The threshold box holds whole numbers: 55.7 shows as 55 and Apply stores 55.0, so the
    // fraction is dropped rather than rounded.
    EXPECT_EQ(named<QSpinBox>("allInThreshold")->value(), 55);
    applyAndExpectClosed();

    BetSizing expected = BetSizing::Default(1);
    expected.name = "Deep";
    expected.firstActionAllIn = true;
    expected.lastActionAllIn = false;
    expected.roundToNearest = true;
    expected.deleteDonkBet = true;
    expected.roundStep = 0.5f;
    expected.allInThreshold = 55.0f;
    EXPECT_TRUE(SamePlan(plan_, expected));
}

TEST_F(EditTreeWindowTest, RoundingStepFollowsItsCheckBox)
{
    open();
    auto* round = withText<QCheckBox>("Round bet to nearest");
    round->setChecked(true);
    EXPECT_TRUE(named<QDoubleSpinBox>("roundStep")->isEnabled());
    round->setChecked(false);
    EXPECT_FALSE(named<QDoubleSpinBox>("roundStep")->isEnabled());
}

TEST_F(EditTreeWindowTest, ChoosingASavedPlanLoadsItAndCancelKeepsTheCallersPlan)
{
    BetSizing saved = BetSizing::Default(3);
    saved.sizes[0][0][0] = kAllInSize;
    saved.maxBets = 2;
    saved.deleteDonkBet = true;
    ASSERT_TRUE(QDir().mkpath("BetSizings/Deep"));
    ASSERT_TRUE(WriteBetSizingFile("BetSizings/Deep/Big.old.bin", saved));
    const BetSizing before = plan_;
    open();

    window_->ChooseBetSizing(treeItem("Deep"), 0);   // a folder changes nothing
    EXPECT_EQ(named<QLineEdit>("name")->text(), "Player1");
    // Choosing a file loads it into the form and takes the name from the file name up to the first
    // dot, not the name written inside it.
    window_->ChooseBetSizing(treeItem("Big"), 0);
    EXPECT_EQ(named<QLineEdit>("name")->text(), "Big");
    EXPECT_EQ(type("bet", 0)->currentText(), "All In");
    EXPECT_EQ(named<QComboBox>("maxBets")->currentText(), "2");
    EXPECT_TRUE(withText<QCheckBox>("Delete donk bet")->isChecked());

    // Cancel leaves plan_ exactly as it was, even after a saved plan was loaded into the form.
    click("Cancel");
    EXPECT_EQ(window_->result(), QDialog::Rejected);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window_.isNull());
    EXPECT_TRUE(SamePlan(plan_, before));
}

TEST_F(EditTreeWindowTest, ApplyAfterChoosingTakesTheSavedPlan)
{
    BetSizing saved = BetSizing::Default(3);
    saved.sizes[2][0][1] = 0.5f;
    saved.roundToNearest = true;
    saved.roundStep = 2.0f;
    ASSERT_TRUE(WriteBetSizingFile("BetSizings/Wide.bin", saved));
    open();
    window_->ChooseBetSizing(treeItem("Wide"), 0);
    applyAndExpectClosed();

    // Apply after choosing stores the loaded plan whole, with the name taken from its file.
    saved.name = "Wide";
    EXPECT_TRUE(SamePlan(plan_, saved));
}

TEST_F(EditTreeWindowTest, SaveWritesTheFormAsASizingFileAndListsIt)
{
    // A fresh working folder has no plans' folder yet: saving makes it.
    ASSERT_TRUE(QDir("BetSizings").removeRecursively());
    open();
    named<QLineEdit>("name")->setText("Wide");
    choose("bet", 0, "1/2 Pot");
    withText<QCheckBox>("Delete donk bet")->setChecked(true);
    // Queues the answer the scripted file dialog gives to the next request.
    ui_.fileAnswers.push_back("BetSizings/Wide.bin");
    const BetSizing before = plan_;
    click("Save");

    ASSERT_EQ(ui_.fileRequests.size(), 1u);
    EXPECT_EQ(ui_.fileRequests[0].caption, "Save Sizing");
    // The dialog starts in the plans' folder, with the form's name as the proposed file.
    EXPECT_EQ(ui_.fileRequests[0].dir, "./BetSizings/Wide");
    EXPECT_EQ(ui_.fileRequests[0].filter, "*.bin");
    // The written size pins the file layout to 211 bytes for this plan.
    EXPECT_EQ(QFileInfo("BetSizings/Wide.bin").size(), 211);

    const std::optional<BetSizing> written = ReadBetSizingFile("BetSizings/Wide.bin");
    ASSERT_TRUE(written);
    BetSizing expected = BetSizing::Default(1);
    expected.name = "Wide";
    expected.sizes[0][0][0] = 0.5f;
    expected.deleteDonkBet = true;
    EXPECT_TRUE(SamePlan(*written, expected));
    // The new file appears in the tree without reopening the window.
    EXPECT_NE(treeItem("Wide"), nullptr);
    EXPECT_TRUE(SamePlan(plan_, before));   // saving is not applying
}

TEST_F(EditTreeWindowTest, SaveWithoutAFileNameWritesNothing)
{
    open();
    // With no answer queued for the file request, nothing is written and the window stays open.
    click("Save");
    EXPECT_EQ(ui_.fileRequests.size(), 1u);
    EXPECT_TRUE(QDir("BetSizings").isEmpty());
    EXPECT_FALSE(window_.isNull());
}

} // namespace
