// The oxl program: one command per run, ended with its exit code.
#include "cli/program.h"
#include "win32/process_arguments.h"
#include "win32/process_start.h"

int main(int argc, char** argv) {
  win32::PrepareProcess();
  win32::KeepMainArguments(argc, argv);
  return RunProgram(argc, argv);
}
