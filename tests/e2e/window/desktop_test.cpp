// The viewer's window as a desktop user drives it, under a virtual X server:
// full screen by option and by Alt+Enter or F11 (keys that never reach the
// program), the pointer moving the cross-hair cursor and clicking for it,
// and Print Screen writing the screen as the next free GLOBRIXn.PNG. And a
// display that shows nothing is no display: the run goes headless.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graph_internal.h"
#include "testkit/status_screen.h"
#include "x_session.h"

namespace {

constexpr int ServerWidth = 1600;  // the X screen of every XTest
constexpr int ServerHeight = 1200;
const std::string Prompt = "message: / /a/c/d";
const std::string Readout = "message: Latitude: ";

class DesktopTest : public xsession::XTest {
 protected:
  // Starts globrix at scale 2 with a transcript; its window's id.
  std::string StartShown(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"--scale", "2", "--transcript", "t.txt"};
    args.insert(args.end(), extra.begin(), extra.end());
    StartGlobrix(args);
    std::string window = FindWindow();
    if (!window.empty()) XDo({"windowfocus", "--sync", window});
    return window;
  }

  // Screen pixels (x, y) of ref, from row firstRow down, against the X
  // screen at the middle of the band each has in a picture of width x
  // height at (left, top); the number that differ.
  static int WrongSamples(const testkit::Image& shot, const testkit::Image& ref, int left, int top, int width,
                          int height, int firstRow, std::string& first) {
    int wrong = 0;
    for (int y = firstRow; y < ref.Height; ++y)
      for (int x = 0; x < ref.Width; ++x) {
        int sx = left + int((x + 0.5) * width / ref.Width);
        int sy = top + int((y + 0.5) * height / ref.Height);
        uint32_t got = sx < shot.Width && sy < shot.Height ? shot.At(sx, sy) : 0xFFFFFFFFu;
        if (got != ref.At(x, y) && wrong++ == 0) {
          std::ostringstream text;
          text << "pixel " << x << "," << y << " is " << std::hex << got << ", not " << ref.At(x, y);
          first = text.str();
        }
      }
    return wrong;
  }

  // Takes screenshots until the picture is there; the wrong samples of the
  // last, and that last screenshot in shot.
  int WrongSamplesSoon(const testkit::Image& ref, int left, int top, int width, int height,
                       testkit::Image& shot) {
    std::string first;
    int wrong = -1;
    xsession::WaitUntil([&] {
      if (Screenshot(shot)) wrong = WrongSamples(shot, ref, left, top, width, height, 20, first);
      return wrong == 0;
    });
    EXPECT_EQ(wrong, 0) << first;
    return wrong;
  }
  int WrongSamplesSoon(const testkit::Image& ref, int left, int top, int width, int height) {
    testkit::Image shot;
    return WrongSamplesSoon(ref, left, top, width, height, shot);
  }

  std::string Title(const std::string& window) {
    std::string name = XDo({"getwindowname", window});
    while (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
  }
};

// A drawing that reaches the screen's edges, so that a picture cut off or
// misplaced shows.
void WriteDrawing(const std::string& dir) {
  testkit::WriteFile(dir + "/EDGE.MP1", "-79 -179\r\n79 179\r\n\r\n79 -179\r\n-79 179\r\n");
  testkit::WriteFile(dir + "/EDGE.LST", "EDGE 14\r\n");
  testkit::WriteFile(dir + "/T.CMD", "E\r\nP N\r\nZ -80 -180 80 180\r\nG 20 20\r\nL EDGE\r\nC 12\r\nD\r\n");
}

TEST_F(DesktopTest, AltEnterAndF11ToggleFullScreenAndReachNoCommand) {
  ASSERT_TRUE(StartWindowManager()) << "openbox did not start: " << testkit::ReadFile(Dir + "/openbox.err");
  WriteDrawing(Dir);
  testkit::RunResult headless = testkit::RunGlobrix({"--screenshot", "ref.png", "T.CMD"}, Dir);
  ASSERT_EQ(headless.ExitCode, 0) << headless.Stderr;
  testkit::Image ref;
  ASSERT_TRUE(testkit::ReadPng(Dir + "/ref.png", ref));
  std::string window = StartShown({"--screenshot", "end.png", "T.CMD"});
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(WaitForTranscript(Prompt));
  int x = 0, y = 0;
  ASSERT_TRUE(WaitForSize(window, 1280, 960, x, y));
  // A line is being typed while the window changes: a stray Enter would
  // end it early, a stray code would stand in it.
  XDo({"key", "x"});
  ASSERT_TRUE(WaitForTranscript("message: Enter name of command file"));
  XDo({"type", "--delay", "30", "ab"});
  XDo({"key", "alt+Return"});
  ASSERT_TRUE(WaitForSize(window, ServerWidth, ServerHeight, x, y));
  XDo({"key", "F11"});
  ASSERT_TRUE(WaitForSize(window, 1280, 960, x, y));
  XDo({"key", "F11"});
  ASSERT_TRUE(WaitForSize(window, ServerWidth, ServerHeight, x, y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  XDo({"type", "--delay", "30", "c"});
  XDo({"key", "Return"});
  ASSERT_TRUE(WaitForTranscript("message: Command file ABC.CMD not found"))
      << testkit::ReadFile(Dir + "/t.txt");
  auto prompts = [&] {
    int count = 0;
    for (const std::string& line : Transcript()) count += line.rfind(Prompt, 0) == 0 ? 1 : 0;
    return count;
  };
  const int promptsBefore = prompts();
  XDo({"key", "Escape"});  // the error's key wait
  ASSERT_TRUE(xsession::WaitUntil([&] { return prompts() > promptsBefore; }))
      << "the error's key wait did not end";
  // The picture fills the whole 4:3 screen: below the message lines, it is
  // the headless run's picture, and the ending's screenshot too.
  testkit::Image shot;
  ASSERT_EQ(WrongSamplesSoon(ref, 0, 0, ServerWidth, ServerHeight, shot), 0);
  // Back in a window, it has its size again (a frame's offsets are the
  // window manager's business, so the picture there is checked elsewhere).
  XDo({"key", "alt+KP_Enter"});
  ASSERT_TRUE(WaitForSize(window, 1280, 960, x, y));
  ASSERT_TRUE(xsession::SendDeleteWindow(DisplayName, window));
  ExpectFarewell(WaitForGlobrix());
  testkit::Image end;
  ASSERT_TRUE(testkit::ReadPng(Dir + "/end.png", end));
  std::string first;
  EXPECT_EQ(WrongSamples(shot, end, 0, 0, ServerWidth, ServerHeight, 20, first), 0) << first;
}

TEST_F(DesktopTest, TheFullscreenOptionOpensFullScreen) {
  ASSERT_TRUE(StartWindowManager());
  WriteDrawing(Dir);
  std::string window = StartShown({"--fullscreen", "T.CMD"});
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(WaitForTranscript(Prompt));
  int x = 0, y = 0;
  ASSERT_TRUE(WaitForSize(window, ServerWidth, ServerHeight, x, y));
  testkit::RunResult headless = testkit::RunGlobrix({"--screenshot", "ref.png", "T.CMD"}, Dir);
  ASSERT_EQ(headless.ExitCode, 0) << headless.Stderr;
  testkit::Image ref;
  ASSERT_TRUE(testkit::ReadPng(Dir + "/ref.png", ref));
  WrongSamplesSoon(ref, 0, 0, ServerWidth, ServerHeight);
  XDo({"key", "F11"});
  ASSERT_TRUE(WaitForSize(window, 1280, 960, x, y));
  XDo({"key", "q"});
  XDo({"key", "y"});
  ExpectFarewell(WaitForGlobrix());
}

// Key script for a headless run that takes the W cursor to pixel (column,
// row) with the keys alone and reads it out there: first to the top left
// corner (steps at the edge are refused), then ten and one pixel steps.
std::string CursorKeysTo(int column, int row) {
  std::string keys = "W";
  auto repeat = [&](const char* key, int times) {
    for (int i = 0; i < times; ++i) keys += key;
  };
  repeat("{C-Left}", 80);
  repeat("{Left}", 12);
  repeat("{C-Up}", 60);
  repeat("{Up}", 12);
  repeat("{C-Right}", column / 10);
  repeat("{Right}", column % 10);
  repeat("{C-Down}", row / 10);
  repeat("{Down}", row % 10);
  return keys + "{Idle}\\r{Idle}Qy";
}

// The last readout of a run of the keys above.
std::string KeyboardReadout(const std::string& dir, int column, int row) {
  testkit::RunResult run = testkit::RunGlobrix(
      {"--adapter", "ega", "--transcript", "k.txt", "--keys", CursorKeysTo(column, row)}, dir);
  EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
  std::string last;
  for (const std::string& line : testkit::ReadLines(dir + "/k.txt"))
    if (line.rfind(Readout, 0) == 0) last = line;
  std::remove((dir + "/k.txt").c_str());
  return last;
}

// Degrees from the longitude of a readout ("D:MM:SS", maybe a minus sign).
double ReadoutLongitude(const std::string& line) {
  size_t at = line.find("Longitude: ");
  if (at == std::string::npos) return NAN;
  const char* text = line.c_str() + at + 11;
  bool negative = *text == '-';
  int d = 0, m = 0, s = 0;
  if (std::sscanf(text + (negative ? 1 : 0), "%d:%d:%d", &d, &m, &s) != 3) return NAN;
  double value = d + m / 60.0 + s / 3600.0;
  return negative ? -value : value;
}

TEST_F(DesktopTest, ThePointerMovesTheCursorAndClicksAnswerForIt) {
  struct Pick {
    int Column, Row;
    const char* Ending;  // how the cursor session ends: a click or a key
  };
  const Pick picks[] = {{100, 50, "click 1"}, {517, 301, "click 3"}, {639, 349, "key Escape"}};
  // What the keys alone read out at each pixel: the pointer must give the same.
  std::vector<std::string> expected;
  for (const Pick& p : picks) {
    expected.push_back(KeyboardReadout(Dir, p.Column, p.Row));
    // The default Mercator window: 400 degrees of longitude over 639 columns.
    EXPECT_NEAR(ReadoutLongitude(expected.back()), -200.0 + p.Column * 400.0 / 639.0, 1.0 / 3600)
        << expected.back();
  }
  // EGA rows are 960/350 window pixels high at scale 2: bands of 2 and 3.
  testkit::RunResult reference =
      testkit::RunGlobrix({"--adapter", "ega", "--screenshot", "ref.png", "--keys", "Qy"}, Dir);
  ASSERT_EQ(reference.ExitCode, 0);
  std::string window = StartShown({"--adapter", "ega", "--screenshot", "end.png"});
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(WaitForTranscript(Prompt));
  int x = 0, y = 0;
  ASSERT_TRUE(WaitForSize(window, 1280, 960, x, y));
  // The middle of screen pixel (column, row) in the window.
  auto pointAt = [&](int column, int row) {
    XDo({"mousemove", "--window", window, std::to_string(int((column + 0.5) * 2)),
         std::to_string(int((row + 0.5) * 960 / 350))});
  };

  // Without the cursor the pointer does nothing: a right click would be Esc
  // (the quit question), a left click Enter.
  pointAt(300, 200);
  XDo({"click", "3"});
  XDo({"click", "1"});
  pointAt(10, 10);

  for (size_t i = 0; i < std::size(picks); ++i) {
    const Pick& p = picks[i];
    SCOPED_TRACE(std::to_string(p.Column) + "," + std::to_string(p.Row));
    size_t prompts = Lines(Prompt).size(), readouts = Lines(Readout).size();
    XDo({"key", "w"});
    // W reads out the middle of the map twice of its own, the second time
    // just before it takes the pointer: a move before then goes unseen.
    ASSERT_TRUE(WaitForLines(Readout, readouts + 2)) << "W showed no readout";
    pointAt(p.Column, p.Row);
    bool found = xsession::WaitUntil([&] {
      std::vector<std::string> lines = Lines(Readout);
      return std::find(lines.begin() + long(readouts), lines.end(), expected[i]) != lines.end();
    });
    ASSERT_TRUE(found) << "the readouts after the pointer moved are not " << expected[i] << ": the last is "
                       << Lines(Readout).back();
    std::string ending = p.Ending;
    if (ending.rfind("click ", 0) == 0)
      XDo({"click", ending.substr(6)});
    else
      XDo({"key", ending.substr(4)});
    ASSERT_TRUE(WaitForLines(Prompt, prompts + 1)) << "the cursor did not end on " << ending;
  }
  XDo({"key", "q"});
  XDo({"key", "y"});
  ExpectFarewell(WaitForGlobrix());
  EXPECT_EQ(Lines("message: Do you really want to quit?").size(), 1u) << "a click reached the command prompt";

  // Every cross-hair is gone again: the screen is as before the first W.
  testkit::Image before, after;
  ASSERT_TRUE(testkit::ReadPng(Dir + "/ref.png", before));
  ASSERT_TRUE(testkit::ReadPng(Dir + "/end.png", after));
  EXPECT_TRUE(before.Pixels == after.Pixels);
}

// Which cells of a 640x400 text-screen picture differ from rows drawn in
// the 8x16 font, grey on black.
int WrongTextCells(const testkit::Image& image, const std::vector<std::string>& rows) {
  const uint8_t* font = Font8x16();
  int wrong = 0;
  for (int row = 0; row < 25; ++row) {
    std::string text = row < int(rows.size()) ? rows[size_t(row)] : "";
    text.resize(80, ' ');
    for (int col = 0; col < 80; ++col) {
      const uint8_t* glyph = font + uint8_t(text[size_t(col)]) * 16;
      bool same = true;
      for (int gy = 0; gy < 16; ++gy)
        for (int gx = 0; gx < 8; ++gx) {
          uint32_t want = (glyph[gy] & (0x80 >> gx)) ? 0xAAAAAAu : 0;
          same = same && image.At(col * 8 + gx, row * 16 + gy) == want;
        }
      if (!same) ++wrong;
    }
  }
  return wrong;
}

TEST_F(DesktopTest, PrintScreenWritesTheScreenAsTheNextFreePng) {
  WriteDrawing(Dir);
  testkit::WriteFile(Dir + "/GLOBRIX1.PNG", "taken");
  // A link to nothing is a name taken too: the snapshot never goes through it.
  ASSERT_EQ(symlink("ELSEWHERE.PNG", (Dir + "/GLOBRIX2.PNG").c_str()), 0);
  std::string window = StartShown({"--screenshot", "end.png", "T.CMD"});
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(WaitForTranscript(Prompt));
  XDo({"key", "Print"});
  testkit::Image snapshot;
  xsession::WaitUntil([&] { return testkit::ReadPng(Dir + "/GLOBRIX3.PNG", snapshot); });
  ASSERT_GT(snapshot.Width, 0) << "no GLOBRIX3.PNG";
  std::string title;
  xsession::WaitUntil([&] { return (title = Title(window)) == "GLOBRIX 2.0 - wrote GLOBRIX3.PNG"; });
  EXPECT_EQ(title, "GLOBRIX 2.0 - wrote GLOBRIX3.PNG");
  EXPECT_EQ(testkit::ReadFile(Dir + "/GLOBRIX1.PNG"), "taken");
  EXPECT_FALSE(testkit::FileExists(Dir + "/ELSEWHERE.PNG")) << "written through GLOBRIX2.PNG";

  // On a text screen it is the text screen that is written.
  XDo({"key", "m"});
  ASSERT_TRUE(WaitForTranscript("text:     map files:"));
  ASSERT_TRUE(WaitForTranscript(std::string("text: ") + testkit::PauseLine));
  XDo({"key", "Print"});
  testkit::Image text;
  xsession::WaitUntil([&] { return testkit::ReadPng(Dir + "/GLOBRIX4.PNG", text); });
  ASSERT_EQ(text.Width, 640);
  ASSERT_EQ(text.Height, 400);
  std::vector<std::string> rows;
  for (const std::string& line : Transcript())
    if (line.rfind("text: ", 0) == 0 && line.find("Hit any key") == std::string::npos)
      rows.push_back(line.substr(6));
  rows.resize(24);
  rows.push_back(std::string(49, ' ') + "Hit any key to continue... ");
  EXPECT_EQ(WrongTextCells(text, rows), 0);
  XDo({"key", "Escape"});

  // The title comes back after a few seconds; the program noticed nothing.
  xsession::WaitUntil([&] { return (title = Title(window)) == "GLOBRIX 2.0"; });
  EXPECT_EQ(title, "GLOBRIX 2.0");
  ASSERT_TRUE(xsession::SendDeleteWindow(DisplayName, window));
  ExpectFarewell(WaitForGlobrix());
  EXPECT_TRUE(Lines("message: ERROR").empty());
  testkit::Image end;
  ASSERT_TRUE(testkit::ReadPng(Dir + "/end.png", end));
  EXPECT_EQ(snapshot.Width, end.Width);
  EXPECT_EQ(snapshot.Height, end.Height);
  EXPECT_TRUE(snapshot.Pixels == end.Pixels) << "GLOBRIX3.PNG is not the screen";
}

// A DISPLAY with no X server behind it, or a video driver that shows
// nothing: the run goes headless at once, says so once, and ends by itself.
TEST(DeadDisplay, ADeadDisplayRunsHeadless) {
  struct Case {
    const char* Display;
    const char* Driver;  // SDL_VIDEODRIVER, nullptr to leave it unset
  };
  const Case cases[] = {{":65123", nullptr}, {":65123", "offscreen"}, {":65123", "dummy"}};
  for (const Case& c : cases) {
    std::string name = std::string(c.Display) + " " + (c.Driver ? c.Driver : "(any driver)");
    std::string dir = testkit::MakeTempDir("deaddisplay");
    unsetenv("WAYLAND_DISPLAY");
    if (c.Driver)
      setenv("SDL_VIDEODRIVER", c.Driver, 1);
    else
      unsetenv("SDL_VIDEODRIVER");
    // No keys: in a window nobody sees, the program would wait for ever.
    pid_t pid = xsession::Spawn({GLOBRIX_BINARY, "--screenshot", "s.png"}, c.Display, dir, dir + "/out.txt",
                                dir + "/err.txt");
    int code = xsession::WaitFor(pid, xsession::HungSeconds);
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(code, 0) << name << (code == -1 ? ": it hung" : "");
    std::string err = testkit::ReadFile(dir + "/err.txt");
    std::string note = "globrix: no display available, running headless\n";
    EXPECT_EQ(err, note) << name;
    std::vector<std::string> out = testkit::ReadLines(dir + "/out.txt");
    ASSERT_FALSE(out.empty()) << name;
    EXPECT_EQ(out.back(), "Thanks for calling.") << name;
    EXPECT_TRUE(testkit::FileExists(dir + "/s.png")) << name;
  }
}

}  // namespace
