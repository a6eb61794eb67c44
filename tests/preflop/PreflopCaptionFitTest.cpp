#include "preflop/PreflopSettingsWindow.h"
#include "preflop/PreflopWindow.h"

#include "mainwindow/ProgramFontScope.h"
#include "preflop/PreflopWindowFixture.h"
#include "support/environment/CaptionFit.h"

#include <QApplication>
#include <QFontInfo>

// The window and its settings dialog in the program's font: no caption is cut.
TEST_F(PreflopWindowTest, CaptionsFitInTheProgramFont)
{
    ProgramFontScope font;
    ASSERT_EQ(QFontInfo(QApplication::font()).family(), "Tahoma") << "the Tahoma stand-in of fonts-wine is missing";
    PreflopWindow& w = start();
    new PreflopSettingsWindow(0, 0, 1, 1, "PreflopFlops/", &w);
    const QStringList clipped = CaptionFit::ClippedCaptions(w);
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join('\n').toStdString();
}
