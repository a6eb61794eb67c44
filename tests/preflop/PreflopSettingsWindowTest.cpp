/*
 * Tests PreflopSettingsWindow on its own, showing given values within its boxes and returning the
 * form on Ok, and through PreflopWindow::PushSettings, which stores settings only when the dialog
 * is accepted.
 */
#include "preflop/PreflopSettingsWindow.h"

#include "preflop/PreflopWindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>

// The dialog shows the values it was given, within its boxes, and Ok gives back the form.
TEST(PreflopSettingsWindowTest, OkGivesBackTheFormWithinItsBoxes)
{
    const int threads = QThread::idealThreadCount();
    // The accuracy of 7 is not in the box, so index 0 shows. The type of 2 shows as "x3", the CPU
    // count of threads + 4 is cut to idealThreadCount, and a save flag of 0 leaves the box
    // unchecked.
    PreflopSettingsWindow dialog(7, 2, threads + 4, 0, "PreflopFlops/", nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Settings of preflop calculation");
    EXPECT_EQ(dialog.accuracyCombo->currentIndex(), 0) << "an accuracy the box does not list";
    EXPECT_EQ(dialog.compressionCombo->currentText(), "x3");
    EXPECT_EQ(dialog.cpuSpin->value(), threads);
    EXPECT_FALSE(dialog.saveFlopsCheck->isChecked());
    EXPECT_TRUE(dialog.folderButton->isEnabled()) << "nothing disables the folder at the start";
    EXPECT_TRUE(dialog.folderEdit->isReadOnly());

    dialog.saveFlopsCheck->setChecked(true);
    dialog.accuracyCombo->setCurrentIndex(1);
    dialog.okButton->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.accuracy, 1);
    EXPECT_EQ(dialog.mtype, 2);
    EXPECT_EQ(dialog.numCPU, threads);
    EXPECT_EQ(dialog.saveFlops, 1);
    EXPECT_EQ(dialog.flopFolder, "PreflopFlops/");

    // A save flag of 1 checks the box; unchecking it disables both the folder button and the
    // folder edit.
    PreflopSettingsWindow saving(0, 0, 1, 1, "Flops/", nullptr);
    EXPECT_TRUE(saving.saveFlopsCheck->isChecked());
    saving.saveFlopsCheck->setChecked(false);
    EXPECT_FALSE(saving.folderButton->isEnabled());
    EXPECT_FALSE(saving.folderEdit->isEnabled());
}

TEST_F(PreflopWindowTest, SettingsAreStoredOnOkOnly)
{
    PreflopWindow& w = start();
    // No dialog answer is queued, so the dialog is not accepted: the stored 1 stays, and the
    // window keeps its accuracy of 0.
    SetSettingInt("Preflop->Settings->accuracy", 1);
    w.PushSettings();   // not accepted
    EXPECT_EQ(GetSettingInt("Preflop->Settings->accuracy"), 1);
    EXPECT_EQ(w.accuracy, 0);

    // The folder button's chooser takes this queued answer.
    ui.fileAnswers.push_back("Solved/Flops");
    ui.dialogAnswers.push_back([](QDialog* dialog) {
        auto* settings = qobject_cast<PreflopSettingsWindow*>(dialog);
        settings->compressionCombo->setCurrentIndex(3);
        settings->cpuSpin->setValue(1);
        settings->saveFlopsCheck->setChecked(true);
        settings->folderButton->click();
        settings->okButton->click();
        return settings->result();
    });
    w.PushSettings();
    EXPECT_EQ(w.mtype, 3);
    EXPECT_EQ(w.flopFolder, "Solved/Flops");
    // On Ok every key is written again, so accuracy returns to the window's 0.
    EXPECT_EQ(GetSettingInt("Preflop->Settings->accuracy"), 0) << "every key is written again";
    EXPECT_EQ(GetSettingInt("Preflop->Settings->mtype"), 3);
    EXPECT_EQ(GetSettingInt("Preflop->Settings->numCPU"), 1);
    EXPECT_EQ(GetSettingInt("Preflop->Settings->SaveFlops"), 1);
    EXPECT_EQ(GetSettingString("Preflop->Settings->FlopFolder"), "Solved/Flops");
    EXPECT_EQ(w.settingsWindow, nullptr);
}
