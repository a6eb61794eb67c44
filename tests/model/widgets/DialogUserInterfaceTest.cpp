/*
 * Tests DialogUserInterface, which opens real Qt modal dialogs and blocks until they close. Each
 * test first queues an answer through AnswerNextDialog and then makes the blocking call. The
 * answer runs inside that call's own event loop: it reads what the dialog shows, records it, and
 * closes the dialog with a chosen button or result, so the call returns with the value under test.
 */
#include "model/widgets/DialogUserInterface.h"

#include "support/TemporaryWorkingFolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs `answer` on the modal dialog that the next blocking call opens, from inside its loop.
void AnswerNextDialog(std::function<void(QWidget*)> answer)
{
    // A zero-delay single shot fires on the next event-loop pass, which by then is inside the
    // dialog's exec. If no modal widget exists yet, the answer is scheduled again.
    QTimer::singleShot(0, [answer]() {
        if (QWidget* dialog = QApplication::activeModalWidget())
            answer(dialog);
        else
            AnswerNextDialog(answer);
    });
}

TEST(DialogUserInterfaceTest, MessageBoxShowsTheIconTitleAndText)
{
    // Each interface icon paired with the QMessageBox icon it must show.
    const std::pair<UserInterface::Icon, QMessageBox::Icon> icons[] = {
        {UserInterface::Icon::Information, QMessageBox::Information},
        {UserInterface::Icon::Warning, QMessageBox::Warning},
        {UserInterface::Icon::Critical, QMessageBox::Critical},
    };
    DialogUserInterface ui;
    for (const auto& [icon, boxIcon] : icons) {
        // This starts at NoIcon, so a box that never got answered fails the comparison.
        QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
        QString shownTitle;
        QString shownText;
        AnswerNextDialog([&](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            ASSERT_NE(box, nullptr);
            shownIcon = box->icon();
            shownTitle = box->windowTitle();
            shownText = box->text();
            // Clicking Ok closes the box, and showMessage returns.
            box->button(QMessageBox::Ok)->click();
        });
        ui.showMessage(icon, "Database error", "unable to open database file");
        EXPECT_EQ(shownIcon, boxIcon);
        EXPECT_EQ(shownTitle, "Database error");
        EXPECT_EQ(shownText, "unable to open database file");
    }
}

TEST(DialogUserInterfaceTest, QuestionIsTrueOnlyForYes)
{
    DialogUserInterface ui;
    const std::pair<QMessageBox::StandardButton, bool> answers[] = {
        {QMessageBox::Yes, true}, {QMessageBox::No, false}};
    for (const auto& [button, expected] : answers) {
        // Structured bindings cannot be captured by name before C++20, so the button is copied
        // into an init-capture.
        AnswerNextDialog([button = button](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), "Delete");
            box->button(button)->click();
        });
        EXPECT_EQ(ui.askYesNo("Delete", "Delete the plan?"), expected);
    }
}

TEST(DialogUserInterfaceTest, SaveDialogOffersTheCaptionFolderAndFilter)
{
    // Relative paths below, such as "BetSizings", resolve against the temporary working folder.
    TemporaryWorkingFolder folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir().mkpath("BetSizings"));
    const QString chosen = QDir("BetSizings").absoluteFilePath("Wide.bin");

    QString caption;
    QString directory;
    QStringList filters;
    AnswerNextDialog([&](QWidget* dialog) {
        auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(fileDialog, nullptr);
        caption = fileDialog->windowTitle();
        directory = fileDialog->directory().absolutePath();
        filters = fileDialog->nameFilters();
        fileDialog->selectFile(chosen);
        static_cast<QDialog*>(fileDialog)->accept();   // checks the name like the OK button
    });
    DialogUserInterface ui;
    EXPECT_EQ(ui.getSaveFileName("Save Sizing", "./BetSizings/Wide", "*.bin"), chosen);
    EXPECT_EQ(caption, "Save Sizing");
    // The dialog opens in the folder part of the default name "./BetSizings/Wide".
    EXPECT_EQ(directory, QDir("BetSizings").absolutePath());
    EXPECT_EQ(filters, QStringList{"*.bin"});
}

TEST(DialogUserInterfaceTest, CancelledFileDialogGivesTheEmptyText)
{
    DialogUserInterface ui;
    // Each blocking call needs its own queued answer, because each answer runs once.
    AnswerNextDialog([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
    EXPECT_TRUE(ui.getOpenFileName("Open", ".", "*.bin").isEmpty());
    AnswerNextDialog([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
    EXPECT_TRUE(ui.getExistingDirectory("Folder", ".").isEmpty());
}

} // namespace
