// The browser's key translation: KeyboardEvent.key values with their
// modifiers to DOS codes, and the presses that are left to the browser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend.h"

namespace {

enum Mod : unsigned { None = 0, Ctrl = 1, Shift = 2, Alt = 4, Meta = 8 };

struct BrowserKeyCase {
  const char* Key;         // KeyboardEvent.key
  unsigned Mods;           // modifier keys held
  std::vector<int> Codes;  // DOS codes; empty: the browser keeps the key
};

const BrowserKeyCase BrowserKeyCases[] = {
    {"Enter", None, {13}},
    {"Enter", Ctrl, {10}},
    {"Escape", None, {27}},
    {"Backspace", None, {8}},
    {"Backspace", Ctrl, {127}},
    {"Tab", None, {9}},
    {"Tab", Shift, {0, 15}},
    {"ArrowUp", None, {0, 72}},
    {"ArrowDown", None, {0, 80}},
    {"ArrowLeft", None, {0, 75}},
    {"ArrowRight", None, {0, 77}},
    {"ArrowUp", Ctrl, {0, 141}},
    {"ArrowDown", Ctrl, {0, 145}},
    {"ArrowLeft", Ctrl, {0, 115}},
    {"ArrowRight", Ctrl, {0, 116}},
    {"ArrowLeft", Shift, {0, 75}},
    {"Home", None, {0, 71}},
    {"End", Ctrl, {0, 117}},
    {"PageUp", None, {0, 73}},
    {"PageDown", Ctrl, {0, 118}},
    {"Insert", None, {0, 82}},
    {"Delete", None, {0, 83}},
    {"F1", None, {0, 59}},
    {"F9", None, {0, 67}},
    {"F10", None, {0, 68}},
    {"F11", None, {}},
    {"F12", None, {}},  // the browser's developer tools
    {"a", None, {'a'}},
    {"A", Shift, {'A'}},
    {"1", None, {'1'}},
    {"!", Shift, {'!'}},
    {" ", None, {' '}},
    {"~", None, {'~'}},
    {"c", Ctrl, {3}},
    {"C", Ctrl | Shift, {3}},
    {"z", Ctrl, {26}},
    {"1", Ctrl, {}},
    {"@", Ctrl | Alt, {'@'}},  // AltGr
    {"a", Alt, {}},
    {"r", Meta, {}},
    {"Enter", Meta, {}},
    {"Shift", Shift, {}},
    {"Control", Ctrl, {}},
    {"Dead", None, {}},
    {"Unidentified", None, {}},
    {"\xC3\xA9", None, {}},  // a character outside ASCII
    {"", None, {}},
};

TEST(BrowserKeyTranslation, Table) {
  for (const BrowserKeyCase& c : BrowserKeyCases) {
    uint8_t codes[2] = {0xEE, 0xEE};
    int count = DosKeyForBrowserKey(c.Key, c.Mods & Ctrl, c.Mods & Shift, c.Mods & Alt, c.Mods & Meta, codes);
    std::vector<int> got(codes, codes + count);
    EXPECT_EQ(got, c.Codes) << "key '" << c.Key << "' with modifiers " << c.Mods;
  }
}

}  // namespace
