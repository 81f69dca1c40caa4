// Graphics start, picture strips, keeping the picture around text screens,
// the busy indicator and mode changes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "control/settings.h"
#include "platform/graph.h"
#include "platform/graph_internal.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/keyboard_internal.h"
#include "platform/text_screen_internal.h"
#include "screen/graphics_setup.h"
#include "screen/screen_state.h"
#include "testkit/screen.h"
#include "testkit/text_screen.h"

namespace {

// Tests that need a shortage subtract the free memory from this to get the amount in use, then add
// the few bytes they want to allow.
constexpr uint32_t NormalBudget = 600u * 1024u;

using testkit::Snapshot;

// A picture that uses every colour of the mode and differs in every column.
void DrawPattern() {
  // The colour count is read from the screen state, so graphics must have been started before this
  // is called.
  testkit::DrawPattern([](int x, int y) { return (x * 7 + y * 3 + (x * y) % 5) % (Screen.MaxColour + 1); });
}

using testkit::TextRow;

// Each test picks its own adapter through Start or sets up by hand, so there is no common SetUp.
// TearDown stops graphics even if a test has already done so, and undoes the budget and shortage
// hook, which would otherwise reach into later tests.
class ScreenSetupTest : public ::testing::Test {
 protected:
  void Start(int16_t adapter) {
    ResetKeyboard();
    testkit::StartScreen(adapter);
  }
  void TearDown() override {
    StopGraphics();
    SetHeapBudget(NormalBudget);
    SetShortageHook(nullptr);
  }
};

TEST_F(ScreenSetupTest, StripsCoverTheScreen) {
  struct Case {
    int16_t Adapter;
    int Strips;
    int FirstRight;
  } cases[] = {{VGA, 3, 213}, {EGA, 2, 319}, {CGA, 1, 639}, {HercMono, 1, 719}};
  for (const Case& c : cases) {
    Start(c.Adapter);
    ASSERT_TRUE(ScreenImagesComplete());
    EXPECT_EQ(Screen.StripCount, c.Strips) << "adapter " << c.Adapter;
    EXPECT_EQ(Screen.Strips[0].Right, c.FirstRight) << "adapter " << c.Adapter;
    int next = 0;
    // The strips must join without gap or overlap. On VGA next runs 0, 214, 428 and ends at 640,
    // one past the last column.
    for (int i = 0; i < Screen.StripCount; ++i) {
      const PictureStrip& s = Screen.Strips[i];
      EXPECT_EQ(s.Left, next);
      EXPECT_NE(s.Buffer, nullptr);
      EXPECT_EQ(s.Size, ImageSize(s.Left, 0, s.Right, Screen.MaxY));
      EXPECT_LE(s.Size, MaxImageBytes);
      next = s.Right + 1;
    }
    EXPECT_EQ(next, Screen.MaxX + 1) << "adapter " << c.Adapter;
    StopGraphics();
  }
}

TEST_F(ScreenSetupTest, VgaMeasuresAndStrips) {
  Start(VGA);
  EXPECT_EQ(Screen.MaxX, 639);
  EXPECT_EQ(Screen.MaxY, 479);
  EXPECT_EQ(Screen.MaxColour, 15);
  EXPECT_EQ(Screen.DrawColour, 15);
  EXPECT_EQ(Screen.CharWidth, 8);
  EXPECT_EQ(Screen.CharHeight, 8);
  // 640 columns do not divide by three, so the widths are 214, 214 and 212 and the last strip
  // takes what is left.
  EXPECT_EQ(Screen.Strips[1].Left, 214);
  EXPECT_EQ(Screen.Strips[1].Right, 427);
  EXPECT_EQ(Screen.Strips[2].Left, 428);
  EXPECT_EQ(Screen.Strips[2].Right, 639);
  // The images are made on a cleared screen and leave it cleared.
  for (uint8_t p : Snapshot()) ASSERT_EQ(p, 0);
}

TEST_F(ScreenSetupTest, PreserveAndRestoreGiveThePictureBack) {
  for (int16_t adapter : {VGA, EGA, CGA, HercMono}) {
    Start(adapter);
    DrawPattern();
    std::vector<uint8_t> before = Snapshot();
    // The picture has to be copied while graphics is still on, since the switch to text mode comes
    // next. RestoreScreen then turns graphics on again by itself and puts the strips back.
    PreserveScreen();
    RestoreCrtMode();
    RestoreScreen();
    EXPECT_TRUE(GraphFramebuffer().GraphicsOn);
    EXPECT_TRUE(Snapshot() == before) << "adapter " << adapter;
    StopGraphics();
  }
}

TEST_F(ScreenSetupTest, StripShortageIsReportedAndTheRestIsCleared) {
  // Start is not used here because the budget must shrink after the state is set up but before
  // StartGraphics allocates its images.
  SelectAdapter(VGA);
  InitScreenState();
  // Room for the small images and one strip of VGA's three.
  SetHeapBudget(NormalBudget - MemAvail() + 60000);
  // The shortage report waits for a key, so one has to be queued before graphics starts.
  SetScriptKeys("K");
  StartGraphics();
  ASSERT_TRUE(ScreenImagesComplete());
  // The count includes the strip that was refused. A strip of 214 by 480 pixels at 4 bits each
  // takes over 51,000 bytes, so 60,000 holds one but not two. The second is recorded without a
  // buffer, and the third is not recorded at all.
  ASSERT_EQ(Screen.StripCount, 2);
  EXPECT_NE(Screen.Strips[0].Buffer, nullptr);
  EXPECT_EQ(Screen.Strips[1].Buffer, nullptr);
  EXPECT_EQ(Screen.Strips[1].Left, 214);
  EXPECT_EQ(Screen.Strips[1].Right, 427);
  // The report's four lines stayed on the text screen, and its key was read.
  std::string all;
  for (int row = 1; row <= TextRows; ++row) all += TextRow(row) + "\n";
  EXPECT_NE(all.find("Your system has not enough free memory for preserving Globrix pictures.\n"
                     "Hence, pictures will be erased on certain commands.\n"
                     "Try to remove some resident programmes you have loaded,\n"
                     "or switch to a lower resolution graphics mode before the next run.\n"),
            std::string::npos)
      << all;
  EXPECT_NE(ReadKey(), 'K');
  EXPECT_TRUE(GraphFramebuffer().GraphicsOn);

  DrawPattern();
  std::vector<uint8_t> before = Snapshot();
  PreserveScreen();
  RestoreCrtMode();
  RestoreScreen();
  std::vector<uint8_t> after = Snapshot();
  for (int y = 0; y <= Screen.MaxY; y += 7) {
    for (int x = 0; x <= Screen.MaxX; ++x) {
      size_t i = size_t(y) * 640 + size_t(x);
      // Columns 0 to 213 come from the one saved strip. Everything to the right, including the
      // columns of the unrecorded third strip, must be background.
      ASSERT_EQ(after[i], x <= 213 ? before[i] : 0) << x << "," << y;
    }
  }
}

TEST_F(ScreenSetupTest, RefusedImageLeavesImagesIncomplete) {
  SelectAdapter(VGA);
  InitScreenState();
  SetHeapBudget(NormalBudget - MemAvail() + 1000);  // not even the column line
  // A refused image does not end the program. StartGraphics returns as usual, and the caller has
  // to ask ScreenImagesComplete before going on.
  StartGraphics();
  EXPECT_FALSE(ScreenImagesComplete());
  EXPECT_EQ(Screen.StripCount, 0);  // no strips and no report then
}

TEST_F(ScreenSetupTest, TwoIndicatorTogglesLeaveTheScreen) {
  Start(VGA);
  // On an empty screen a toggle that merely blanked its cell would pass. Over a pattern the second
  // toggle has to bring the old colours back.
  DrawPattern();
  std::vector<uint8_t> before = Snapshot();
  BusyIndicator(IndicatorToggle);
  EXPECT_TRUE(Screen.IndicatorShown);
  EXPECT_FALSE(Snapshot() == before);
  BusyIndicator(IndicatorToggle);
  EXPECT_FALSE(Screen.IndicatorShown);
  EXPECT_TRUE(Snapshot() == before);
  // Remove does nothing while nothing is shown.
  BusyIndicator(IndicatorRemove);
  EXPECT_TRUE(Snapshot() == before);
}

TEST_F(ScreenSetupTest, IndicatorShowAndRemove) {
  Start(VGA);
  BusyIndicator(IndicatorShow);
  EXPECT_TRUE(Screen.IndicatorShown);
  std::vector<uint8_t> shown = Snapshot();
  int lit = 0;
  // The indicator has a cell of 9 by 9 pixels in the bottom right corner, columns 631 to 639 and
  // rows 471 to 479.
  for (int y = 471; y <= 479; ++y)
    for (int x = 631; x <= 639; ++x) lit += shown[size_t(y) * 640 + size_t(x)] != 0;
  EXPECT_GT(lit, 0);
  for (size_t i = 0; i < shown.size(); ++i) {
    int x = int(i % 640), y = int(i / 640);
    if (x < 631 || y < 471) {
      ASSERT_EQ(shown[i], 0) << "outside the cell " << x << "," << y;
    }
  }
  BusyIndicator(IndicatorRemove);
  EXPECT_FALSE(Screen.IndicatorShown);
  for (uint8_t p : Snapshot()) ASSERT_EQ(p, 0);
}

TEST_F(ScreenSetupTest, EraseScreenClearsEverything) {
  Start(VGA);
  DrawPattern();
  // The small clipping viewport is there to catch an erase that clears only the current viewport.
  SetViewPort(10, 10, 20, 20, true);
  EraseScreen();
  for (uint8_t p : Snapshot()) ASSERT_EQ(p, 0);
}

TEST_F(ScreenSetupTest, SetGraphicsModeClampsToTheDriversRange) {
  // The driver's modes run from 0 to 2, and a request outside is moved to the nearer end: 5
  // becomes 2 and -1 becomes 0.
  struct Case {
    int16_t Asked;
    int16_t Chosen;
  } cases[] = {{5, 2}, {-1, 0}, {1, 1}, {2, 2}, {0, 0}, {32767, 2}};
  Start(VGA);
  for (const Case& c : cases) {
    SetGraphicsMode(c.Asked);
    EXPECT_EQ(Screen.GraphMode, c.Chosen) << c.Asked;
    // The mode kept in the screen state and the one the graphics library reports must not drift
    // apart.
    EXPECT_EQ(GetGraphMode(), c.Chosen) << c.Asked;
  }
}

TEST_F(ScreenSetupTest, RebuildForAnotherModeMeasuresAgain) {
  Start(VGA);
  uint32_t blocksAtStart = HeapBlocksInUse();
  SetGraphicsMode(1);  // 640x350
  // Changing the mode does not by itself renew the measures and images, so the rebuild has to
  // follow it before the screen is preserved.
  RebuildScreenForMode();
  EXPECT_EQ(Screen.MaxY, 349);
  EXPECT_EQ(Screen.StripCount, 2);
  EXPECT_TRUE(ScreenImagesComplete());
  // The old images must be released before the new ones are made. Going from three strips to two
  // leaves exactly one block less, and a leaked image would raise the count.
  EXPECT_EQ(HeapBlocksInUse(), blocksAtStart - 1);  // one strip fewer
  DrawPattern();
  std::vector<uint8_t> before = Snapshot();
  PreserveScreen();
  RestoreCrtMode();
  RestoreScreen();
  EXPECT_TRUE(Snapshot() == before);
  EXPECT_TRUE(HeapCheck());
}

TEST_F(ScreenSetupTest, StopGraphicsGivesEverythingBack) {
  uint32_t blocksBefore = HeapBlocksInUse();
  Start(VGA);
  EXPECT_GT(HeapBlocksInUse(), blocksBefore);
  StopGraphics();
  EXPECT_EQ(HeapBlocksInUse(), blocksBefore);
  // -1 marks both driver and mode as not set.
  EXPECT_EQ(Screen.GraphDriver, -1);
  EXPECT_EQ(Screen.GraphMode, -1);
  EXPECT_TRUE(HeapCheck());
  StopGraphics();  // a second stop is harmless
  EXPECT_TRUE(HeapCheck());
}

TEST(GraphicsStart, FailureEndsWithGraphicsError) {
  // In this style the child process runs the test program afresh instead of going on from a forked
  // copy of this one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The expected text is matched against the child's standard error only, which is why standard
  // output is redirected there first.
  EXPECT_EXIT(
      {
        dup2(2, 1);  // the message goes to standard output
        SelectAdapter(99);
        InitScreenState();
        StartGraphics();
      },
      ::testing::ExitedWithCode(1), "Graphics error:No graphics adapter found");
}

}  // namespace
