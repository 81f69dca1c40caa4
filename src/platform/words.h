// 16-bit words as the DOS machine stores them, low byte first: in image
// blocks, picture and map files and printer commands, whatever the host's
// own byte order.
#pragma once

#include <cstdint>

inline uint16_t LittleWord(const uint8_t* at) { return uint16_t(at[0] | at[1] << 8); }

inline void PutLittleWord(uint8_t* at, uint16_t value) {
  at[0] = uint8_t(value & 0xFF);
  at[1] = uint8_t(value >> 8);
}
