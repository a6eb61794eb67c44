/*
 * Drives SettingsWindow through its child widgets, found by object name, and checks how a
 * CalculateSetting record maps onto the form and back. Each test builds a fresh window from a
 * record, reads or changes its combos, spin box and slider, then clicks OK or Cancel and inspects
 * the window's setting member. The tests pin down the street mode encoding, four times the
 * algorithm index plus the accuracy index (turn "Local A3" "Low" is 2*4+0 = 8). They also pin down
 * which flop modes enable compression or abstraction. A second form, built with showStreets false,
 * has no street rows and must leave every mode as it came.
 */
#include "jobs/SettingsWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Object name prefixes of the street rows, in the order of mode[0..2], so algorithm(1) is the
// turn's combo.
const char* const kStreets[] = {"flop", "turn", "river"};

// Collects every item text in order, so a whole combo list can be compared in one expectation.
QStringList Items(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Only the three street modes are set; every other field keeps the CalculateSetting default.
CalculateSetting WithModes(qint32 flop, qint32 turn, qint32 river)
{
    CalculateSetting setting;
    setting.mode[0] = flop;
    setting.mode[1] = turn;
    setting.mode[2] = river;
    return setting;
}

} // namespace

class SettingsWindowTest : public ::testing::Test {
protected:
    // Replaces any earlier window, so a loop can reopen the dialog from a new record on each pass;
    // the window has no parent and is owned by window_ alone.
    void open(const CalculateSetting& setting, bool showStreets = true)
    {
        window_ = std::make_unique<SettingsWindow>(setting, showStreets, nullptr);
    }

    // A missing widget is recorded as a non-fatal failure that carries its name, and null is still
    // handed back to the caller.
    template <typename T>
    T* named(const QString& name) const
    {
        T* widget = window_->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }

    QComboBox* combo(const QString& name) const { return named<QComboBox>(name); }
    QComboBox* algorithm(int street) const { return combo(QLatin1String(kStreets[street]) + "Algorithm"); }
    QComboBox* accuracy(int street) const { return combo(QLatin1String(kStreets[street]) + "Accuracy"); }

    // Checks that the caption label shares the combo's enabled state, so each call checks both
    // widgets together.
    bool compressionEnabled() const
    {
        const bool enabled = combo("compressionLevel")->isEnabled();
        EXPECT_EQ(named<QLabel>("compressionCaption")->isEnabled(), enabled);
        return enabled;
    }
    // Same pairing for the abstraction combo and its caption.
    bool abstractionEnabled() const
    {
        const bool enabled = combo("abstractionLevel")->isEnabled();
        EXPECT_EQ(named<QLabel>("abstractionCaption")->isEnabled(), enabled);
        return enabled;
    }

    // Clicking OK accepts the dialog and writes the form into window_->setting, which the tests
    // read afterwards.
    void pushOk() { named<QPushButton>("okButton")->click(); }

    std::unique_ptr<SettingsWindow> window_;
};

// Only the flop offers ESCFR and CSCFR and only the river offers Remote; the window has a fixed
// size, is modal and has no help button.
TEST_F(SettingsWindowTest, MainFormShowsEveryStreetWithItsOwnAlgorithms)
{
    open(CalculateSetting());

    EXPECT_EQ(window_->windowTitle(), "Settings of calculation");
    EXPECT_EQ(window_->size(), QSize(260, 370));
    EXPECT_EQ(window_->minimumSize(), window_->maximumSize());
    EXPECT_TRUE(window_->isModal());
    EXPECT_FALSE(window_->windowFlags() & Qt::WindowContextHelpButtonHint);

    const QStringList local{"Local A1", "Local A2", "Local A3"};
    EXPECT_EQ(Items(algorithm(0)), local + QStringList({"ESCFR", "CSCFR"}));
    EXPECT_EQ(Items(algorithm(1)), local);
    EXPECT_EQ(Items(algorithm(2)), local + QStringList({"Remote"}));
    for (int street = 0; street < 3; ++street)
        EXPECT_EQ(Items(accuracy(street)), QStringList({"Low", "Middle", "High", "Very High"})) << street;
    EXPECT_EQ(named<QLabel>("flopCaption")->text(), "Flop");
    EXPECT_EQ(named<QLabel>("turnCaption")->text(), "Turn");
    EXPECT_EQ(named<QLabel>("riverCaption")->text(), "River");
    EXPECT_EQ(Items(combo("loadNextStreet")), QStringList({"None", "Strategy"}));
    EXPECT_EQ(Items(combo("compressionLevel")), QStringList({"None", "x2", "x3", "x4"}));
    EXPECT_EQ(Items(combo("abstractionLevel")), QStringList({"Small", "Medium", "Large", "Perfect"}));

    // Defaults: flop "ESCFR" "High", turn "Local A3" "Low", river "Remote" with no accuracy to show.
    EXPECT_EQ(algorithm(0)->currentText(), "ESCFR");
    EXPECT_EQ(accuracy(0)->currentText(), "High");
    EXPECT_EQ(algorithm(1)->currentText(), "Local A3");
    EXPECT_EQ(accuracy(1)->currentText(), "Low");
    EXPECT_EQ(algorithm(2)->currentText(), "Remote");
    // A river on Remote keeps its accuracy combo hidden, while the flop's stays visible.
    EXPECT_TRUE(accuracy(2)->isHidden());
    EXPECT_FALSE(accuracy(0)->isHidden());
    // ESCFR High encodes as 3*4+2 = 14, inside the 12..19 band that enables abstraction and not
    // compression.
    EXPECT_FALSE(compressionEnabled());
    EXPECT_TRUE(abstractionEnabled());
}

TEST_F(SettingsWindowTest, ControlsShowTheRecordWithinTheirBounds)
{
    // The stored core count is clamped into 1..idealThreadCount, both on display and on OK: 0 and
    // -3 give 1, processors + 5 gives processors, and 1 and processors stay as they are.
    const int processors = QThread::idealThreadCount();
    const int storedCounts[] = {0, -3, 1, processors, processors + 5};
    for (const int stored : storedCounts) {
        CalculateSetting setting;
        setting.numCPU = stored;
        setting.loadNextStreet = 1;
        setting.abstractionLevel = 2;
        setting.linearModeDuring = 35;
        open(setting);

        const int expected = stored < 1 ? 1 : stored > processors ? processors : stored;
        auto* cores = named<QSpinBox>("numCPU");
        EXPECT_EQ(cores->minimum(), 1);
        EXPECT_EQ(cores->maximum(), processors);
        EXPECT_EQ(cores->value(), expected) << stored;
        // loadNextStreet and abstractionLevel map straight to combo indices.
        EXPECT_EQ(combo("loadNextStreet")->currentIndex(), 1);
        EXPECT_EQ(combo("abstractionLevel")->currentIndex(), 2);
        pushOk();
        EXPECT_EQ(window_->setting.numCPU, expected) << stored;
    }
}

TEST_F(SettingsWindowTest, SliderMovesInStepsOfFiveAndNamesItsShareBelow)
{
    open(CalculateSetting());
    auto* slider = named<QSlider>("linearModeDuring");
    auto* text = named<QLabel>("linearModeText");

    // The label under the slider repeats its value as a percentage and is rewritten at once when
    // the slider moves.
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 100);
    EXPECT_EQ(slider->singleStep(), 5);
    EXPECT_EQ(slider->tickInterval(), 5);
    EXPECT_EQ(slider->value(), 90);
    EXPECT_EQ(text->text(), "Approximate mode first 90% of calculation");

    slider->setValue(25);
    EXPECT_EQ(text->text(), "Approximate mode first 25% of calculation");
}

TEST_F(SettingsWindowTest, FlopModeDecidesWhichFlopOptionsAreOffered)
{
    struct Case {
        qint32 flopMode;
        bool compression;
        bool abstraction;
    };
    // Flop mode bands: -1 and 0..3 enable only compression, 12..19 (ESCFR and CSCFR at any
    // accuracy) enable only abstraction, and 4..11 and out-of-range values such as 20 and -5
    // enable neither, with or without street rows.
    const Case cases[] = {
        {0, true, false},  {3, true, false},  {-1, true, false}, {4, false, false}, {11, false, false},
        {12, false, true}, {14, false, true}, {19, false, true}, {20, false, false}, {-5, false, false},
    };
    for (const bool showStreets : {true, false}) {
        for (const Case& c : cases) {
            open(WithModes(c.flopMode, 8, 12), showStreets);
            EXPECT_EQ(compressionEnabled(), c.compression) << c.flopMode << " streets " << showStreets;
            EXPECT_EQ(abstractionEnabled(), c.abstraction) << c.flopMode << " streets " << showStreets;
        }
    }
}

TEST_F(SettingsWindowTest, SwitchingTheFlopAlgorithmResetsCompressionAndOffersAbstraction)
{
    // Flop mode 2 is Local A1 High, shown with the stored compression x4.
    CalculateSetting setting = WithModes(2, 8, 12);
    setting.compressionLevel = 3;
    open(setting);
    auto* compression = combo("compressionLevel");
    ASSERT_EQ(compression->currentText(), "x4");

    // Leaving Local A1 resets compression to None; the accuracy stays High throughout, so
    // returning to Local A1 and confirming writes mode 2 again.
    algorithm(0)->setCurrentIndex(1);   // "Local A2"
    EXPECT_EQ(compression->currentText(), "None");
    EXPECT_FALSE(compressionEnabled());
    EXPECT_FALSE(abstractionEnabled());

    algorithm(0)->setCurrentIndex(4);   // "CSCFR"
    EXPECT_TRUE(abstractionEnabled());
    algorithm(0)->setCurrentIndex(3);   // "ESCFR"
    EXPECT_TRUE(abstractionEnabled());

    algorithm(0)->setCurrentIndex(0);   // "Local A1"
    EXPECT_TRUE(compressionEnabled());
    EXPECT_FALSE(abstractionEnabled());
    // After compression is enabled again it shows None, so x2 has to be chosen to be saved.
    compression->setCurrentIndex(1);
    pushOk();
    EXPECT_EQ(window_->setting.mode[0], 2);
    EXPECT_EQ(window_->setting.compressionLevel, 1);
}

TEST_F(SettingsWindowTest, CfrmFlopKeepsTheStoredCompressionInADisabledCombo)
{
    // Mode 13 is ESCFR Middle: opening with it disables compression without resetting it, so the
    // stored x3 is shown and saved unchanged.
    CalculateSetting setting = WithModes(13, 8, 12);
    setting.compressionLevel = 2;
    open(setting);

    EXPECT_EQ(combo("compressionLevel")->currentText(), "x3");
    EXPECT_FALSE(compressionEnabled());
    pushOk();
    EXPECT_EQ(window_->setting.compressionLevel, 2);
}

TEST_F(SettingsWindowTest, OkWritesTheFormAndKeepsWhatItDoesNotShow)
{
    // thresholdEpsilon, calculateRounds and intermediateResult have no control on the form and
    // must come back untouched.
    CalculateSetting setting = WithModes(0, 8, 12);
    setting.thresholdEpsilon = 0.25f;
    setting.calculateRounds = true;
    setting.intermediateResult = true;
    open(setting);

    // Flop CSCFR Very High gives 4*4+3 = 19, turn Local A3 High gives 8+2 = 10 and river Local A2
    // Middle gives 4+1 = 5; leaving Local A1 on the flop resets compression, so 0 is saved.
    algorithm(0)->setCurrentIndex(4);
    accuracy(0)->setCurrentIndex(3);
    accuracy(1)->setCurrentIndex(2);
    algorithm(2)->setCurrentIndex(1);
    accuracy(2)->setCurrentIndex(1);
    combo("loadNextStreet")->setCurrentIndex(1);
    combo("abstractionLevel")->setCurrentIndex(3);
    named<QSpinBox>("numCPU")->setValue(1);
    named<QSlider>("linearModeDuring")->setValue(45);
    pushOk();

    EXPECT_EQ(window_->result(), QDialog::Accepted);
    const CalculateSetting& saved = window_->setting;
    EXPECT_EQ(saved.mode[0], 19);
    EXPECT_EQ(saved.mode[1], 10);
    EXPECT_EQ(saved.mode[2], 5);
    EXPECT_EQ(saved.loadNextStreet, 1);
    EXPECT_EQ(saved.compressionLevel, 0);
    EXPECT_EQ(saved.abstractionLevel, 3);
    EXPECT_EQ(saved.numCPU, 1);
    EXPECT_EQ(saved.linearModeDuring, 45);
    EXPECT_EQ(saved.thresholdEpsilon, 0.25f);
    EXPECT_TRUE(saved.calculateRounds);
    EXPECT_TRUE(saved.intermediateResult);
}

TEST_F(SettingsWindowTest, CancelLeavesTheRecordAsItCame)
{
    const CalculateSetting setting;
    open(setting);
    algorithm(1)->setCurrentIndex(0);
    named<QSpinBox>("numCPU")->setValue(1);
    named<QSlider>("linearModeDuring")->setValue(5);

    // Cancel rejects the dialog and leaves setting equal to the record it was opened with, despite
    // the edits above.
    named<QPushButton>("cancelButton")->click();

    EXPECT_EQ(window_->result(), QDialog::Rejected);
    EXPECT_EQ(window_->setting.mode[1], setting.mode[1]);
    EXPECT_EQ(window_->setting.numCPU, setting.numCPU);
    EXPECT_EQ(window_->setting.linearModeDuring, setting.linearModeDuring);
}

TEST_F(SettingsWindowTest, RemoteStreetOpensWithoutAccuracyAndSurvivesOk)
{
    open(CalculateSetting::JobsDefault());   // every street -1
    for (int street = 0; street < 3; ++street) {
        // Mode -1 shows the first algorithm with no accuracy selected; as a flop mode it counts
        // like Local A1 and enables compression.
        EXPECT_EQ(algorithm(street)->currentText(), "Local A1") << street;
        EXPECT_EQ(accuracy(street)->currentIndex(), -1) << street;
    }
    EXPECT_TRUE(compressionEnabled());
    EXPECT_FALSE(abstractionEnabled());

    pushOk();
    for (int street = 0; street < 3; ++street)
        EXPECT_EQ(window_->setting.mode[street], -1) << street;
}

TEST_F(SettingsWindowTest, ChoosingAnAlgorithmForARemoteStreetSelectsLowAccuracy)
{
    open(CalculateSetting::JobsDefault());

    // Choosing an algorithm on a street with no accuracy selects Low: flop Local A2 Low is 4+0 =
    // 4, river Remote Low is 3*4+0 = 12, and the untouched turn stays -1.
    algorithm(0)->setCurrentIndex(1);   // "Local A2"
    algorithm(2)->setCurrentIndex(3);   // "Remote"

    EXPECT_EQ(accuracy(0)->currentText(), "Low");
    EXPECT_FALSE(accuracy(0)->isHidden());
    EXPECT_EQ(accuracy(2)->currentText(), "Low");
    EXPECT_TRUE(accuracy(2)->isHidden());
    pushOk();
    EXPECT_EQ(window_->setting.mode[0], 4);
    EXPECT_EQ(window_->setting.mode[1], -1);
    EXPECT_EQ(window_->setting.mode[2], 12);
}

TEST_F(SettingsWindowTest, ModesTheCombosCannotShowSurviveUnlessTheirRowIsEdited)
{
    // Turn 12 and 19 run the CFRM engine, river 16 and flop 20 have no caption, -2 no accuracy.
    const CalculateSetting cases[] = {WithModes(20, 12, 16), WithModes(-2, 19, -3), WithModes(14, 12, 13)};
    // Opening and confirming at once writes each mode back unchanged, even where a combo shows no
    // item.
    for (const CalculateSetting& setting : cases) {
        open(setting);
        pushOk();
        for (int street = 0; street < 3; ++street)
            EXPECT_EQ(window_->setting.mode[street], setting.mode[street]) << street;
    }

    // Turn 12 has no matching item, so the turn combo shows nothing and hides its accuracy;
    // editing that row alone replaces its mode with Local A2 Low = 4, while flop 14 and river 16
    // stay.
    open(WithModes(14, 12, 16));
    EXPECT_EQ(algorithm(1)->currentIndex(), -1);
    EXPECT_TRUE(accuracy(1)->isHidden());
    algorithm(1)->setCurrentIndex(1);   // "Local A2"
    EXPECT_FALSE(accuracy(1)->isHidden());
    pushOk();
    EXPECT_EQ(window_->setting.mode[0], 14);
    EXPECT_EQ(window_->setting.mode[1], 4);
    EXPECT_EQ(window_->setting.mode[2], 16);
}

TEST_F(SettingsWindowTest, ChoosingRemoteHidesTheRiverAccuracyWhichStillCounts)
{
    // River 2 is Local A1 High; switching to Remote keeps the hidden accuracy High, so 3*4+2 = 14
    // is saved.
    open(WithModes(14, 8, 2));   // river "Local A1", "High"

    algorithm(2)->setCurrentIndex(3);
    EXPECT_TRUE(accuracy(2)->isHidden());
    pushOk();
    EXPECT_EQ(window_->setting.mode[2], 14);

    // River 13 is Remote Middle, and switching to Local A1 reveals the kept Middle.
    open(WithModes(14, 8, 13));
    algorithm(2)->setCurrentIndex(0);
    EXPECT_FALSE(accuracy(2)->isHidden());
    EXPECT_EQ(accuracy(2)->currentText(), "Middle");
}

TEST_F(SettingsWindowTest, JobsFormHasNoStreetRowsAndNeverChangesTheModes)
{
    CalculateSetting setting = CalculateSetting::JobsDefault();
    setting.mode[2] = 6;
    open(setting, false);

    // Without street rows the form is 50 pixels shorter and has no algorithm or accuracy combos or
    // street captions.
    EXPECT_EQ(window_->size(), QSize(260, 320));
    EXPECT_TRUE(window_->findChildren<QComboBox*>(QRegularExpression("Algorithm|Accuracy")).isEmpty());
    for (const QLabel* label : window_->findChildren<QLabel*>())
        EXPECT_FALSE(QStringList({"Street", "Calculate", "Accuracy", "Flop"}).contains(label->text()));
    // The JobsDefault flop mode -1 counts like Local A1, so compression starts enabled.
    EXPECT_TRUE(compressionEnabled());
    EXPECT_FALSE(abstractionEnabled());

    combo("compressionLevel")->setCurrentIndex(1);
    window_->ChangeType(3);   // no street sends it here: taken as the flop
    EXPECT_EQ(combo("compressionLevel")->currentIndex(), 0);
    EXPECT_TRUE(abstractionEnabled());
    // ChangeType(3) acts like choosing ESCFR on the flop, resetting compression and enabling
    // abstraction, yet OK still writes every mode as it came, including river 6.
    pushOk();
    EXPECT_EQ(window_->setting.mode[0], -1);
    EXPECT_EQ(window_->setting.mode[1], -1);
    EXPECT_EQ(window_->setting.mode[2], 6);
}
