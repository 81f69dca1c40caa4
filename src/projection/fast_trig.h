// The fast trig table TRIG3.BIN.
#pragma once

#include <cstdint>
#include <string_view>

void LoadTrigTable(std::string_view fileName);
void FreeTrigTable();
int16_t IntSign(int16_t value);  // -1, 0 or 1
