/*
 * Checks that each blocking call of the dialog-based user interface shows a Qt dialog with the
 * requested title, text, buttons, folder or colour, and returns what was chosen. Every test queues
 * an answer with AnswerNextDialog before making the call, because the call doesn't return until
 * its dialog closes. The answer then runs inside the dialog's own event loop, records what the
 * dialog shows and closes it the way a user would.
 */
#include "widgets/dialogs/DialogUserInterface.h"

#include "support/environment/ScriptedUserInterface.h"
#include "support/environment/TemporaryWorkingFolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs `answer` on the modal dialog that the next blocking call opens, from inside its loop.
void AnswerNextDialog(std::function<void(QWidget*)> answer)
{
    // A zero timeout fires on the next pass of whichever event loop is running. If no modal dialog
    // is up yet, the function queues itself again for the following pass. The answer is copied
    // into the lambda because the caller returns long before the lambda runs.
    QTimer::singleShot(0, [answer]() {
        if (QWidget* dialog = QApplication::activeModalWidget())
            answer(dialog);
        else
            AnswerNextDialog(answer);
    });
}

TEST(DialogUserInterfaceTest, MessageBoxShowsTheIconTitleAndText)
{
    const std::pair<UserInterface::Icon, QMessageBox::Icon> icons[] = {
        {UserInterface::Icon::Information, QMessageBox::Information},
        {UserInterface::Icon::Warning, QMessageBox::Warning},
        {UserInterface::Icon::Critical, QMessageBox::Critical},
    };
    DialogUserInterface ui;
    for (const auto& [icon, boxIcon] : icons) {
        QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
        QString shownTitle;
        QString shownText;
        // Capturing by reference works here because showMessage returns only after this answer has
        // run.
        AnswerNextDialog([&](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            ASSERT_NE(box, nullptr);
            shownIcon = box->icon();
            shownTitle = box->windowTitle();
            shownText = box->text();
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
        // The binding is copied into an init-capture, so the lambda holds its own copy of the
        // button to press.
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
    // The folder part of "./BetSizings/Wide" is where the dialog opens, "*.bin" becomes its only
    // name filter, and the selected full path is returned unchanged.
    EXPECT_EQ(ui.getSaveFileName("Save Sizing", "./BetSizings/Wide", "*.bin"), chosen);
    EXPECT_EQ(caption, "Save Sizing");
    EXPECT_EQ(directory, QDir("BetSizings").absolutePath());
    EXPECT_EQ(filters, QStringList{"*.bin"});
}

TEST(DialogUserInterfaceTest, CancelledFileDialogGivesTheEmptyText)
{
    DialogUserInterface ui;
    AnswerNextDialog([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
    // A rejected dialog gives an empty string, for a file choice and for a folder choice alike.
    EXPECT_TRUE(ui.getOpenFileName("Open", ".", "*.bin").isEmpty());
    AnswerNextDialog([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
    EXPECT_TRUE(ui.getExistingDirectory("Folder", ".").isEmpty());
}

// A native dialog goes through the desktop's platform theme and session bus, which can hold
// the first dialog back for many seconds; every file and folder dialog is Qt's own.
TEST(DialogUserInterfaceTest, FileAndFolderDialogsAreQtsOwn)
{
    DialogUserInterface ui;
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"open", [&ui] { ui.getOpenFileName("Open Situation", ".", "*.bin"); }},
        {"save", [&ui] { ui.getSaveFileName("Save Tree", ".", "*.bin"); }},
        {"folder", [&ui] { ui.getExistingDirectory("Directory Dialog", "."); }},
    };
    for (const auto& [kind, call] : calls) {
        QFileDialog::Options options;
        AnswerNextDialog([&options](QWidget* dialog) {
            auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
            ASSERT_NE(fileDialog, nullptr);
            options = fileDialog->options();
            fileDialog->reject();
        });
        call();
        // Checked for each of the three calls; the answer rejects every dialog, so the calls
        // themselves return nothing of use.
        EXPECT_TRUE(options.testFlag(QFileDialog::DontUseNativeDialog)) << kind;
    }
}

TEST(DialogUserInterfaceTest, ChosenButtonsAreOfferedAndTheOnePressedIsAnswered)
{
    DialogUserInterface ui;
    const std::pair<QMessageBox::StandardButton, UserInterface::Button> answers[] = {
        {QMessageBox::Retry, UserInterface::Retry}, {QMessageBox::Close, UserInterface::Close}};
    for (const auto& [pressed, expected] : answers) {
        QMessageBox::StandardButtons offered;
        QString title;
        QString text;
        AnswerNextDialog([&, pressed = pressed](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            offered = box->standardButtons();
            box->button(pressed)->click();
        });
        EXPECT_EQ(ui.askButtons(UserInterface::Icon::Warning, "Poker clients error", "PokerStars is running",
                                UserInterface::Retry | UserInterface::Close),
                  expected);
        EXPECT_EQ(title, "Poker clients error");
        EXPECT_EQ(text, "PokerStars is running");
        // UserInterface::Retry | Close maps onto the matching QMessageBox standard buttons, and
        // the button pressed maps back to the UserInterface value that is returned.
        EXPECT_EQ(offered, QMessageBox::Retry | QMessageBox::Close);
    }
}

TEST(DialogUserInterfaceTest, ModalDialogGivesItsResult)
{
    DialogUserInterface ui;
    // Both results are converted to int so they share one type; execDialog must return exactly the
    // code passed to done().
    for (const int result : {int(QDialog::Accepted), int(QDialog::Rejected)}) {
        QDialog dialog;
        AnswerNextDialog([result](QWidget* shown) { qobject_cast<QDialog*>(shown)->done(result); });
        EXPECT_EQ(ui.execDialog(&dialog), result);
    }
}

TEST(DialogUserInterfaceTest, ColourIsReplacedOnlyWhenOneIsPicked)
{
    DialogUserInterface ui;
    QColor colour(10, 20, 30);
    AnswerNextDialog([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
    // Rejecting returns false and leaves the colour as it was. Accepting, below, returns true and
    // writes the picked colour back, after the dialog has opened on the old one.
    EXPECT_FALSE(ui.getColor(&colour, "Colour"));
    EXPECT_EQ(colour, QColor(10, 20, 30));

    QString title;
    AnswerNextDialog([&](QWidget* dialog) {
        auto* colourDialog = qobject_cast<QColorDialog*>(dialog);
        ASSERT_NE(colourDialog, nullptr);
        title = colourDialog->windowTitle();
        EXPECT_EQ(colourDialog->currentColor(), QColor(10, 20, 30));
        colourDialog->setCurrentColor(QColor(200, 100, 50));
        colourDialog->accept();
    });
    EXPECT_TRUE(ui.getColor(&colour, "Colour"));
    EXPECT_EQ(colour, QColor(200, 100, 50));
    EXPECT_EQ(title, "Colour");
}

// A dialog that deletes itself when closed is gone once it has run, and its result is the
// one it ended with: run for real, QDialog::exec deletes it before returning (touching it then
// crashed the sizing editors); answered without running, as scripted tests do, it goes with
// the next deferred deletions.
TEST(DialogUserInterfaceTest, AClosingDialogIsGoneOnceItHasRun)
{
    const auto closingDialog = [] {
        auto* dialog = new QDialog;
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        return dialog;
    };
    {
        DialogUserInterface ui;
        // Installed so that ExecClosingDialog goes through this interface. It is removed again
        // before ui leaves scope, so no pointer to it stays installed.
        UserInterface::install(&ui);
        QPointer<QDialog> dialog = closingDialog();
        AnswerNextDialog([](QWidget* shown) { static_cast<QDialog*>(shown)->accept(); });
        EXPECT_EQ(ExecClosingDialog(dialog), QDialog::Accepted);
        EXPECT_TRUE(dialog.isNull());
        UserInterface::install(nullptr);
    }
    ScriptedUserInterface scripted;
    scripted.dialogAnswers.push_back([](QDialog*) { return int(QDialog::Rejected); });
    QPointer<QDialog> dialog = closingDialog();
    EXPECT_EQ(ExecClosingDialog(dialog), QDialog::Rejected);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

} // namespace
