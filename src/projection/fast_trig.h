// The fast trig table TRIG3.BIN: Mercator ordinates and sines of 0 to 90
// degrees in steps of 0.01, looked up instead of computed while FastTrig holds.
#pragma once

#include <cstdint>
#include <string_view>

constexpr int32_t TrigTableBytes = 36004;  // TrigTableEntries singles

// Takes two heap blocks and fills them from the file; FastTrig tells whether
// it worked. A missing, short or damaged file or too little memory is silent.
// A plain name missing here is taken from the installed data directory.
void LoadTrigTable(std::string_view fileName);
// Gives the tables back and clears FastTrig; nothing when they are not held.
void FreeTrigTable();

float FastMercator(float lat);  // table Mercator ordinate of a latitude
float FastSin(float degrees);
float FastCos(float degrees);

int16_t IntSign(int16_t value);  // -1, 0 or +1
