// Stub until printer hardcopy lands.
#include "screen/printer.h"

void Hardcopy(uint8_t, uint8_t) {}
