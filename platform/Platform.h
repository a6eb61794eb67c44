#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The only place that knows the operating system.
namespace Platform {

// Absolute path of a helper program beside the running one ("TrelvikEngine", "updater"...).
// Helpers are never started by bare name, which would search the current folder or PATH.
QString HelperProgramPath(const QString& programName);

// Number of processors this process may run on.
int AvailableProcessorCount();

// Restricts a running child process to the lowest `cpuCount` of the processors this process
// may use, narrowing or widening what the child had. False when the system refuses; the
// child then keeps the processors it had.
bool SetProcessAffinity(qint64 processId, int cpuCount);

// Physical memory still available to programs, in megabytes.
qint64 AvailableMemoryMB();

// Switches standard input and output to binary, so that protocol bytes pass unchanged
// (Windows would otherwise translate line ends).
void UseBinaryStandardStreams();

// Font files that stand in for the Windows dialog font (Tahoma) with its metrics, where the
// system may lack it: Debian's fonts-wine ships them outside the fontconfig folders. Empty
// where the system has the font itself.
QStringList DialogFontStandInFiles();

// Names of the poker clients that are running; such clients exist only on Windows.
QStringList RunningPokerClients();

} // namespace Platform
