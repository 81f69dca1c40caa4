// The configuration file GLOBRIX.CNF: directories, graphics mode, aspect
// correction, colours, palette entries and printer settings of an
// installation. Read once at start-up, after the graphics screen is open.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pstring.h"

// The keys in their table order; 0 is no key.
enum ConfigKey : uint8_t {
  NoConfigKey = 0,
  CmdKey = 1,   // command-file directory
  LstKey = 2,   // list-file directory
  PicKey = 3,   // picture-file directory
  MpxKey = 4,   // one more map directory
  ModKey = 5,   // graphics mode
  AspKey = 6,   // aspect factor
  GrcKey = 7,   // grid colour
  BrcKey = 8,   // border colour
  BgcKey = 9,   // background colour
  PalKey = 10,  // palette entry and colour
  OvpKey = 11,  // overprintings
  PrnKey = 12,  // printer port
};
constexpr int ConfigKeyCount = 12;
extern const char* const ConfigKeyNames[ConfigKeyCount + 1];  // indexed by ConfigKey

constexpr const char* ConfigFileName = "GLOBRIX.CNF";

// Reads GLOBRIX.CNF from the current directory; a missing file is no error.
void ReadConfiguration();
// The key a (trimmed, upper-cased) key word names, or NoConfigKey.
ConfigKey FindConfigKey(std::string_view word);
// A configured directory: cut to 63 characters, then ended with "\" when
// there is room (an empty value becomes "\").
String63 NormaliseDirectory(std::string_view value);
// Rounds to the nearest integer, halves to even; saturates at the int32 range
// (NaN counts as too large).
int32_t RoundToInt32(double value);
