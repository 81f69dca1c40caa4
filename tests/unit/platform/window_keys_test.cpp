// The window's key translation: which key presses give DOS codes of their
// own, and which leave it to the text event that follows them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/backend.h"

namespace {

// Both slots start at 0xEE, so a code that is counted but never written shows up as 238 in the
// failed comparison. An empty result means the key press gave no code of its own.
std::vector<int> Codes(SDL_Keycode sym, uint16_t mod = KMOD_NONE) {
  uint8_t codes[2] = {0xEE, 0xEE};
  int count = DosKeyForKeyDown(sym, mod, codes);
  std::vector<int> out;
  for (int i = 0; i < count; ++i) out.push_back(codes[i]);
  return out;
}

using V = std::vector<int>;

TEST(WindowKeyTranslation, ControlKeys) {
  EXPECT_EQ(Codes(SDLK_RETURN), V{13});
  EXPECT_EQ(Codes(SDLK_KP_ENTER), V{13});
  EXPECT_EQ(Codes(SDLK_ESCAPE), V{27});
  EXPECT_EQ(Codes(SDLK_BACKSPACE), V{8});
  EXPECT_EQ(Codes(SDLK_TAB), V{9});
  // Two-code answers are a 0 followed by a second code. The extra parentheses keep the macro from
  // splitting its arguments at the comma inside the braces.
  EXPECT_EQ(Codes(SDLK_TAB, KMOD_LSHIFT), (V{0, 15}));
  // Ctrl with a letter gives its place in the alphabet, c as 3 and z as 26, with either Ctrl key
  // and whether or not Shift is held.
  EXPECT_EQ(Codes(SDLK_c, KMOD_LCTRL), V{3});
  EXPECT_EQ(Codes(SDLK_a, KMOD_RCTRL), V{1});
  EXPECT_EQ(Codes(SDLK_z, KMOD_LCTRL | KMOD_LSHIFT), V{26});
}

TEST(WindowKeyTranslation, PrintableKeysComeAsText) {
  for (SDL_Keycode sym : {SDLK_a, SDLK_q, SDLK_1, SDLK_SLASH, SDLK_SEMICOLON, SDLK_SPACE}) {
    // A code given here as well would enter the character twice.
    EXPECT_TRUE(Codes(sym).empty()) << sym;
    EXPECT_TRUE(Codes(sym, KMOD_LSHIFT).empty()) << sym;
    EXPECT_TRUE(Codes(sym, KMOD_RALT).empty()) << sym;  // AltGr characters
  }
}

TEST(WindowKeyTranslation, CursorKeysAndTheirControlForms) {
  EXPECT_EQ(Codes(SDLK_UP), (V{0, 72}));
  EXPECT_EQ(Codes(SDLK_DOWN), (V{0, 80}));
  EXPECT_EQ(Codes(SDLK_LEFT), (V{0, 75}));
  EXPECT_EQ(Codes(SDLK_RIGHT), (V{0, 77}));
  // The Ctrl codes lie at no fixed distance from the plain ones: up goes from 72 to 141, left from
  // 75 to 115.
  EXPECT_EQ(Codes(SDLK_UP, KMOD_LCTRL), (V{0, 141}));
  EXPECT_EQ(Codes(SDLK_DOWN, KMOD_RCTRL), (V{0, 145}));
  EXPECT_EQ(Codes(SDLK_LEFT, KMOD_LCTRL), (V{0, 115}));
  EXPECT_EQ(Codes(SDLK_RIGHT, KMOD_LCTRL), (V{0, 116}));
  EXPECT_EQ(Codes(SDLK_F1), (V{0, 59}));
  EXPECT_EQ(Codes(SDLK_F10), (V{0, 68}));
  EXPECT_EQ(Codes(SDLK_DELETE), (V{0, 83}));
}

TEST(WindowKeyTranslation, KeypadFollowsNumLockAndShiftInvertsIt) {
  EXPECT_EQ(Codes(SDLK_KP_8), (V{0, 72}));
  EXPECT_EQ(Codes(SDLK_KP_2), (V{0, 80}));
  EXPECT_EQ(Codes(SDLK_KP_4), (V{0, 75}));
  EXPECT_EQ(Codes(SDLK_KP_6), (V{0, 77}));
  EXPECT_EQ(Codes(SDLK_KP_8, KMOD_LCTRL), (V{0, 141}));
  // Ctrl wins over NumLock, so this is still a cursor key and no digit.
  EXPECT_EQ(Codes(SDLK_KP_6, KMOD_LCTRL | KMOD_NUM), (V{0, 116}));
  EXPECT_TRUE(Codes(SDLK_KP_8, KMOD_NUM).empty());
  EXPECT_TRUE(Codes(SDLK_KP_0, KMOD_NUM).empty());
  // Shift alone selects the digit, which comes as text; with NumLock on as well the two cancel out
  // and 8 is cursor up again.
  EXPECT_TRUE(Codes(SDLK_KP_8, KMOD_LSHIFT).empty());
  EXPECT_EQ(Codes(SDLK_KP_8, KMOD_NUM | KMOD_LSHIFT), (V{0, 72}));
  EXPECT_TRUE(Codes(SDLK_KP_5).empty());
}

}  // namespace
