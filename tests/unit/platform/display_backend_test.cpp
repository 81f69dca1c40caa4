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
