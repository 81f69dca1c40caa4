// The cross-hair cursor, the W command and the coordinate readers, driven by
// scripted keys on a VGA screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "control/settings.h"
#include "platform/graph.h"
#include "platform/keyboard.h"
#include "platform/keyboard_internal.h"
#include "projection/cursor.h"
#include "projection/projection.h"
#include "projection/projection_state.h"
#include "projection/view_commands.h"
#include "screen/console.h"
#include "screen/screen_state.h"
#include "testkit/screen.h"

namespace {

using testkit::Snapshot;

std::string Ext(uint8_t scan) { return std::string(1, '\0') + char(scan); }
const std::string Up = Ext(72), Down = Ext(80), Left = Ext(75), Right = Ext(77);
const std::string CtrlUp = Ext(141), CtrlDown = Ext(145), CtrlLeft = Ext(115), CtrlRight = Ext(116);

class CursorTest : public testkit::VgaScreenTest<> {
 protected:
  static void SetUpTestSuite() {
    VgaScreenTest::SetUpTestSuite();
    InitProjectionState();
  }
  void SetUp() override {
    ResetKeyboard();
    ClearMessage();
    ClearDevice();
    // One projected unit a pixel, origin at the top left: pixel = (x, -y).
    SetProjection(None);
    Projection.XMin = 0.0f;
    Projection.YMax = 0.0f;
    Projection.XScale = 1.0f;
    Projection.YScale = 1.0f;
    testkit::DrawPattern([](int x, int y) { return (x * 3 + y) % 16; });
    Map = Snapshot();
  }
  // Runs MoveCursor from pixel (column, row) with the keys and an Esc to end.
  void Move(int column, int row, const std::string& keys, int& endColumn, int& endRow) {
    SetScriptKeys(keys + "\x1b");
    float x = float(column), y = float(-row);
    bool done = false, first = true;
    MoveCursor(x, y, done, first, true);
    EXPECT_TRUE(done);
    endColumn = int(x);
    endRow = int(-y);
  }
  std::vector<uint8_t> Map;
};

struct MoveCase {
  const char* name;
  int column, row;
  std::string keys;
  int wantColumn, wantRow;
};

TEST_F(CursorTest, StepsAndRefusedTenPixelSteps) {
  const int maxX = Screen.MaxX, maxY = Screen.MaxY;
  const std::vector<MoveCase> cases = {
      {"ctrl-up from row 11 reaches row 1", 100, 11, CtrlUp, 100, 1},
      {"8 from row 11 reaches row 1", 100, 11, "8", 100, 1},
      {"ctrl-up at row 10 is refused", 100, 10, CtrlUp, 100, 10},
      {"8 at row 5 is refused", 100, 5, "8", 100, 5},
      {"up from row 5 to 4", 100, 5, Up, 100, 4},
      {"down at the bottom row stays", 100, maxY, Down, 100, maxY},
      {"right at the last column stays", maxX, 50, Right, maxX, 50},
      {"left and up stop at the corner", 1, 1, Left + Left + Up + Up, 0, 0},
      {"6 near the right edge is refused", maxX - 10, 50, "6", maxX - 10, 50},
      {"ctrl-right one short of the edge moves", maxX - 11, 50, CtrlRight, maxX - 1, 50},
      {"2 and ctrl-down", 100, 100, "2" + CtrlDown, 100, 120},
      {"4 and ctrl-left", 100, 100, "4" + CtrlLeft, 80, 100},
      {"typed letters do not move", 100, 100, "HPKMst", 100, 100},
      {"off-screen start: left does nothing, right steps in", -5, 100, Left + CtrlLeft + Right + CtrlRight, 6,
       100},
  };
  for (const auto& c : cases) {
    int column = 0, row = 0;
    Move(c.column, c.row, c.keys, column, row);
    EXPECT_EQ(column, c.wantColumn) << c.name;
    EXPECT_EQ(row, c.wantRow) << c.name;
    EXPECT_EQ(Snapshot(), Map) << c.name << ": the cross-hair is gone afterwards";
  }
}

TEST_F(CursorTest, ExitKeysEndAndOtherKeysDoNot) {
  for (char exit : std::string(" qQ\x03\r\x1b")) EXPECT_TRUE(IsCursorExitKey(uint8_t(exit)));
  for (char other : std::string("xZ8\t")) EXPECT_FALSE(IsCursorExitKey(uint8_t(other)));
}

TEST_F(CursorTest, SingleKeyLeavesTheCrossHairUp) {
  SetScriptKeys(Right);
  float x = 50.0f, y = -60.0f;
  bool done = true, first = true;
  MoveCursor(x, y, done, first, false);
  EXPECT_FALSE(done);
  EXPECT_FALSE(first);
  EXPECT_EQ(x, 51.0f);
  std::vector<uint8_t> up = Snapshot();
  EXPECT_NE(up, Map);
  // The lines are the XOR of the map along row 60 and column 51.
  FramebufferView view = GraphFramebuffer();
  EXPECT_NE(up[size_t(60) * size_t(view.Width) + 300], Map[size_t(60) * size_t(view.Width) + 300]);
  EXPECT_NE(up[size_t(200) * size_t(view.Width) + 51], Map[size_t(200) * size_t(view.Width) + 51]);
  SetScriptKeys("\r");
  MoveCursor(x, y, done, first, false);
  EXPECT_TRUE(done);
  EXPECT_EQ(Snapshot(), Map);
}

// The cross-hair goes straight to the pixel under the pointer; a move that
// was still queued when the cursor ended reaches nobody.
TEST_F(CursorTest, PointerMovesGoStraightToTheirPixel) {
  FramebufferView view = GraphFramebuffer();
  auto at = [&](const std::vector<uint8_t>& image, int x, int y) {
    return image[size_t(y) * size_t(view.Width) + size_t(x)];
  };
  SetScriptKeys(Right);
  float x = 50.0f, y = -60.0f;
  bool done = false, first = true;
  MoveCursor(x, y, done, first, false);
  ASSERT_FALSE(done);
  PushPointerMove(300, 200);
  MoveCursor(x, y, done, first, false);
  EXPECT_FALSE(done);
  EXPECT_EQ(x, 300.0f);
  EXPECT_EQ(y, -200.0f);
  std::vector<uint8_t> up = Snapshot();
  EXPECT_NE(at(up, 10, 200), at(Map, 10, 200)) << "no line along row 200";
  EXPECT_NE(at(up, 300, 10), at(Map, 300, 10)) << "no line down column 300";
  EXPECT_EQ(at(up, 10, 60), at(Map, 10, 60)) << "the old row's line is still there";
  EXPECT_EQ(at(up, 51, 10), at(Map, 51, 10)) << "the old column's line is still there";
  // Codes typed by a script are no pointer move: nothing moves.
  SetScriptKeys(std::string("\0\xff", 2));
  MoveCursor(x, y, done, first, false);
  EXPECT_EQ(x, 300.0f);
  EXPECT_EQ(y, -200.0f);
  SetScriptKeys("");
  PushKey(27);
  PushPointerMove(20, 30);
  MoveCursor(x, y, done, first, false);
  EXPECT_TRUE(done);
  EXPECT_EQ(x, 300.0f);
  EXPECT_EQ(Snapshot(), Map);
  EXPECT_FALSE(KeyPressed()) << "the late pointer move was left for the next reader";
  PushPointerMove(20, 30);
  EXPECT_FALSE(KeyPressed()) << "a pointer move was queued with no cursor up";
}

TEST_F(CursorTest, WhereCommandRestoresTheScreenExactly) {
  // Window centre (0, 0) sits at pixel (0, 0): the cross-hair crosses the
  // message line for the whole walk.
  Projection.Window = {-100.0f, 100.0f, -80.0f, 80.0f};
  Projection.XMin = -20.0f;
  Projection.YMax = 4.0f;
  std::string walk;
  for (int i = 0; i < 30; ++i) walk += (i % 3 == 0) ? CtrlRight : (i % 3 == 1 ? Down : "6");
  SetScriptKeys(walk + "q");
  WhereCommand();
  EXPECT_EQ(Snapshot(), Map);
}

// Before any Z command places it, a pick starts at the window's projected
// centre; the key that starts the cursor does not move it.
TEST_F(CursorTest, PickAnswersLatitudeThenLongitude) {
  Settings.Interactive = true;
  Projection.Window = {20.0f, 40.0f, -50.0f, -30.0f};  // centre at pixel (30, 40)
  SetScriptKeys(Right + Right + Right + Right + Down + Down + "\r");
  float lat = ReadLatitude();
  EXPECT_FLOAT_EQ(lat, -42.0f);
  EXPECT_TRUE(Settings.LongitudePending);
  EXPECT_FLOAT_EQ(ReadLongitude(), 33.0f);
  // The next latitude question drops the pending longitude.
  SetScriptKeys("12\r");
  EXPECT_FLOAT_EQ(ReadLatitude(), 12.0f);
  EXPECT_FALSE(Settings.LongitudePending);
  EXPECT_EQ(Snapshot(), Map);
}

TEST_F(CursorTest, PickAtALongitudeQuestionGivesTheLongitude) {
  Settings.Interactive = true;
  // A Z command without answers places the cursor; then start it at (70, 20).
  Settings.Interactive = false;
  Settings.CommandBuffer = "Z ";
  Settings.ReadPos = 2;
  WindowCommand();
  Settings.Interactive = true;
  Settings.CursorX = 70.0f;
  Settings.CursorY = -20.0f;
  SetScriptKeys(Left + Left + "\r");
  EXPECT_FLOAT_EQ(ReadLongitude(), 69.0f);
}

TEST_F(CursorTest, TypedAnswersAndEmptyLines) {
  Settings.Interactive = true;
  SetScriptKeys("-10:30\r");
  EXPECT_FLOAT_EQ(ReadLatitude(), -10.5f);
  SetScriptKeys("\r");
  EXPECT_GE(ReadLatitude(), 9999.0f);
  SetScriptKeys("\x1b");
  EXPECT_GE(ReadLatitude(), 9999.0f);
  // Values above NoNumber are lowered to it.
  SetScriptKeys("1E9\r");
  EXPECT_FLOAT_EQ(ReadLatitude(), NoNumber);
}

}  // namespace
