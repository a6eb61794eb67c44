#pragma once

#include "engine/program/EngineSession.h"

// The body of an engine program. The main window starts it without arguments and talks to
// it over its standard input and output. For tests, "--available-memory-mb N" puts N in
// place of the machine's available memory and "--progress-interval-ms N" reports progress
// every N ms instead of once a second, so that a test need not race the solver.
int RunEngineProgram(int argc, char** argv, EngineKind kind);

// The same body for a program of another stream (the preflop engine): the arguments, the
// standard streams in binary and unbuffered, then `serve` on them.
using ServeStreams = std::function<void(QIODevice& input, QIODevice& output, EngineEnvironment environment)>;
int RunStreamProgram(int argc, char** argv, const char* name, const ServeStreams& serve);
