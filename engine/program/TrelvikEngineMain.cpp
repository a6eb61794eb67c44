// The local solving engine, started once beside the main window.

#include "engine/program/EngineProgram.h"

int main(int argc, char** argv) { return RunEngineProgram(argc, argv, EngineKind::Local); }
