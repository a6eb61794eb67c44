#include "mainwindow/MainWindow.h"

void TableWindow::RunEngineProcess() { engineStatus = 0; }
