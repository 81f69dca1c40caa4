// Real key presses on a real window, read back through ReadKey in this
// process: each key arrives in its DOS form exactly once, whatever mixture
// of key-down and text events the X server and SDL make of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/keyboard.h"
#include "platform/keyboard_internal.h"
#include "x_session.h"

namespace {

using Codes = std::vector<int>;

class WindowKeys : public xsession::XTest {
 protected:
  void SetUp() override {
    XTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    setenv("DISPLAY", DisplayName.c_str(), 1);
    ResetKeyboard();
    ASSERT_TRUE(StartDisplay(WindowDisplay, 1));
    Opened = true;
    Display().Present();
    Id = FindWindow();
    ASSERT_FALSE(Id.empty()) << "the window did not appear";
    // Keys go through the X server's keyboard (XTEST), as a user's do, to
    // the window with the input focus.
    XDo({"windowfocus", "--sync", Id});
  }
  void TearDown() override {
    if (Opened) StopDisplay();
    ResetKeyboard();
    XTest::TearDown();
  }

  // Every code that arrives, up to the codes of a last key pressed after
  // all the others: F10, which none of the tests uses, gives 0, 68. Keys
  // arrive in the order pressed, so a key that came twice shows before it.
  Codes Collect() {
    XDo({"key", "F10"});
    Codes codes;
    auto ended = [&] { return codes.size() >= 2 && codes.end()[-2] == 0 && codes.end()[-1] == 68; };
    bool done = xsession::WaitUntil([&] {
      while (KeyPressed() && !ended()) codes.push_back(ReadKey());
      return ended();
    });
    EXPECT_TRUE(done) << "F10 never arrived";
    if (done) codes.resize(codes.size() - 2);
    return codes;
  }

  Codes Press(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) XDo({"key", key});
    return Collect();
  }

  bool Opened = false;
  std::string Id;
};

TEST_F(WindowKeys, TypedTextArrivesOnceWithItsShiftStates) {
  XDo({"type", "--delay", "40", "aZ?!:09 x/\\@"});
  std::string got;
  for (int c : Collect()) got.push_back(char(c));
  EXPECT_EQ(got, "aZ?!:09 x/\\@");
}

TEST_F(WindowKeys, ControlKeysArriveAsTheirCodes) {
  EXPECT_EQ(Press({"Return", "Escape", "BackSpace", "Tab", "KP_Enter"}), (Codes{13, 27, 8, 9, 13}));
  EXPECT_EQ(Press({"ctrl+c", "ctrl+a", "ctrl+z", "ctrl+shift+q"}), (Codes{3, 1, 26, 17}));
}

TEST_F(WindowKeys, CursorKeysArriveAsExtendedCodes) {
  EXPECT_EQ(Press({"Up", "Down", "Left", "Right"}), (Codes{0, 72, 0, 80, 0, 75, 0, 77}));
  EXPECT_EQ(Press({"ctrl+Up", "ctrl+Down", "ctrl+Left", "ctrl+Right"}),
            (Codes{0, 141, 0, 145, 0, 115, 0, 116}));
}

TEST_F(WindowKeys, KeypadGivesCursorKeysOrDigitsByNumLock) {
  // The same four keys of the keypad, with NumLock off, then on, then off.
  std::vector<std::string> keys = {"KP_Up", "KP_Down", "KP_Left", "KP_Right"};
  EXPECT_EQ(Press(keys), (Codes{0, 72, 0, 80, 0, 75, 0, 77}));
  Press({"Num_Lock"});
  EXPECT_EQ(Press(keys), (Codes{'8', '2', '4', '6'}));
  Press({"Num_Lock"});
  EXPECT_EQ(Press({"KP_Up"}), (Codes{0, 72}));
}

TEST_F(WindowKeys, AHeldCursorKeyRepeats) {
  XDo({"keydown", "Down"});
  // Held until it has come three times.
  Codes codes;
  bool repeated = xsession::WaitUntil([&] {
    while (KeyPressed()) codes.push_back(ReadKey());
    return codes.size() >= 6;
  });
  XDo({"keyup", "Down"});
  Codes rest = Collect();
  codes.insert(codes.end(), rest.begin(), rest.end());
  ASSERT_TRUE(repeated) << "the key did not repeat";
  ASSERT_EQ(codes.size() % 2, 0u);
  for (size_t i = 0; i < codes.size(); i += 2) {
    EXPECT_EQ(codes[i], 0);
    EXPECT_EQ(codes[i + 1], 80);
  }
}

}  // namespace
