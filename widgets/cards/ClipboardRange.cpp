/*
 * Parses the clipboard's text as a range into the weights array; when parsing fails it shows a
 * warning box and returns false.
 */
#include "widgets/cards/ClipboardRange.h"

#include "model/ranges/RangeText.h"
#include "model/settings/UserInterface.h"

#include <QClipboard>
#include <QGuiApplication>

bool ReadClipboardRange(float (&weights)[kComboCount])
{
    if (ParseRangeText(QGuiApplication::clipboard()->text(), weights))
        return true;
    UserInterface::instance().showMessage(UserInterface::Icon::Warning, QStringLiteral("Clipboard error"),
                                          QStringLiteral("The clipboard unknown format"));
    return false;
}
