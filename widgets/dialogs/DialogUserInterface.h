#pragma once

#include "model/settings/UserInterface.h"

// The program's user interface: modal message boxes and file dialogs over the active window.
class DialogUserInterface final : public UserInterface {
public:
    void showMessage(Icon icon, const QString& title, const QString& text) override;
    bool askYesNo(const QString& title, const QString& text) override;
    QString getOpenFileName(const QString& caption, const QString& dir,
                            const QString& filter) override;
    QString getSaveFileName(const QString& caption, const QString& dir,
                            const QString& filter) override;
    QString getExistingDirectory(const QString& caption, const QString& dir) override;
    Button askButtons(Icon icon, const QString& title, const QString& text, Buttons buttons) override;
    Button askButtonsInformed(Icon icon, const QString& title, const QString& text,
                              const QString& informativeText, Buttons buttons) override;
    int execDialog(QDialog* dialog) override;
    bool getColor(QColor* colour, const QString& title) override;
};

// Runs a dialog that deletes itself when closed (Qt::WA_DeleteOnClose) through the installed
// interface and returns how it ended. QDialog::exec deletes such a dialog before it returns,
// so the dialog must not be touched after; one that an interface answered without running
// it is deleted later.
int ExecClosingDialog(QDialog* dialog);
