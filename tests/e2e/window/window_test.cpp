// The viewer in its window under a virtual X server, driven as a user
// drives it: typed lines reach the commands, the text screens look right,
// the picture matches a headless run's, and every ending (quit, closing
// the window, a signal) runs the exit chain (farewell on standard output).
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graph_internal.h"
#include "testkit/status_screen.h"
#include "x_session.h"

namespace {

constexpr int Scale = 2;
constexpr uint32_t Grey = 0xAAAAAA;

class WindowTest : public xsession::XTest {
 protected:
  // Starts globrix at a known scale with a transcript; its window's id.
  std::string StartShown(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"--scale", std::to_string(Scale), "--transcript", "t.txt"};
    args.insert(args.end(), extra.begin(), extra.end());
    StartGlobrix(args);
    std::string window = FindWindow();
    if (!window.empty()) XDo({"windowfocus", "--sync", window});
    return window;
  }

  // Compares the X screen with a picture placed at (x, y), each of its
  // pixels a scale x scale block, from row firstRow down; the wrong pixels,
  // the first of them described in first.
  static int ComparePicture(const testkit::Image& shot, const testkit::Image& ref, int x, int y, int scale,
                            int firstRow, std::string& first) {
    if (x < 0 || y < 0 || shot.Width < x + ref.Width * scale || shot.Height < y + ref.Height * scale) {
      first = "the picture does not lie on the screen";
      return -1;
    }
    int wrong = 0;
    for (int py = firstRow; py < ref.Height; ++py)
      for (int px = 0; px < ref.Width; ++px)
        for (int d = 0; d < scale * scale; ++d) {
          uint32_t got = shot.At(x + px * scale + d % scale, y + py * scale + d / scale);
          if (got != ref.At(px, py) && wrong++ == 0) {
            std::ostringstream text;
            text << "pixel " << px << "," << py << " is " << std::hex << got << ", not " << ref.At(px, py);
            first = text.str();
          }
        }
    return wrong;
  }

  // Takes screenshots until the picture is there (the window may still be
  // catching up with an event); the wrong pixels of the last.
  int WrongPixelsSoon(const testkit::Image& ref, int x, int y, int scale) {
    std::string first;
    int wrong = -1;
    xsession::WaitUntil([&] {
      testkit::Image shot;
      if (Screenshot(shot)) wrong = ComparePicture(shot, ref, x, y, scale, 10, first);
      return wrong == 0;
    });
    EXPECT_EQ(wrong, 0) << first;
    return wrong;
  }

  // True once the X screen shows a pixel of colour rgb.
  bool Shows(uint32_t rgb) {
    testkit::Image shot;
    return Screenshot(shot) && std::find(shot.Pixels.begin(), shot.Pixels.end(), rgb) != shot.Pixels.end();
  }
};

TEST_F(WindowTest, QuitTypedInTheWindowEndsWithTheFarewell) {
  std::string window = StartShown();
  ASSERT_FALSE(window.empty()) << "no window titled GLOBRIX 2.0";
  // Keys typed during the title screen's pause wait in the queue.
  XDo({"key", "q"});
  XDo({"key", "y"});
  ExpectFarewell(WaitForGlobrix());
}

// A key typed in the window reaches a drawing under way: the drawing looks
// at the window while it works. The list here would take many minutes to
// draw; Esc asks at once, yes stops it, and Q then asks again in the main loop.
TEST_F(WindowTest, AKeyTypedInTheWindowStopsADrawing) {
  std::string map;
  auto put = [&map](int a, int b) {
    map.push_back(char(a & 0xFF));
    map.push_back(char((a >> 8) & 0xFF));
    map.push_back(char(b & 0xFF));
    map.push_back(char((b >> 8) & 0xFF));
  };
  put(-17000, 0);  // bounds: west -170, south 0, east 170, north 80
  put(17000, 8000);
  for (int line = 0; line < 400; ++line)
    for (int i = 0; i < 5000; ++i)
      put(-17000 + i * 34000 / 4999, (i == 0 ? 20000 : 0) + 100 + (line * 19 + i) % 7800);
  testkit::WriteFile(Dir + "/BIG.MP0", map);
  std::string list;
  for (int i = 0; i < 20000; ++i) list += "BIG.MP0 14\r\n";
  testkit::WriteFile(Dir + "/BIG.LST", list);
  testkit::WriteFile(Dir + "/BIG.CMD", "Z -80 -180 80 180\r\nP N\r\nL BIG\r\nD\r\n");
  std::string window = StartShown({"BIG.CMD"});
  ASSERT_FALSE(window.empty()) << "no window titled GLOBRIX 2.0";
  // The title screen's pause, then the drawing: its first yellow lines are
  // on the screen.
  uint32_t rgb[16];
  GraphColours(rgb);
  ASSERT_TRUE(xsession::WaitUntil([&] { return Shows(rgb[14]); })) << "the drawing did not begin";
  XDo({"key", "--window", window, "Escape"});
  ASSERT_TRUE(WaitForTranscript("message: Do you really want to quit?"));
  XDo({"key", "--window", window, "y"});
  ASSERT_TRUE(WaitForTranscript("message: / /a/c/d")) << "the drawing did not stop";
  XDo({"key", "--window", window, "q"});
  XDo({"key", "--window", window, "y"});
  ExpectFarewell(WaitForGlobrix());
  const std::vector<std::string> transcript = Transcript();
  EXPECT_EQ(std::count(transcript.begin(), transcript.end(), "message: Do you really want to quit?"), 2);
}

TEST_F(WindowTest, ScriptedKeysComeFirstInTheWindowToo) {
  StartGlobrix({"--keys", "qy", "--transcript", "t.txt"});
  ExpectFarewell(WaitForGlobrix());
  std::vector<std::string> transcript = Transcript();
  ASSERT_FALSE(transcript.empty());
  EXPECT_EQ(transcript.back(), "stdout: Thanks for calling.");
}

// The window shows an error itself: it stays off standard error, and the
// user's quit still ends with exit code 0.
TEST_F(WindowTest, AnErrorShownInTheWindowKeepsExitCodeZero) {
  StartGlobrix({"--keys", "Bxqy", "--transcript", "t.txt"});
  ExpectFarewell(WaitForGlobrix());
  const std::vector<std::string> transcript = Transcript();
  EXPECT_EQ(std::count(transcript.begin(), transcript.end(), "message: ERROR: unknown command"), 1);
  EXPECT_EQ(testkit::ReadFile(Dir + "/err.txt").find("globrix: ERROR"), std::string::npos);
}

TEST_F(WindowTest, TheDefaultScaleIsTwoOnALargeDesktop) {
  StartGlobrix();  // the X screen is 1600x1200
  std::string window = FindWindow();
  ASSERT_FALSE(window.empty());
  int x = 0, y = 0;
  EXPECT_TRUE(WaitForSize(window, 1280, 960, x, y));
  ASSERT_TRUE(xsession::SendDeleteWindow(DisplayName, window));
  ExpectFarewell(WaitForGlobrix());
}

TEST_F(WindowTest, TerminationSignalRunsTheExitChain) {
  StartGlobrix();
  ASSERT_FALSE(FindWindow().empty());
  kill(Program, SIGTERM);
  int code = WaitForGlobrix();
  EXPECT_EQ(code, 128 + SIGTERM);
  std::vector<std::string> out = Stdout();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), "Thanks for calling.");
}

TEST_F(WindowTest, ClosingTheWindowDuringTheTitleEndsThroughTheExitChain) {
  std::string window = StartShown({"--screenshot", "end.png"});
  ASSERT_FALSE(window.empty());
  // The window appears with the title screen, during its two-second pause.
  ASSERT_TRUE(xsession::SendDeleteWindow(DisplayName, window));
  ExpectFarewell(WaitForGlobrix());
  EXPECT_TRUE(testkit::FileExists(Dir + "/end.png"));
  std::vector<std::string> transcript = Transcript();
  ASSERT_FALSE(transcript.empty());
  EXPECT_EQ(transcript.back(), "stdout: Thanks for calling.");
}

// The X server dies under a running session: the run ends as when its
// window is closed, through the exit chain, with every output asked for,
// and says why on standard error.
TEST_F(WindowTest, ALostDisplayEndsThroughTheExitChainWithEveryOutput) {
  testkit::WriteFile(Dir + "/INNER.CMD", "G 10 10\r\nC 3\r\n");
  testkit::RunResult headless = testkit::RunGlobrix({"--screenshot", "ref.png", "INNER.CMD"}, Dir);
  ASSERT_EQ(headless.ExitCode, 0) << headless.Stderr;
  std::string window = StartShown({"--screenshot", "end.png", "--svg", "end.svg", "--record", "REC.CMD"});
  ASSERT_FALSE(window.empty());
  XDo({"key", "x"});
  ASSERT_TRUE(WaitForTranscript("message: Enter name of command file"));
  XDo({"type", "--delay", "30", "inner"});
  XDo({"key", "Return"});
  // The record has the line once the command file has run.
  ASSERT_TRUE(xsession::WaitUntil([&] { return testkit::ReadFile(Dir + "/REC.CMD") == "X inner\r\n"; }))
      << testkit::ReadFile(Dir + "/REC.CMD");
  kill(-Server, SIGKILL);
  xsession::WaitFor(Server, xsession::HungSeconds);
  Server = -1;
  int code = WaitForGlobrix();
  EXPECT_EQ(code, 1);
  EXPECT_EQ(testkit::ReadFile(Dir + "/err.txt"),
            "globrix: the display went away; the run ends as when the window is closed\n");
  EXPECT_EQ(testkit::ReadFile(Dir + "/out.txt"), testkit::Farewell);
  EXPECT_EQ(Transcript().back(), "stdout: Thanks for calling.");
  EXPECT_EQ(testkit::ReadFile(Dir + "/REC.CMD"), "X inner\r\n");
  testkit::Image ref, end;
  ASSERT_TRUE(testkit::ReadPng(Dir + "/ref.png", ref));
  ASSERT_TRUE(testkit::ReadPng(Dir + "/end.png", end)) << "no screenshot";
  ASSERT_EQ(end.Width, ref.Width);
  ASSERT_EQ(end.Height, ref.Height);
  // Below the message lines, the picture is the command file's.
  int wrong = 0;
  for (int y = 20; y < ref.Height; ++y)
    for (int x = 0; x < ref.Width; ++x) wrong += end.At(x, y) != ref.At(x, y);
  EXPECT_EQ(wrong, 0);
  std::string svg = testkit::ReadFile(Dir + "/end.svg");
  EXPECT_NE(svg.find("</svg>"), std::string::npos) << "no whole SVG picture";
}

TEST_F(WindowTest, ClosingTheWindowOnATextScreenEndsThroughTheExitChain) {
  std::string window = StartShown();
  ASSERT_FALSE(window.empty());
  XDo({"key", "m"});
  ASSERT_TRUE(WaitForTranscript("text: GLOBRIX 2.0 (coprocessor version)"));
  ASSERT_TRUE(xsession::SendDeleteWindow(DisplayName, window));
  ExpectFarewell(WaitForGlobrix());
}

TEST_F(WindowTest, ATypedLineWithShiftedCharactersReachesTheCommand) {
  std::string window = StartShown();
  ASSERT_FALSE(window.empty());
  XDo({"key", "x"});
  ASSERT_TRUE(WaitForTranscript("message: Enter name of command file"));
  // ReadLine takes 33..126; the command upper-cases the name.
  XDo({"type", "--delay", "30", "a!B#9:z?~%"});
  XDo({"key", "Return"});
  ASSERT_TRUE(WaitForTranscript("message: Command file A!B#9:Z?~%.CMD not found"))
      << testkit::ReadFile(Dir + "/REC.CMD");
  XDo({"key", "Escape"});  // the error waits for a key
  XDo({"key", "Escape"});  // Esc quits; the question takes Esc as yes
  XDo({"key", "Escape"});
  ExpectFarewell(WaitForGlobrix());
}

// The status screen against the transcript's lines drawn with the 8x16 font:
// every cell of every row the status wrote, and the pause at row 25. Square
// pixels make each font pixel one block of the window.
TEST_F(WindowTest, StatusScreenIsDrawnInTheTextFont) {
  std::string window = StartShown({"--aspect", "square"});
  ASSERT_FALSE(window.empty());
  XDo({"key", "m"});
  ASSERT_TRUE(WaitForTranscript("text: Directories used for"));
  ASSERT_TRUE(WaitForTranscript("text:     map files:"));
  ASSERT_TRUE(WaitForTranscript(std::string("text: ") + testkit::PauseLine));
  int x = 0, y = 0;
  ASSERT_TRUE(WaitForSize(window, 640 * Scale, 400 * Scale, x, y));

  std::vector<std::string> rows;
  // The pause stands at row 25, not after the last line.
  for (const std::string& line : Transcript())
    if (line.rfind("text: ", 0) == 0 && line.find("Hit any key") == std::string::npos)
      rows.push_back(line.substr(6));
  ASSERT_GE(rows.size(), 15u);
  rows.resize(24);
  rows.push_back(std::string(49, ' ') + "Hit any key to continue... ");

  const uint8_t* font = Font8x16();
  // The wrong font pixels of a screenshot, the first few reported when asked.
  int lit = 0;
  auto wrongIn = [&](const testkit::Image& shot, bool report) {
    int wrong = 0;
    lit = 0;
    if (shot.Width < x + 640 * Scale || shot.Height < y + 400 * Scale) return -1;
    for (int row = 0; row < 25; ++row) {
      std::string text = rows[size_t(row)];
      text.resize(80, ' ');
      for (int col = 0; col < 80; ++col) {
        if (row == 24 && col == 76) continue;  // the blinking cursor
        const uint8_t* glyph = font + uint8_t(text[size_t(col)]) * 16;
        for (int gy = 0; gy < 16; ++gy)
          for (int gx = 0; gx < 8; ++gx) {
            uint32_t want = (glyph[gy] & (0x80 >> gx)) ? Grey : 0;
            uint32_t got = shot.At(x + (col * 8 + gx) * Scale, y + (row * 16 + gy) * Scale);
            if (got == Grey) ++lit;
            if (got != want && ++wrong <= 3 && report)
              ADD_FAILURE() << "row " << row + 1 << " column " << col + 1 << " ('" << text[col] << "') pixel "
                            << gx << "," << gy;
          }
      }
    }
    return wrong;
  };
  // The window shows the screen once it has caught up with it.
  testkit::Image shot;
  xsession::WaitUntil([&] { return Screenshot(shot) && wrongIn(shot, false) == 0; });
  int wrong = wrongIn(shot, true);
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(lit, 2000);
  XDo({"key", "Escape"});
  XDo({"key", "q"});
  XDo({"key", "y"});
  ExpectFarewell(WaitForGlobrix());
}

// A drawing in the window against the same drawing made headless: every
// pixel below the message line, each a square block of Scale x Scale.
TEST_F(WindowTest, TheDrawnPictureMatchesTheHeadlessScreenshot) {
  std::string map = "40 0\r\n50 10\r\n45 20\r\n\r\n35 -5\r\n55 25\r\n";
  testkit::WriteFile(Dir + "/TINY.MP1", map);
  testkit::WriteFile(Dir + "/TINY.LST", "TINY 14\r\n");
  testkit::WriteFile(Dir + "/T.CMD", "P O 45 10\r\nL TINY\r\nC 12\r\nD\r\n");
  testkit::RunResult headless = testkit::RunGlobrix({"--screenshot", "ref.png", "T.CMD"}, Dir);
  ASSERT_EQ(headless.ExitCode, 0) << headless.Stderr;
  testkit::Image ref;
  ASSERT_TRUE(testkit::ReadPng(Dir + "/ref.png", ref));

  std::string window = StartShown({"T.CMD"});
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(WaitForTranscript("message: / /a/c/d"));
  int x = 0, y = 0;
  ASSERT_TRUE(WaitForSize(window, ref.Width * Scale, ref.Height * Scale, x, y));
  WrongPixelsSoon(ref, x, y, Scale);
  std::vector<uint32_t> colours;
  for (uint32_t c : ref.Pixels)
    if (std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
  EXPECT_GE(colours.size(), 3u);  // background, white lines and the map's colour

  // A window made smaller by hand, wider than 4:3, shows the picture as
  // high as the window, centred: here at scale 1.
  XDo({"windowsize", "--sync", window, "800", "480"});
  ASSERT_TRUE(WaitForSize(window, 800, 480, x, y));
  WrongPixelsSoon(ref, x + (800 - ref.Width) / 2, y, 1);
  XDo({"key", "q"});
  XDo({"key", "y"});
  ExpectFarewell(WaitForGlobrix());
}

}  // namespace
