// The preflop engine, started per calculation by the preflop window.

#include "engine/program/EngineProgram.h"
#include "engine/program/MorvaskSession.h"

int main(int argc, char** argv) { return RunStreamProgram(argc, argv, "Morvask", &MorvaskSession::Run); }
