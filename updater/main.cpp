#include "model/settings/SettingsStore.h"
#include "updater/CommandLine.h"
#include "updater/MainWindow.h"
#include "updater/UpdateSignature.h"
#include "widgets/dialogs/DialogUserInterface.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// The settings of the program folder, read but never created or changed.
QByteArray ConfiguredPublicKey()
{
    OpenExistingSettingsStore();
    const QByteArray key = ReleasePublicKey();
    CloseSettingsStore();
    return key;
}

// Argument 1: the update base address; argument 2: the command that starts the main program
// again. Further arguments are ignored.
int RunUpdater(const QStringList& arguments)
{
    int argc = 0;   // the platform's argument vector is not used
    QApplication app(argc, nullptr);
    if (arguments.size() < 2) {
        std::fputs("usage: updater <update base address> <program command>\n", stderr);
        return 2;
    }
    DialogUserInterface dialogs;
    UserInterface::install(&dialogs);
    const int status = MainWindow::Run(arguments.at(0), arguments.at(1), ConfiguredPublicKey());
    UserInterface::install(nullptr);
    return status;
}

} // namespace

#ifdef Q_OS_WIN
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    return RunUpdater(SplitCommandLine(QString::fromUtf8(commandLine)));
}
#else
// Here the system has split the command line already.
int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return RunUpdater(arguments);
}
#endif
