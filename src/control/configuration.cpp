// Stub until the configuration reader lands.
#include "control/configuration.h"

void ReadConfiguration() {}
void NormaliseDirectory(String63&) {}
