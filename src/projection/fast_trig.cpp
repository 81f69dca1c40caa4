// Stub until the fast trig table lands.
#include "projection/fast_trig.h"

void LoadTrigTable(std::string_view) {}
void FreeTrigTable() {}
int16_t IntSign(int16_t value) { return int16_t(value > 0 ? 1 : value < 0 ? -1 : 0); }
