// The exit chain, Halt and run-time error reports, and the parameters.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/runtime.h"
#include "platform/runtime_internal.h"

namespace {

ExitHandler SavedForFirst = nullptr;  // what First found below itself

void Third() { std::fputs("third\n", stderr); }
void Second() {
  std::fputs("second\n", stderr);
  // Second does not put its predecessor back: the chain stops after it
  // unless someone else does.
}
void First() {
  SetExitProc(SavedForFirst);
  std::fputs("first\n", stderr);
}

void HaltsAgain() {
  std::fputs("inner\n", stderr);
  Halt(7);  // a second Halt from inside the chain must not run it again
}
void Bottom() { std::fputs("bottom\n", stderr); }

TEST(ExitChainDeathTest, HandlersRunFromTheHeadDownOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        SetExitProc(Third);
        SetExitProc(Second);  // Second replaces Third at the head: Third never runs
        SavedForFirst = GetExitProc();
        SetExitProc(First);
        Halt(0);
      },
      ::testing::ExitedWithCode(0), "^first\nsecond\n$");
}

TEST(ExitChainDeathTest, HaltInsideAHandlerDoesNotRunTheChainTwice) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        SetExitProc(Bottom);
        SavedForFirst = GetExitProc();
        SetExitProc([] {
          SetExitProc(SavedForFirst);
          HaltsAgain();
        });
        Halt(3);
      },
      ::testing::ExitedWithCode(3), "^inner\nbottom\n$");
}

TEST(ExitChainDeathTest, RunErrorReportsAfterTheChainWithTheCodeAsExitCode) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        SetExitProc(Bottom);
        RunError(101);
      },
      ::testing::ExitedWithCode(101), "^bottom\nRuntime error 101: disk write error\n$");
}

TEST(ExitChainDeathTest, RunErrorCodeNeverExitsWithZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunError(256), ::testing::ExitedWithCode(255), "Runtime error 256: ");
}

TEST(Runtime, ErrorTextsAreKnownForTheFileErrors) {
  const int codes[] = {2, 3, 4, 5, 6, 100, 101, 102, 103, 104, 105};
  std::string generic = RuntimeErrorText(999);
  for (int code : codes) EXPECT_NE(RuntimeErrorText(int16_t(code)), generic) << code;
  EXPECT_STREQ(RuntimeErrorText(2), "file not found");
  EXPECT_STREQ(RuntimeErrorText(100), "disk read error");
}

TEST(Runtime, ParamsAreOneBasedAndEmptyBeyondTheCount) {
  char a[] = "WORLD", b[] = "extra";
  char* words[] = {a, b};
  SetParams(2, words);
  EXPECT_EQ(ParamCount(), 2);
  EXPECT_EQ(ParamStr(1), "WORLD");
  EXPECT_EQ(ParamStr(2), "extra");
  EXPECT_EQ(ParamStr(3), "");
  EXPECT_EQ(ParamStr(-1), "");
  SetParams(0, nullptr);
  EXPECT_EQ(ParamCount(), 0);
  EXPECT_TRUE(CoprocessorPresent());
}

}  // namespace
