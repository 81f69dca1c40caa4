// Stub until command files land.
#include "control/command_files.h"

void RunCommandFile() {}
