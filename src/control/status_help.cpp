// Stub until the status and help screens land.
#include "control/status_help.h"

void ShowStatus() {}
void ShowHelp() {}
