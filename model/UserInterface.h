#pragma once

#include <QString>

// Everything that blocks on the user (message boxes, file and folder dialogs, questions)
// goes through this interface, so tests can answer it and check titles and texts exactly.
// The program installs the widget implementation at start; until then (and in code that
// runs without a window) the default only logs.
class UserInterface {
public:
    enum class Icon { Information, Warning, Critical };

    virtual ~UserInterface() = default;

    virtual void showMessage(Icon icon, const QString& title, const QString& text) = 0;
    // True when the user answers Yes.
    virtual bool askYesNo(const QString& title, const QString& text) = 0;
    // Empty text when the user cancels.
    virtual QString getOpenFileName(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString getSaveFileName(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString getExistingDirectory(const QString& caption, const QString& dir) = 0;

    // The installed implementation; never null.
    static UserInterface& instance();
    // Installs `ui` (not owned) or, with nullptr, the logging default again.
    static void install(UserInterface* ui);
};
