// One run of the program: start-up, the command line, one command, and the
// exit code.
#pragma once

// Everything main does; argc and argv are not used (the arguments come from
// the process itself). Returns the exit code.
int RunProgram(int argc, char** argv);
