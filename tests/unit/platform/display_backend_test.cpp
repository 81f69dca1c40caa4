// The display back-end is one row of functions: a test's own row, in this
// file alone, takes the waits, the key reads and the looks of the machine,
// and headless comes back when it closes.
#include <gtest/gtest.h>

#include <string>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/keyboard_internal.h"
#include "platform/runtime.h"
#include "platform/runtime_internal.h"

namespace {

struct TestCalls {
  int OpenedAt = -1;    // scale the last Open had
  bool Refuse = false;  // Open fails
  int Closes = 0;
  unsigned Delayed = 0;  // milliseconds asked of Delay, in all
  int Looks = 0;         // LookForKeys calls
};

TestCalls Calls;

// Rows that look as a window does (LookForTypedKeys), with and without a
// timer to raise the key check; the timer never fires here.
struct TypingCalls {
  int Looks = 0;            // LookForKeys calls
  int Pumps = 0;            // Pump calls
  bool TypeAtPump = false;  // each Pump brings a key, as typing during work does
};

TypingCalls Typing;

constexpr DisplayBackend TypingDisplay(bool timer) {
  return {
      .Name = timer ? "typing with a timer" : "typing without a timer",
      .Configured = [] { return true; },
      .Open = [](int) { return true; },
      .Close = [] {},
      .Pump =
          [] {
            ++Typing.Pumps;
            if (Typing.TypeAtPump) PushKey('p');
          },
      .Present = [] {},
      .Wait = [](int) {},
      .RaiseKeyCheckAfter = timer ? +[](int) { return true; } : +[](int) { return false; },
      .Delay = [](unsigned) {},
      .KeyWhenNoneQueued = [] { return uint8_t('k'); },
      .LookForKeys =
          [] {
            ++Typing.Looks;
            return LookForTypedKeys();
          },
      .EventGapMs = 5,
      .Watched = true,
  };
}

const DisplayBackend TimedTyping = TypingDisplay(true);
const DisplayBackend UntimedTyping = TypingDisplay(false);

const DisplayBackend TestDisplay = {
    .Name = "test",
    .Configured = [] { return true; },
    .Open =
        [](int scale) {
          Calls.OpenedAt = scale;
          return !Calls.Refuse;
        },
    .Close = [] { ++Calls.Closes; },
    .Pump = [] {},
    .Present = [] {},
    .Wait = [](int) {},
    .RaiseKeyCheckAfter = [](int) { return true; },
    .Delay = [](unsigned milliseconds) { Calls.Delayed += milliseconds; },
    .KeyWhenNoneQueued = [] { return uint8_t('k'); },
    .LookForKeys =
        [] {
          ++Calls.Looks;
          PushKey('z');  // a key typed while the program worked
          return true;
        },
    .EventGapMs = 5,
    .Watched = true,
};

class DisplayBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Calls = TestCalls();
    ResetKeyboard();
  }
  void TearDown() override {
    if (&Display() != &HeadlessDisplay) StopDisplay();
    ResetKeyboard();
  }
};

TEST_F(DisplayBackendTest, StartingAndStoppingChoosesTheRowInUse) {
  EXPECT_EQ(&Display(), &HeadlessDisplay);
  ASSERT_TRUE(StartDisplay(TestDisplay, 3));
  EXPECT_EQ(Calls.OpenedAt, 3);
  EXPECT_STREQ(Display().Name, "test");
  StopDisplay();
  EXPECT_EQ(Calls.Closes, 1);
  EXPECT_EQ(&Display(), &HeadlessDisplay);
}

TEST_F(DisplayBackendTest, ARowThatCannotOpenLeavesHeadless) {
  Calls.Refuse = true;
  EXPECT_FALSE(StartDisplay(TestDisplay, 1));
  EXPECT_EQ(&Display(), &HeadlessDisplay);
  EXPECT_EQ(Calls.Closes, 0);
}

// What differs between a display and none is the row's, not a branch of
// the keyboard or the clock.
TEST_F(DisplayBackendTest, WaitsReadsAndLooksGoThroughTheRow) {
  struct Run {
    const DisplayBackend* Row;
    uint8_t KeyWhenEmpty;  // what ReadKey gives with nothing queued
    unsigned Delayed;      // what Delay(30) asked of the row
    int Looks;             // how often KeyPressed looked
  };
  const Run runs[] = {{&HeadlessDisplay, 27, 0, 0}, {&TestDisplay, 'k', 30, 1}};
  for (const Run& run : runs) {
    SCOPED_TRACE(run.Row->Name);
    Calls = TestCalls();
    ResetKeyboard();
    if (run.Row != &HeadlessDisplay) {
      ASSERT_TRUE(StartDisplay(*run.Row, 1));
    }
    Delay(30);
    EXPECT_EQ(Calls.Delayed, run.Delayed);
    EXPECT_EQ(ReadKey(), run.KeyWhenEmpty);
    // Nothing queued: only a look at the display can bring a key.
    const bool pressed = KeyPressed();
    EXPECT_EQ(Calls.Looks, run.Looks);
    EXPECT_EQ(pressed, run.Looks > 0);
    if (pressed) {
      EXPECT_EQ(ReadKey(), 'z');
    }
    if (run.Row != &HeadlessDisplay) StopDisplay();
  }
}

// While no key waits, a key check during work is a look at a flag: a timer
// raises it for the next look; without one the checks count down to it, and
// the look happens once per so many checks, never on each.
TEST_F(DisplayBackendTest, WithoutATimerTheChecksThemselvesSpaceTheLooks) {
  struct Run {
    const DisplayBackend* Row;
    int Looks;  // looks in ten rounds of KeyChecksBetweenLooks checks
  };
  const Run runs[] = {{&TimedTyping, 0}, {&UntimedTyping, 10}};
  for (const Run& run : runs) {
    SCOPED_TRACE(run.Row->Name);
    Typing = TypingCalls();
    ResetKeyboard();
    ASSERT_TRUE(StartDisplay(*run.Row, 1));
    EXPECT_FALSE(KeyPressed());  // the first check looks: the flag is up at the start
    ASSERT_EQ(Typing.Looks, 1);
    bool pressed = false;
    for (unsigned i = 0; i < 10 * KeyChecksBetweenLooks; ++i) pressed = KeyPressed() || pressed;
    EXPECT_FALSE(pressed);
    EXPECT_EQ(Typing.Looks - 1, run.Looks);
    StopDisplay();
  }
}

// A key typed while the program works reaches it through the display's
// pump, which the spaced looks still call: the check sees the key.
TEST_F(DisplayBackendTest, AKeyTypedDuringWorkIsSeenWithoutATimer) {
  Typing = TypingCalls();
  Typing.TypeAtPump = true;
  ASSERT_TRUE(StartDisplay(UntimedTyping, 1));
  EXPECT_TRUE(KeyPressed());  // the first look pumps at once
  EXPECT_EQ(ReadKey(), 'p');
  ASSERT_EQ(Typing.Pumps, 1);
  // The next pump comes once the clock says the display is due again; only
  // a hung run meets the time-out.
  const uint64_t giveUp = MonotonicMilliseconds() + 60000;
  bool pressed = false;
  while (!pressed && MonotonicMilliseconds() < giveUp) pressed = KeyPressed();
  ASSERT_TRUE(pressed) << "no look at the display in a minute of key checks";
  EXPECT_EQ(Typing.Pumps, 2);
  EXPECT_EQ(ReadKey(), 'p');
  StopDisplay();
}

// Errors shown on a screen no one watches are copied to standard error.
TEST_F(DisplayBackendTest, OnlyAnUnwatchedRunEchoesErrors) {
  SetErrorEcho(true);
  testing::internal::CaptureStderr();
  EchoErrorMessage("ERROR: unseen");
  ASSERT_TRUE(StartDisplay(TestDisplay, 1));
  EchoErrorMessage("ERROR: seen");
  StopDisplay();
  SetErrorEcho(false);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "globrix: ERROR: unseen\n");
}

}  // namespace
