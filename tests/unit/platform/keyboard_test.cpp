// Headless keys: the script first, then Esc for ever, until a program that
// keeps on reading is stopped; and pointer moves among the keys.
#include <gtest/gtest.h>

#include "platform/keyboard.h"
#include "platform/keyboard_internal.h"

namespace {

TEST(HeadlessKeyboard, ScriptThenQueuedKeysThenEsc) {
  ResetKeyboard();
  SetScriptKeys(std::string("a\0\x48", 3));
  PushKey('z');
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), 72);
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'z');
  EXPECT_FALSE(KeyPressed());
  for (int i = 0; i < 100; ++i) EXPECT_EQ(ReadKey(), 27);
  EXPECT_FALSE(KeyPressed());
  ResetKeyboard();
}

// KeyPressed answers from a flag while no key waits; every way a key can
// arrive raises it again, and a waiting key keeps it raised until read.
TEST(HeadlessKeyboard, EveryArrivingKeyIsSeenAfterAQuietCheck) {
  struct Way {
    const char* Name;
    void (*Arrive)();
    uint8_t Key;
  };
  const Way ways[] = {
      {"queued", [] { PushKey('q'); }, 'q'},
      {"scripted", [] { SetScriptKeys("s"); }, 's'},
      {"after a reset",
       [] {
         ResetKeyboard();
         PushKey('r');
       },
       'r'},
  };
  for (const Way& way : ways) {
    ResetKeyboard();
    SetScriptKeys("");
    ASSERT_FALSE(KeyPressed()) << way.Name;
    ASSERT_FALSE(KeyCheckRaised.load()) << way.Name;  // the next call is the flag alone
    way.Arrive();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(KeyPressed()) << way.Name;
    EXPECT_EQ(ReadKey(), way.Key) << way.Name;
    EXPECT_FALSE(KeyPressed()) << way.Name;
  }
  ResetKeyboard();
}

// Pointer moves are keys only while the cursor wants them: in order with
// the other keys, a run of moves as one, and gone when the cursor ends.
TEST(PointerKeys, MovesQueueWhileWantedAndLeaveWithTheCursor) {
  ResetKeyboard();
  PushPointerMove(5, 6);
  EXPECT_FALSE(KeyPressed()) << "nobody asked for the pointer";
  int16_t column = -1, row = -1;
  EXPECT_FALSE(PointerPixel(column, row));

  WantPointer(true);
  EXPECT_TRUE(PointerWanted());
  PushPointerMove(5, 6);
  PushPointerMove(7, 8);  // only the newest place of a run counts
  PushKey(13);
  PushPointerMove(9, 10);
  EXPECT_EQ(ReadKey(), KeyExtended);
  EXPECT_EQ(ReadKey(), ScanPointer);
  ASSERT_TRUE(PointerPixel(column, row));
  EXPECT_EQ(column, 7);
  EXPECT_EQ(row, 8);
  EXPECT_EQ(ReadKey(), 13);
  EXPECT_EQ(ReadKey(), KeyExtended);
  EXPECT_EQ(ReadKey(), ScanPointer);
  ASSERT_TRUE(PointerPixel(column, row));
  EXPECT_EQ(column, 9);
  EXPECT_EQ(row, 10);
  EXPECT_FALSE(PointerPixel(column, row));

  // Moves still queued when the cursor ends are dropped; keys stay in order.
  PushPointerMove(1, 2);
  PushKey('a');
  PushPointerMove(3, 4);
  PushKey(0);
  PushKey(72);
  PushPointerMove(5, 6);
  WantPointer(false);
  EXPECT_FALSE(PointerWanted());
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), 72);
  EXPECT_FALSE(KeyPressed());
  EXPECT_FALSE(PointerPixel(column, row));
  ResetKeyboard();
}

TEST(HeadlessKeyboardDeathTest, EndlessReadingPastTheScriptEndsTheRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ResetKeyboard();
  EXPECT_EXIT(
      {
        for (;;) ReadKey();
      },
      ::testing::ExitedWithCode(ExitScriptExhausted), "key script ran out");
}

TEST(HeadlessKeyboardDeathTest, ATerminationSignalEndsTheRunAtTheNextKeyCall) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ResetKeyboard();
  EXPECT_EXIT(
      {
        NoteTerminationSignal(15);
        KeyPressed();
      },
      ::testing::ExitedWithCode(128 + 15), "signal 15");
}

}  // namespace
