/*
 * Wraps the operating-system calls the program needs, with one branch for Windows and one for
 * other systems, chosen at compile time. The functions share no state; each queries or changes the
 * system directly. The processor calls work on the processors this process may use, so a child can
 * be limited to the lowest N of them. Memory, standard-stream mode, dialog fonts and the
 * running-client check each have a version per branch, and some are empty where a system needs
 * nothing.
 */
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#ifdef Q_OS_WIN
#include <windows.h>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#else
#include <sched.h>
#include <sys/types.h>
#endif

namespace Platform {

QString HelperProgramPath(const QString& programName)
{
#ifdef Q_OS_WIN
    // Only Windows adds the executable extension; elsewhere the bare name is the file name.
    const QString fileName = programName + QStringLiteral(".exe");
#else
    const QString& fileName = programName;
#endif
    return QDir(QCoreApplication::applicationDirPath()).filePath(fileName);
}

#ifdef Q_OS_WIN

int AvailableProcessorCount()
{
    DWORD_PTR processMask = 0;
    DWORD_PTR systemMask = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask))
        return QThread::idealThreadCount();
    int count = 0;
    // Each turn clears the lowest set bit, so the count ends as the number of processors in the
    // mask. Example: mask 0b1011 takes three turns.
    for (; processMask; processMask &= processMask - 1)
        ++count;
    return count;
}

bool SetProcessAffinity(qint64 processId, int cpuCount)
{
    HANDLE process = OpenProcess(PROCESS_SET_INFORMATION | PROCESS_QUERY_INFORMATION, FALSE,
                                 DWORD(processId));
    if (!process)
        return false;
    DWORD_PTR processMask = 0;
    DWORD_PTR systemMask = 0;
    bool done = false;
    if (GetProcessAffinityMask(process, &processMask, &systemMask)) {
        DWORD_PTR mask = 0;
        // Takes the lowest cpuCount processors of the system mask. Example: with cpuCount 2 and
        // system mask 0b1101, the mask becomes 0b0101.
        for (int bit = 0, taken = 0; bit < int(8 * sizeof(DWORD_PTR)) && taken < cpuCount; ++bit) {
            const DWORD_PTR cpu = DWORD_PTR(1) << bit;
            if (systemMask & cpu) {
                mask |= cpu;
                ++taken;
            }
        }
        // An empty mask, which comes from a cpuCount of zero or less, is never applied and reports
        // false.
        done = mask && SetProcessAffinityMask(process, mask);
    }
    // The handle is closed on both paths once it was opened.
    CloseHandle(process);
    return done;
}

qint64 AvailableMemoryMB()
{
    MEMORYSTATUSEX status;
    status.dwLength = sizeof(status);
    if (!GlobalMemoryStatusEx(&status))
        return 0;
    // Reported in whole megabytes, rounded down; a result of 0 also covers a failed query.
    return qint64(status.ullAvailPhys / (1024 * 1024));
}

void UseBinaryStandardStreams()
{
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

// Tahoma comes with Windows.
QStringList DialogFontStandInFiles() { return {}; }

QStringList RunningPokerClients()
{
    struct Probe {
        const wchar_t* objectName;
        bool semaphore;
        const char* client;
    };
    // Each client holds a named object; creating one of the same name reports that it exists.
    const Probe probes[] = {
        {L"PokerStarsLobbyClass", false, "PokerStars"},
        {L"Global\\PP_GROUP.Poker", false, "PartyPoker"},
        {L"Full Tilt PokerCHR", true, "Full Tilt Poker"},
    };
    QStringList running;
    for (const Probe& probe : probes) {
        // Creating the object sets ERROR_ALREADY_EXISTS when another process already holds one of
        // that name. The handle is closed straight away either way, so the probe leaves nothing
        // open.
        HANDLE handle = probe.semaphore ? CreateSemaphoreW(nullptr, 0, 1, probe.objectName)
                                        : CreateMutexW(nullptr, TRUE, probe.objectName);
        // The error is read before CloseHandle runs, because that call may change the last error.
        const DWORD error = GetLastError();
        if (handle)
            CloseHandle(handle);
        if (error == ERROR_ALREADY_EXISTS)
            running << QString::fromLatin1(probe.client);
    }
    return running;
}

#else

int AvailableProcessorCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // If the query fails, the count falls back to Qt's hardware thread count.
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return QThread::idealThreadCount();
    return CPU_COUNT(&set);
}

bool SetProcessAffinity(qint64 processId, int cpuCount)
{
    // The processors this program may use, not those the child has now: a count larger than
    // the child's last one must widen it again.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (cpuCount <= 0 || processId <= 0 || sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return false;
    cpu_set_t lowest;
    CPU_ZERO(&lowest);
    // Example: if this process may use processors 2, 3 and 5 and cpuCount is 2, the child gets 2
    // and 3.
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cpuCount; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &lowest);
            ++taken;
        }
    }
    return sched_setaffinity(pid_t(processId), sizeof(lowest), &lowest) == 0;
}

qint64 AvailableMemoryMB()
{
    // /proc files report no size, so read them whole instead of line by line.
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : meminfo.readAll().split('\n')) {
        if (line.startsWith("MemAvailable:")) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            // The line reads like "MemAvailable: 123456 kB"; its second field is in kilobytes, and
            // dividing it by 1024 gives whole megabytes.
            return fields.size() >= 2 ? fields[1].toLongLong() / 1024 : 0;
        }
    }
    // Returns 0 when no MemAvailable line is found.
    return 0;
}

// Standard streams carry bytes unchanged here.
void UseBinaryStandardStreams() {}

QStringList DialogFontStandInFiles()
{
    const QDir wineFonts(QStringLiteral("/usr/share/wine/fonts"));
    return {wineFonts.filePath(QStringLiteral("tahoma.ttf")), wineFonts.filePath(QStringLiteral("tahomabd.ttf"))};
}

QStringList RunningPokerClients() { return {}; }

#endif

} // namespace Platform
