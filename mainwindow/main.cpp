#include "model/HandTables.h"
#include "model/widgets/DialogUserInterface.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    DialogUserInterface dialogs;
    UserInterface::install(&dialogs);
    InitHandTables();
    QMainWindow window;
    window.setWindowTitle("Trelvik v1.01");
    window.resize(1024, 768);
    window.show();
    const int result = app.exec();
    UserInterface::install(nullptr);
    return result;
}
