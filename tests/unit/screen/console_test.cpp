// The console over the map: messages, questions, line input, cursor lines,
// dotted lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/graph.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/keyboard_internal.h"
#include "screen/console.h"
#include "screen/screen_state.h"
#include "testkit/screen.h"

namespace {

using testkit::Snapshot;

// Something map-like under the console: every pixel differs from its
// neighbours, so a misplaced put shows.
void DrawMap() {
  // The colour runs 0 to 15 and steps by 1 along a row and by 2 down a column, so a shift by one
  // pixel in either direction changes the snapshot. For example (5,8) gives 21 % 16 = 5.
  testkit::DrawPattern([](int x, int y) { return (x + 2 * y) % 16; });
}

// Scripted extended keys begin with a zero byte. A string made from a plain literal would end at
// that byte, so the codes are appended one at a time.
std::string Keys(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s += char(c);
  return s;
}

class ConsoleTest : public testkit::VgaScreenTest<> {
 protected:
  // A message left by an earlier test is cleared before the map is drawn, because clearing puts
  // saved pixels back and would spoil a fresh map. The snapshot comes last and holds the untouched
  // picture.
  void SetUp() override {
    ResetKeyboard();
    ClearMessage();
    ClearDevice();
    DrawMap();
    Map = Snapshot();
  }
  // One colour per byte, row after row, so pixel (x,y) is at y * 640 + x.
  std::vector<uint8_t> Map;
};

TEST_F(ConsoleTest, MessageOverMapThenClearLeavesTheMap) {
  ShowMessage("/ /a/c/d/e/g/h/l/m/n/p/q/s/w/x/z (? For help):");
  std::vector<uint8_t> shown = Snapshot();
  EXPECT_FALSE(shown == Map);
  // The line is cleared to the background behind the text, width x height.
  int w = TextWidth("/ /a/c/d/e/g/h/l/m/n/p/q/s/w/x/z (? For help):");
  // The map has colour 5 at this pixel, so a 0 here can only come from the clearing.
  EXPECT_EQ(shown[size_t(8) * 640 + 5], 0);  // row 8 is inside (0,0)-(w,8)
  EXPECT_EQ(shown[size_t(9) * 640 + 5], Map[size_t(9) * 640 + 5]);
  EXPECT_EQ(shown[size_t(w + 1)], Map[size_t(w + 1)]);
  ClearMessage();
  EXPECT_TRUE(Snapshot() == Map);
  // The save pointer doubles as the sign that a message is up; null means nothing is left to put
  // back.
  EXPECT_EQ(Screen.MessageSave, nullptr);
}

TEST_F(ConsoleTest, NewMessageFirstPutsBackTheOldOne) {
  ShowMessage("a rather long message that covers much of the map");
  ShowMessage("short");
  std::vector<uint8_t> shown = Snapshot();
  int w = TextWidth("short");
  // Right of the short text the map must be back already. If the second message saved its
  // background before the first was removed, the final clear would bring the old text back.
  for (int x = w + 1; x < 400; ++x) ASSERT_EQ(shown[size_t(x)], Map[size_t(x)]) << x;
  ClearMessage();
  EXPECT_TRUE(Snapshot() == Map);
}

TEST_F(ConsoleTest, WideMessageIsClippedAtTheScreenEdge) {
  // At 8 pixels a letter this needs 1600 pixels on a 640 pixel row, so both the save and the
  // restore have to stop at the edge.
  std::string wide(200, 'W');
  ShowMessage(wide);
  ClearMessage();
  EXPECT_TRUE(Snapshot() == Map);
  EXPECT_TRUE(HeapCheck());
}

TEST_F(ConsoleTest, MessageWithoutMemoryIsShownAnyway) {
  uint32_t budget = 600u * 1024u;
  // The full budget less what is still free equals what is in use, so from here on an allocation
  // finds no room.
  SetHeapBudget(budget - MemAvail());  // nothing left
  ShowMessage("no room for what lies under me");
  EXPECT_EQ(Screen.MessageSave, nullptr);
  EXPECT_FALSE(Snapshot() == Map);
  ClearMessage();  // nothing to put back, and no crash
  SetHeapBudget(budget);
  EXPECT_TRUE(HeapCheck());
}

TEST_F(ConsoleTest, ShowErrorWaitsForOneKeyAndStays) {
  // The error takes the "a". The "b" must still be there afterwards, which shows that one key was
  // read and no more.
  SetScriptKeys("ab");
  ShowError("ERROR: unknown command");
  EXPECT_NE(Screen.MessageSave, nullptr);
  EXPECT_EQ(ReadKey(), 'b');
  ClearMessage();
  EXPECT_TRUE(Snapshot() == Map);
}

TEST_F(ConsoleTest, AskYesNoAnswers) {
  // Esc and Ctrl-C count as yes. Keys that are no answer are passed over: "q z\rn" skips four keys
  // and ends at the n.
  struct Case {
    std::string Keys;
    bool Yes;
  } cases[] = {{"y", true},  {"Y", true},  {"\x1b", true},    {"\x03", true},
               {"n", false}, {"N", false}, {"q z\rn", false}, {"12y", true}};
  for (const Case& c : cases) {
    // The K is a marker. If the question read too many keys it would be gone, and if it read too
    // few another key would come back in its place.
    SetScriptKeys(c.Keys + "K");
    EXPECT_EQ(AskYesNo("Do you really want to quit?"), c.Yes) << c.Keys;
    EXPECT_EQ(ReadKey(), 'K') << c.Keys;
    EXPECT_TRUE(Snapshot() == Map) << "the question is gone: " << c.Keys;
  }
}

TEST_F(ConsoleTest, CheckQuitKey) {
  // Q, Esc and Ctrl-C ask the question at once. Another key only pauses, and the key after it is
  // then judged the same way: in "xqy" x pauses, q asks and y confirms, while in "xa" the a simply
  // goes on.
  struct Case {
    std::string Keys;
    bool Quit;
  } cases[] = {{"qy", true},  {"Qn", false},  {"\x1by", true},     {"\x03y", true}, {"xa", false},
               {"xqy", true}, {"xqn", false}, {"x\x1b\x1b", true}, {" b", false}};
  for (const Case& c : cases) {
    SetScriptKeys(c.Keys + "K");
    EXPECT_EQ(CheckQuitKey(), c.Quit) << c.Keys;
    EXPECT_EQ(ReadKey(), 'K') << c.Keys;
  }
  ResetKeyboard();
  SetScriptKeys("");
  EXPECT_FALSE(CheckQuitKey());  // no key waiting: at once
}

struct LineCase {
  std::string Keys;
  int MaxLength;
  // False means that an extended key was pressed on an empty line. Esc and Ctrl-C return true with
  // an empty text, so a caller can tell the two apart.
  bool Result;
  std::string Text;
};

TEST_F(ConsoleTest, ReadLineTable) {
  const LineCase cases[] = {
      {"ABCDEFGHIJKLMNO", 15, true, "ABCDEFGHIJKLMNO"},  // ends at 15 without Enter
      {"world.lst\r", 63, true, "world.lst"},
      {"O", 1, true, "O"},
      {"12", 2, true, "12"},
      {"ab\bc\r", 63, true, "ac"},
      {"\b\bx\r", 63, true, "x"},
      {"a b\tc\r", 63, true, "abc"},  // blanks and control keys are ignored
      {"abc\x1b", 63, true, ""},
      {"abc\x03", 63, true, ""},
      {"\r", 63, true, ""},
      {Keys({0, 72}), 63, false, ""},
      {Keys({0, 75}), 63, false, ""},
      {Keys({0, 77}), 63, false, ""},
      {Keys({0, 80}), 63, false, ""},
      {Keys({0, 141}), 63, false, ""},
      {Keys({0, 115}), 63, false, ""},
      {Keys({0, 116}), 63, false, ""},
      {Keys({0, 145}), 63, false, ""},
      {Keys({0, 59, 'x', '\r'}), 63, true, "x"},        // F1 is ignored
      {Keys({'a', 0, 72, 'b', '\r'}), 63, true, "ab"},  // cursor key on a non-empty line
      {Keys({'a', 8, 0, 80}), 63, false, ""},           // emptied again by Backspace
      {Keys({0, 13, 'z', '\r'}), 63, true, "z"},        // a scan code is not Enter
  };
  for (const LineCase& c : cases) {
    SetScriptKeys(c.Keys + "K");
    // The old content must be replaced even when the line is given up, so the cases that expect an
    // empty text would fail if it were left alone.
    String255 text = "old";
    bool result = ReadLine(text, uint8_t(c.MaxLength));
    EXPECT_EQ(result, c.Result) << "keys " << c.Keys.size();
    EXPECT_EQ(text.Str(), c.Text) << "keys for " << c.Text;
    EXPECT_EQ(ReadKey(), 'K') << "the line takes exactly its keys: " << c.Text;
    EXPECT_TRUE(Snapshot() == Map) << "the field is put back: " << c.Text;
  }
}

TEST_F(ConsoleTest, ReadLineEchoesOnTheInputLine) {
  // Without memory for the field's capture the echo stays on the screen.
  uint32_t budget = 600u * 1024u;
  ClearDevice();
  SetHeapBudget(budget - MemAvail());
  SetScriptKeys("AB\r");
  String255 text;
  EXPECT_TRUE(ReadLine(text, 5));
  SetHeapBudget(budget);
  EXPECT_EQ(text.Str(), "AB");
  std::vector<uint8_t> typed = Snapshot();
  ClearDevice();
  // The input line is the second text row, at y = 8. Comparing whole screens also shows that no
  // cursor mark or other trace stays behind.
  OutTextXY(0, 8, "AB");
  EXPECT_TRUE(Snapshot() == typed);
}

TEST_F(ConsoleTest, CursorLinesToggle) {
  ToggleCursorRow(100);
  std::vector<uint8_t> once = Snapshot();
  for (int x = 0; x < 640; ++x) {
    size_t i = size_t(100) * 640 + size_t(x);
    // The line is drawn by exclusive or with 15, so colour 5 turns into 10 and a second toggle
    // turns it back. No save of the background is needed.
    ASSERT_EQ(once[i], Map[i] ^ 15) << x;
    ASSERT_EQ(once[i + 640], Map[i + 640]) << "the second row is empty: " << x;
  }
  ToggleCursorRow(100);
  EXPECT_TRUE(Snapshot() == Map);
  ToggleCursorColumn(320);
  once = Snapshot();
  for (int y = 0; y < 480; ++y) {
    size_t i = size_t(y) * 640 + 320;
    ASSERT_EQ(once[i], Map[i] ^ 15) << y;
    ASSERT_EQ(once[i + 1], Map[i + 1]) << y;
  }
  ToggleCursorColumn(320);
  EXPECT_TRUE(Snapshot() == Map);
}

struct DotCase {
  int X1, Y1, X2, Y2;
  bool PhaseIn;
  std::set<std::pair<int, int>> Plotted;
  // The phase flips once per step, so it comes back unchanged after an even number of steps and
  // inverted after an odd number.
  bool PhaseOut;
};

TEST_F(ConsoleTest, DottedLineTable) {
  // The end point is never plotted. From (0,0) to (4,0) there are four steps, with dots at 0 and
  // 2. A diagonal moves in x and y separately, so (0,0) to (2,2) also takes four steps and dots
  // (0,0) and (1,1). A line without length plots nothing and keeps the phase.
  const DotCase cases[] = {
      {0, 0, 4, 0, true, {{0, 0}, {2, 0}}, true},        {0, 0, 4, 0, false, {{1, 0}, {3, 0}}, false},
      {4, 0, 0, 0, true, {{4, 0}, {2, 0}}, true},        {0, 0, 0, 3, false, {{0, 1}}, true},
      {0, 0, 2, 2, true, {{0, 0}, {1, 1}}, true},        {5, 5, 5, 5, true, {}, true},
      {10, 10, 7, 10, true, {{10, 10}, {8, 10}}, false},
  };
  Screen.DrawColour = 15;
  for (const DotCase& c : cases) {
    ClearDevice();
    bool phase = c.PhaseIn;
    DrawDottedLine(c.X1, c.Y1, c.X2, c.Y2, phase);
    std::vector<uint8_t> shot = Snapshot();
    std::set<std::pair<int, int>> plotted;
    for (size_t i = 0; i < shot.size(); ++i) {
      if (shot[i] != 0) {
        EXPECT_EQ(shot[i], 15);
        plotted.insert({int(i % 640), int(i / 640)});
      }
    }
    EXPECT_EQ(plotted, c.Plotted) << c.X1 << "," << c.Y1 << " to " << c.X2 << "," << c.Y2;
    EXPECT_EQ(phase, c.PhaseOut) << c.X1 << "," << c.Y1 << " to " << c.X2 << "," << c.Y2;
  }
}

TEST_F(ConsoleTest, DottedLinesJoinEvenly) {
  // Two pieces drawn one after the other dot like one line.
  ClearDevice();
  Screen.DrawColour = 15;
  bool phase = true;
  DrawDottedLine(0, 0, 5, 0, phase);
  // The first piece dots 0, 2 and 4 and hands over a false phase after five steps. The second
  // therefore skips the shared point 5 and dots 6 and 8.
  DrawDottedLine(5, 0, 10, 0, phase);
  std::vector<uint8_t> shot = Snapshot();
  for (int x = 0; x < 10; ++x) EXPECT_EQ(shot[size_t(x)] != 0, x % 2 == 0) << x;
}

}  // namespace
