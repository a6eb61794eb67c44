#pragma once

#include "model/settings/UserInterface.h"

#include <QString>

// The main window's message boxes: refusals and failures are titled "Error", good news
// "Success".
// What opening a file that holds no situation answers.
inline const QString kNotASituationText = QStringLiteral("This file is not situation");

inline void ShowError(const QString& text)
{
    UserInterface::instance().showMessage(UserInterface::Icon::Warning, QStringLiteral("Error"), text);
}

inline void ShowSuccess(const QString& text)
{
    UserInterface::instance().showMessage(UserInterface::Icon::Information, QStringLiteral("Success"), text);
}

// A worker's outcome: notices about the situation are good news, anything else a failure.
inline void ShowOutcome(const QString& text)
{
    if (text.startsWith(QStringLiteral("The situation")))
        ShowSuccess(text);
    else
        ShowError(text);
}
