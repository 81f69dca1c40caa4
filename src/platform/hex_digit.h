// Hexadecimal digits, as the key escapes of the command line (\xNN) and the
// colours of list files ($0E) write them.
#pragma once

// The digit's value, 0 to 15, in either case; -1 for any other character.
inline int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
