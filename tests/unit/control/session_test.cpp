// Start-up defaults, colour limits, the memory-shortage hook and the exit
// handler's place in the chain.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "control/session.h"
#include "control/settings.h"
#include "platform/graph.h"
#include "platform/graph_internal.h"
#include "platform/heap.h"
#include "platform/keyboard_internal.h"
#include "platform/runtime.h"
#include "projection/projection_state.h"
#include "screen/graphics_setup.h"
#include "screen/screen_state.h"

namespace {

class SessionTest : public ::testing::Test {
 protected:
  // Starting a session installs its own exit handler. The one found here is kept so that TearDown
  // can put it back and no test leaves its handler to the next.
  void SetUp() override {
    ResetKeyboard();
    Previous = GetExitProc();
  }
  void TearDown() override {
    StopGraphics();
    SetExitProc(Previous);
    SetShortageHook(nullptr);
    // RefusedRequestSetsMemoryShort shrinks the budget, so it goes back to 600 KB here for the
    // tests that follow.
    SetHeapBudget(600u * 1024u);
  }
  // The adapter is selected before the two initialisers run, because the colours and the aspect
  // they leave behind depend on it.
  static void Start(int16_t adapter) {
    SelectAdapter(adapter);
    InitScreenState();
    InitialiseSession();
  }
  ExitHandler Previous = nullptr;
};

TEST_F(SessionTest, ColoursAreClampedToTheMode) {
  // An Aspect of 0 marks a case whose aspect is not checked, which is the CGA one. The EGA value
  // is about 1.29.
  struct Case {
    int16_t Adapter;
    int16_t Grid;
    int16_t Border;
    float Aspect;
  } cases[] = {{VGA, -15, 15, 1.0f}, {EGA, -15, 15, 10000.0f / 7750.0f}, {CGA, -1, 1, 0.0f}};
  for (const Case& c : cases) {
    Start(c.Adapter);
    EXPECT_EQ(Settings.GridColour, c.Grid) << c.Adapter;
    EXPECT_EQ(Settings.BorderColour, c.Border) << c.Adapter;
    EXPECT_EQ(Settings.BackgroundColour, 0);
    EXPECT_EQ(GetBkColor(), 0);
    if (c.Aspect > 0) {
      EXPECT_FLOAT_EQ(Screen.Aspect, c.Aspect) << c.Adapter;
    }
    StopGraphics();
  }
}

TEST_F(SessionTest, DefaultsAfterStart) {
  // The expected screen file name has no directory, so a picture directory left by an earlier test
  // is emptied first.
  Settings.PictureDir.Clear();
  Start(VGA);
  EXPECT_EQ(Settings.PrinterPort, 1);
  EXPECT_EQ(Settings.Overprintings, 1);
  EXPECT_FLOAT_EQ(Settings.AspectFactor, 1.0f);
  EXPECT_EQ(Settings.ListFileName.Str(), "EMPTY.LST");
  EXPECT_EQ(Settings.ScreenFileName.Str(), "SCREEN.PIC");
  EXPECT_FLOAT_EQ(Settings.LonGridInterval, 20.0f);
  EXPECT_FLOAT_EQ(Settings.LatGridInterval, 20.0f);
  EXPECT_TRUE(Settings.GridOn);
  EXPECT_TRUE(Settings.PromptShown);
  EXPECT_TRUE(Settings.Interactive);
  EXPECT_FALSE(Settings.AdaptiveScaling);
  EXPECT_FALSE(Settings.ScreenFileOpen);
  EXPECT_FALSE(Settings.QuitRequested);
  EXPECT_FALSE(Settings.SingleMapFile);
  EXPECT_FALSE(Settings.LongitudePending);
  EXPECT_FALSE(Settings.MemoryShort);
  EXPECT_EQ(GetExitProc(), &OnProgramExit);
}

TEST_F(SessionTest, ShortageHookGivesUpTheTrigTableOnce) {
  Settings.MemoryShort = false;
  Projection.FastTrig = true;
  // The first call finds the fast table in use, gives it up and asks for another try without
  // reporting a shortage. The second call has nothing left to give up, so it fails and sets
  // MemoryShort.
  EXPECT_EQ(OnMemoryShortage(1000), ShortageAnswer::Retry);
  EXPECT_FALSE(Projection.FastTrig);
  EXPECT_FALSE(Settings.MemoryShort);
  EXPECT_EQ(OnMemoryShortage(1000), ShortageAnswer::Fail);
  EXPECT_TRUE(Settings.MemoryShort);
}

TEST_F(SessionTest, RefusedRequestSetsMemoryShort) {
  Settings.MemoryShort = false;
  // With the table already off, the hook cannot ask for a retry and the refusal is final.
  Projection.FastTrig = false;
  SetShortageHook(OnMemoryShortage);
  // With a budget of 600 KB, taking away what is still available leaves the amount already in use.
  // Nothing remains, so even 100 bytes are refused.
  SetHeapBudget(600u * 1024u - MemAvail());
  EXPECT_EQ(GetMem(100), nullptr);
  EXPECT_TRUE(Settings.MemoryShort);
}

void MarkPreviousHandler() {
  std::fputs("previous handler ran\n", stderr);
  std::fflush(stderr);
}

TEST(SessionExit, ExitHandlerRunsFirstThenPutsBackThePrevious) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Death tests match only what the child writes to stderr, so dup2 sends stdout there too.
  // MarkPreviousHandler is installed before the session starts, which makes it the handler that
  // the session's own one has to put back.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        SetExitProc(MarkPreviousHandler);
        SelectAdapter(VGA);
        InitScreenState();
        InitialiseSession();
        Halt(0);
      },
      ::testing::ExitedWithCode(0),
      "GLOBRIX 2.0  --  World maps in six projections, on screen, file and printer\n\n"
      "Thanks for calling.\nprevious handler ran\n");
}

TEST(SessionExit, MemoryLineComesBeforeTheFarewell) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // MemoryShort is set after InitialiseSession, since a fresh start leaves it false. The pattern
  // may match anywhere in the output, so it can stop in the middle of the title line.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        SelectAdapter(VGA);
        InitScreenState();
        InitialiseSession();
        Settings.MemoryShort = true;
        Halt(0);
      },
      ::testing::ExitedWithCode(0), "Not enough memory to run Globrix properly\nGLOBRIX 2.0  --  ");
}

}  // namespace

namespace {

// A graphics start that fails ends with exit code 1, and the exit handler,
// already installed, still writes the farewell after the error.
TEST(SessionExit, GraphicsErrorIsFollowedByTheFarewell) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // No adapter has the number 99, so start-up ends the process with code 1 and Halt(0) is not
  // reached. The closing $ demands that nothing follows the farewell.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        SelectAdapter(99);
        InitScreenState();
        InitialiseSession();
        Halt(0);
      },
      ::testing::ExitedWithCode(1),
      "Graphics error:No graphics adapter found\n"
      "GLOBRIX 2.0  --  World maps in six projections, on screen, file and printer\n\n"
      "Thanks for calling.\n$");
}

}  // namespace
