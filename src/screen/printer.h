// Printer hardcopy: the H command.
#pragma once

#include <cstdint>

void Hardcopy(uint8_t printerNumber, uint8_t passes);
