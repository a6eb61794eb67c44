// The local solving engine. The main window starts it without arguments and talks to it
// over its standard input and output. For tests, "--available-memory-mb N" puts N in place
// of the machine's available memory.

#include "engine/EngineSession.h"
#include "platform/Platform.h"

#include <QByteArray>
#include <QFile>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kUsageError = 2;
constexpr int kStreamError = 1;

bool ReadArguments(int argc, char** argv, EngineEnvironment& environment)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--available-memory-mb") != 0 || i + 1 >= argc)
            return false;
        bool ok = false;
        const qint64 megabytes = QByteArray(argv[++i]).toLongLong(&ok);
        if (!ok || megabytes < 0)
            return false;
        environment.availableMemoryMB = [megabytes] { return megabytes; };
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    EngineEnvironment environment;
    environment.availableMemoryMB = &Platform::AvailableMemoryMB;
    environment.threadCount = Platform::AvailableProcessorCount();
    if (!ReadArguments(argc, argv, environment)) {
        std::fprintf(stderr, "usage: TrelvikEngine [--available-memory-mb N]\n");
        return kUsageError;
    }

    // Unbuffered: every message goes out as it is written.
    Platform::UseBinaryStandardStreams();
    QFile input;
    QFile output;
    if (!input.open(fileno(stdin), QIODevice::ReadOnly | QIODevice::Unbuffered)
        || !output.open(fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        std::fprintf(stderr, "TrelvikEngine: the standard streams cannot be opened\n");
        return kStreamError;
    }
    EngineSession(input, output, environment).Run();
    return 0;
}
