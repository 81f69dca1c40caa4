// The entry point: the machine starts, the system runs, and the program ends
// through the exit-handler chain with exit code 0 after a quit.
#include "control/session.h"
#include "platform/machine.h"
#include "platform/runtime.h"

int main(int argc, char** argv) {
  StartMachine(argc, argv);
  RunGlobrix();
  Halt(0);
}
