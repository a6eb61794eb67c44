/*
 * Keeps the program from going on while a poker client reported by clientGuard_ is running. The
 * user is asked again and again until none is left, and any answer but Retry closes the scroll
 * area and ends the process with code 0.
 */
#include "mainwindow/MainWindow.h"

#include "model/settings/UserInterface.h"
#include "widgets/controls/TableScrool.h"

void TableWindow::CheckClients()
{
    // The first client still running, in the platform's probe order, until none is left.
    for (QStringList running = clientGuard_.runningClients(); !running.isEmpty();
         running = clientGuard_.runningClients()) {
        const UserInterface::Button answer = UserInterface::instance().askButtons(
            UserInterface::Icon::Warning, QStringLiteral("Poker clients error"),
            running.first() + QStringLiteral(" is running. Turn it off and try again"),
            UserInterface::Retry | UserInterface::Close);
        if (answer != UserInterface::Retry) {
            scrollArea->close();
            clientGuard_.exitProcess(0);
            return;
        }
    }
}
