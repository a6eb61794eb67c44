/*
 * Implements the user interface with Qt's modal dialogs, each opened over the application's active
 * window. The interface's icons and buttons are mapped onto QMessageBox's through a switch and a
 * two-way table, so a box's result comes back as the interface's own button. File dialogs use Qt's
 * own dialog rather than the desktop's. ExecClosingDialog runs a dialog through the installed
 * interface and deletes it afterwards only if it still exists.
 */
#include "widgets/dialogs/DialogUserInterface.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

#include <utility>

namespace {

QMessageBox::Icon BoxIcon(UserInterface::Icon icon)
{
    switch (icon) {
    case UserInterface::Icon::Information:
        return QMessageBox::Information;
    case UserInterface::Icon::Warning:
        return QMessageBox::Warning;
    case UserInterface::Icon::Critical:
        return QMessageBox::Critical;
    }
    // Any value the switch does not name gets a box without an icon.
    return QMessageBox::NoIcon;
}

// Each interface button paired with its message box button; used both to build a box's buttons and
// to read back which one ended it.
const std::pair<UserInterface::Button, QMessageBox::StandardButton> kBoxButtons[] = {
    {UserInterface::Ok, QMessageBox::Ok},       {UserInterface::Cancel, QMessageBox::Cancel},
    {UserInterface::Yes, QMessageBox::Yes},     {UserInterface::No, QMessageBox::No},
    {UserInterface::Retry, QMessageBox::Retry}, {UserInterface::Close, QMessageBox::Close},
};

QMessageBox::StandardButtons BoxButtons(UserInterface::Buttons buttons)
{
    // An empty set of buttons stays NoButton.
    QMessageBox::StandardButtons boxButtons = QMessageBox::NoButton;
    for (const auto& [button, boxButton] : kBoxButtons)
        if (buttons.testFlag(button))
            boxButtons |= boxButton;
    return boxButtons;
}

// Any result that is not in the table gives NoButton.
UserInterface::Button ButtonOfBox(int boxButton)
{
    for (const auto& [button, standardButton] : kBoxButtons)
        if (boxButton == standardButton)
            return button;
    return UserInterface::NoButton;
}

// The desktop's native file dialog goes through its platform theme and session bus, which
// can hold the first dialog of a run back for many seconds; Qt's own comes up at once.
constexpr QFileDialog::Options kFileDialogOptions = QFileDialog::DontUseNativeDialog;

} // namespace

void DialogUserInterface::showMessage(Icon icon, const QString& title, const QString& text)
{
    // Only an Ok button; the call blocks until the box is closed.
    QMessageBox box(BoxIcon(icon), title, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

bool DialogUserInterface::askYesNo(const QString& title, const QString& text)
{
    // Any answer but Yes, including closing the box, reads as false.
    return QMessageBox::question(QApplication::activeWindow(), title, text,
                                 QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

QString DialogUserInterface::getOpenFileName(const QString& caption, const QString& dir,
                                             const QString& filter)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, dir, filter, nullptr,
                                        kFileDialogOptions);
}

QString DialogUserInterface::getSaveFileName(const QString& caption, const QString& dir,
                                             const QString& filter)
{
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, dir, filter, nullptr,
                                        kFileDialogOptions);
}

QString DialogUserInterface::getExistingDirectory(const QString& caption, const QString& dir)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, dir,
                                             QFileDialog::ShowDirsOnly | kFileDialogOptions);
}

UserInterface::Button DialogUserInterface::askButtons(Icon icon, const QString& title,
                                                      const QString& text, Buttons buttons)
{
    // The same box with no informative text.
    return askButtonsInformed(icon, title, text, QString(), buttons);
}

UserInterface::Button DialogUserInterface::askButtonsInformed(Icon icon, const QString& title,
                                                              const QString& text,
                                                              const QString& informativeText,
                                                              Buttons buttons)
{
    QMessageBox box(BoxIcon(icon), title, text, BoxButtons(buttons), QApplication::activeWindow());
    box.setInformativeText(informativeText);
    return ButtonOfBox(box.exec());
}

int DialogUserInterface::execDialog(QDialog* dialog) { return dialog->exec(); }

bool DialogUserInterface::getColor(QColor* colour, const QString& title)
{
    // QColorDialog returns an invalid colour when cancelled; *colour then stays as it was and the
    // call answers false.
    const QColor chosen = QColorDialog::getColor(*colour, QApplication::activeWindow(), title);
    if (!chosen.isValid())
        return false;
    *colour = chosen;
    return true;
}

int ExecClosingDialog(QDialog* dialog)
{
    // The QPointer turns null if the dialog deleted itself on close during exec, so it is not
    // deleted twice; an interface that never ran it leaves it alive, and it is then deleted later.
    const QPointer<QDialog> open(dialog);
    const int result = UserInterface::instance().execDialog(dialog);
    if (open)
        open->deleteLater();
    return result;
}
