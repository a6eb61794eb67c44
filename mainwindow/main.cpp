#include "mainwindow/MainWindow.h"
#include "model/widgets/DialogUserInterface.h"

#include <QApplication>
#include <QFont>

namespace {

QFont ApplicationFont()
{
#ifndef Q_OS_WIN
    // "MS Shell Dlg 2" names the Windows dialog font (Tahoma). Elsewhere a font of about its
    // width stands in, so that the texts fit the window's fixed places.
    QFont::insertSubstitutions(QStringLiteral("MS Shell Dlg 2"),
                               {QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"),
                                QStringLiteral("Arimo"), QStringLiteral("Arial"),
                                QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica")});
#endif
    QFont font;
    font.fromString(QStringLiteral("MS Shell Dlg 2,8.25,-1,5,50,0,0,0,0,0"));
    return font;
}

} // namespace

int main()
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication::setFont(ApplicationFont());
    int argc = 0;   // the program takes no arguments
    QApplication app(argc, nullptr);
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
