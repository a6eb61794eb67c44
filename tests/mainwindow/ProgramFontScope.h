#pragma once

#include "mainwindow/ProgramFont.h"

#include <QApplication>
#include <QFont>

// The application's font for one test, restored when the test ends.
//
// The program's font is set up as at start-up: the Tahoma stand-in is registered before that
// font is first resolved, and it stays registered for the rest of the test program. Qt keeps
// what a font request resolved to, so a stand-in registered after the program's font was once
// resolved without it (or removed and registered again) would not be seen, and the result of a
// test would depend on the tests before it.
class ProgramFontScope {
public:
    enum Font { Program, PlainFallback };

    explicit ProgramFontScope(Font font = Program) : previous_(QApplication::font())
    {
        if (font == Program) {
            static const QList<int> registered = RegisterDialogFontStandIn();
            Q_UNUSED(registered);
            QApplication::setFont(ProgramFont());
        } else {
            // A family no system has: the platform's plain fallback serves, at the program's size.
            QFont fallback(QStringLiteral("Trelvik No Such Family"));
            fallback.setPointSizeF(ProgramFont().pointSizeF());
            QApplication::setFont(fallback);
        }
    }
    ~ProgramFontScope() { QApplication::setFont(previous_); }

    ProgramFontScope(const ProgramFontScope&) = delete;
    ProgramFontScope& operator=(const ProgramFontScope&) = delete;

private:
    QFont previous_;
};
