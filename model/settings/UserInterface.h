#pragma once

#include <QFlags>
#include <QString>

class QColor;
class QDialog;

// Everything that blocks on the user (message boxes, file, folder and colour dialogs, any
// other modal dialog) goes through this interface, so tests can answer it and check titles
// and texts exactly.
// The program installs the widget implementation at start; until then (and in code that
// runs without a window) the default only logs.
class UserInterface {
public:
    enum class Icon { Information, Warning, Critical };
    enum Button {
        NoButton = 0x00,   // the box was dismissed without a button
        Ok = 0x01,
        Cancel = 0x02,
        Yes = 0x04,
        No = 0x08,
        Retry = 0x10,
        Close = 0x20,
    };
    Q_DECLARE_FLAGS(Buttons, Button)

    virtual ~UserInterface() = default;

    virtual void showMessage(Icon icon, const QString& title, const QString& text) = 0;
    // True when the user answers Yes.
    virtual bool askYesNo(const QString& title, const QString& text) = 0;
    // Empty text when the user cancels.
    virtual QString getOpenFileName(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString getSaveFileName(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString getExistingDirectory(const QString& caption, const QString& dir) = 0;
    // A message box offering `buttons`; the one the user pressed.
    virtual Button askButtons(Icon icon, const QString& title, const QString& text, Buttons buttons) = 0;
    // The same box with an informative text below its text.
    virtual Button askButtonsInformed(Icon icon, const QString& title, const QString& text,
                                      const QString& informativeText, Buttons buttons) = 0;
    // Runs `dialog` modally; its result code (QDialog::Accepted or Rejected).
    virtual int execDialog(QDialog* dialog) = 0;
    // The colour dialog, opened on `*colour`; true, with `*colour` replaced, when the user
    // picked one.
    virtual bool getColor(QColor* colour, const QString& title) = 0;

    // The installed implementation; never null.
    static UserInterface& instance();
    // Installs `ui` (not owned) or, with nullptr, the logging default again.
    static void install(UserInterface* ui);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(UserInterface::Buttons)

// The file dialogs of situation files ("*.bin"), alike in every window that opens or saves
// them; both answer an empty path when the user cancels. A saved name without a suffix gets
// ".bin", since folder views and jobs list situation files by their suffix.
QString AskSituationToOpen(const QString& dir);
QString AskSituationToSave(const QString& dir);

// The folder of a chosen file, where the next file dialog starts.
QString FolderOf(const QString& path);
