/*
 * Implements the UserInterface calls with modal Qt dialogs. Each dialog is parented to the
 * currently active window so it appears over it; when no window is active, the dialog has no
 * parent.
 */
#include "model/widgets/DialogUserInterface.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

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
    // Reached only for a value outside the listed icons, such as one cast from an integer; that
    // box shows no icon.
    return QMessageBox::NoIcon;
}

} // namespace

void DialogUserInterface::showMessage(Icon icon, const QString& title, const QString& text)
{
    QMessageBox box(BoxIcon(icon), title, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

bool DialogUserInterface::askYesNo(const QString& title, const QString& text)
{
    // Any answer other than Yes, including closing the box, counts as No.
    return QMessageBox::question(QApplication::activeWindow(), title, text,
                                 QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

QString DialogUserInterface::getOpenFileName(const QString& caption, const QString& dir,
                                             const QString& filter)
{
    // The file dialogs return an empty string when cancelled.
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, dir, filter);
}

QString DialogUserInterface::getSaveFileName(const QString& caption, const QString& dir,
                                             const QString& filter)
{
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, dir, filter);
}

QString DialogUserInterface::getExistingDirectory(const QString& caption, const QString& dir)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, dir);
}
