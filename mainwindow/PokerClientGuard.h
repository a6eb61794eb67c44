#pragma once

#include "platform/Platform.h"

#include <QStringList>

#include <cstdlib>
#include <functional>

// What the poker-client guard of the main window asks and does: which listed clients run,
// and how the program ends when the user will not turn one off. Tests replace both.
struct PokerClientGuard {
    std::function<QStringList()> runningClients = &Platform::RunningPokerClients;
    std::function<void(int)> exitProcess = [](int code) { std::exit(code); };
};
