#pragma once

#include "model/UserInterface.h"

#include <QString>

// The main window's message boxes: refusals and failures are titled "Error", good news
// "Success".
inline void ShowError(const QString& text)
{
    UserInterface::instance().showMessage(UserInterface::Icon::Warning, QStringLiteral("Error"), text);
}

inline void ShowSuccess(const QString& text)
{
    UserInterface::instance().showMessage(UserInterface::Icon::Information, QStringLiteral("Success"), text);
}
