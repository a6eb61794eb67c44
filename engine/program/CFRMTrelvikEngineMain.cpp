// The sampling engine, started for each calculation of the CFRM algorithms.

#include "engine/program/EngineProgram.h"

int main(int argc, char** argv) { return RunEngineProgram(argc, argv, EngineKind::Cfrm); }
