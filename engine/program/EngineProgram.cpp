/*
 * Runs an engine program. It reads the test options into an EngineEnvironment whose memory figure
 * otherwise comes from the platform, opens standard input and output as unbuffered binary devices,
 * and hands them to the serve callback until it returns. RunEngineProgram supplies the program
 * name and the session kind for the two engines.
 */
#include "engine/program/EngineProgram.h"

#include "platform/Platform.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kUsageError = 2;
constexpr int kStreamError = 1;

// A whole number of at least `least` from the argument after option i.
bool ReadNumber(int argc, char** argv, int& i, qint64 least, qint64& value)
{
    if (++i >= argc)
        return false;
    bool ok = false;
    value = QByteArray(argv[i]).toLongLong(&ok);
    // Fails on a missing argument, on text that is not a whole number, or on a value under least;
    // "0" passes for memory but not for the interval.
    return ok && value >= least;
}

bool ReadArguments(int argc, char** argv, EngineEnvironment& environment)
{
    for (int i = 1; i < argc; ++i) {
        qint64 value = 0;
        // Any unknown option or bad value makes the whole command line a usage error. The interval
        // is capped at 60000 ms, so 90000 becomes 60000.
        if (std::strcmp(argv[i], "--available-memory-mb") == 0 && ReadNumber(argc, argv, i, 0, value))
            environment.availableMemoryMB = [value] { return value; };
        else if (std::strcmp(argv[i], "--progress-interval-ms") == 0 && ReadNumber(argc, argv, i, 1, value))
            environment.progressIntervalMs = int(std::min<qint64>(value, 60'000));
        else
            return false;
    }
    return true;
}

} // namespace

int RunEngineProgram(int argc, char** argv, EngineKind kind)
{
    return RunStreamProgram(argc, argv, kind == EngineKind::Cfrm ? "CFRMTrelvikEngine" : "TrelvikEngine",
                            [kind](QIODevice& input, QIODevice& output, EngineEnvironment environment) {
                                EngineSession::Run(input, output, std::move(environment), kind);
                            });
}

int RunStreamProgram(int argc, char** argv, const char* name, const ServeStreams& serve)
{
    EngineEnvironment environment;
    environment.availableMemoryMB = &Platform::AvailableMemoryMB;
    if (!ReadArguments(argc, argv, environment)) {
        std::fprintf(stderr, "usage: %s [--available-memory-mb N] [--progress-interval-ms N]\n", name);
        return kUsageError;
    }

    // Unbuffered: every message goes out as it is written.
    Platform::UseBinaryStandardStreams();
    QFile input;
    QFile output;
    if (!input.open(fileno(stdin), QIODevice::ReadOnly | QIODevice::Unbuffered)
        || !output.open(fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        std::fprintf(stderr, "%s: the standard streams cannot be opened\n", name);
        return kStreamError;
    }
    // The exit status is 0 whatever the session did; only argument and stream failures give 2 or
    // 1.
    serve(input, output, environment);
    return 0;
}
