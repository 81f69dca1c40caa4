// DOS key codes of a browser key press (KeyboardEvent.key and its
// modifiers). Host-neutral, so that the native tests check the table the
// browser back-end uses; the window back-end names its keys the browser's
// way and shares the table of the keys that are not characters.
#include <cstdint>
#include <string_view>

#include "platform/backend.h"

namespace {

struct NamedBrowserKey {
  std::string_view Name;  // KeyboardEvent.key
  uint8_t Scan;           // scan code after the 0
  uint8_t CtrlScan;       // with Ctrl held
};

// The keypad's cursor keys arrive under these names as well while NumLock
// is off, so they need no table of their own.
constexpr NamedBrowserKey ExtendedKeys[] = {
    {"ArrowUp", 72, 141}, {"ArrowDown", 80, 145}, {"ArrowLeft", 75, 115}, {"ArrowRight", 77, 116},
    {"Home", 71, 119},    {"End", 79, 117},       {"PageUp", 73, 132},    {"PageDown", 81, 118},
    {"Insert", 82, 82},   {"Delete", 83, 83},
};

}  // namespace

int DosKeyForNamedKey(std::string_view key, bool ctrl, bool shift, uint8_t codes[2]) {
  auto plain = [&](uint8_t code) {
    codes[0] = code;
    return 1;
  };
  auto extended = [&](uint8_t scan) {
    codes[0] = 0;
    codes[1] = scan;
    return 2;
  };
  if (key == "Enter") return plain(ctrl ? 10 : 13);
  if (key == "Escape") return plain(27);
  if (key == "Backspace") return plain(ctrl ? 127 : 8);
  if (key == "Tab") return shift ? extended(15) : plain(9);
  for (const NamedBrowserKey& k : ExtendedKeys)
    if (key == k.Name) return extended(ctrl ? k.CtrlScan : k.Scan);
  if (key.size() == 2 && key[0] == 'F' && key[1] >= '1' && key[1] <= '9')
    return extended(uint8_t(59 + (key[1] - '1')));
  if (key == "F10") return extended(68);
  return 0;
}

int DosKeyForBrowserKey(std::string_view key, bool ctrl, bool shift, bool alt, bool meta, uint8_t codes[2]) {
  auto plain = [&](uint8_t code) {
    codes[0] = code;
    return 1;
  };
  if (meta) return 0;  // the browser's and the desktop's own shortcuts
  if (int count = DosKeyForNamedKey(key, ctrl, shift, codes)) return count;
  // A character: the key name is the character itself, Shift already applied.
  if (key.size() != 1) return 0;
  unsigned char c = static_cast<unsigned char>(key[0]);
  if (c < 32 || c > 126) return 0;
  // Ctrl and Alt together is AltGr on many layouts: its characters are text.
  if (ctrl && !alt) {
    if (c >= 'a' && c <= 'z') return plain(uint8_t(c - 'a' + 1));
    if (c >= 'A' && c <= 'Z') return plain(uint8_t(c - 'A' + 1));
    return 0;
  }
  if (alt && !ctrl) return 0;
  return plain(c);
}
