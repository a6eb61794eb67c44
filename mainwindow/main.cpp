#include "model/HandTables.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    InitHandTables();
    QMainWindow window;
    window.setWindowTitle("Trelvik v1.01");
    window.resize(1024, 768);
    window.show();
    return app.exec();
}
