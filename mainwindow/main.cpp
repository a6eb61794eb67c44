#include "mainwindow/MainWindow.h"
#include "mainwindow/ProgramFont.h"
#include "widgets/dialogs/DialogUserInterface.h"

#include <QApplication>

int main()
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication::setFont(ProgramFont());
    int argc = 0;   // the program takes no arguments
    QApplication app(argc, nullptr);
    RegisterDialogFontStandIn();
    // Libraries and plugins are looked for beside the program, never in the working folder.
    QCoreApplication::addLibraryPath(QCoreApplication::applicationDirPath());

    DialogUserInterface dialogs;
    UserInterface::install(&dialogs);
    // Owned by its scroll area, the top-level window; both live until the process ends.
    new TableWindow();
    const int result = app.exec();
    UserInterface::install(nullptr);
    return result;
}
