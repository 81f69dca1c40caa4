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
  // catching up with an event), at most ten; the wrong pixels of the last.
  int WrongPixelsSoon(const testkit::Image& ref, int x, int y, int scale) {
    std::string first;
    int wrong = -1;
    for (int attempt = 0; attempt < 10 && wrong != 0; ++attempt) {
      if (attempt > 0) xsession::Pause(300);
      testkit::Image shot;
      if (!Screenshot(shot)) continue;
      wrong = ComparePicture(shot, ref, x, y, scale, 10, first);
    }
    EXPECT_EQ(wrong, 0) << first;
    return wrong;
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
  // The title screen's pause, then the drawing.
  xsession::Pause(3000);
  XDo({"key", "--window", window, "Escape"});
  ASSERT_TRUE(WaitForTranscript("message: Do you really want to quit?"));
  XDo({"key", "--window", window, "y"});
  xsession::Pause(300);
  Keys(window, {"q", "y"});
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
  int x = 0, y = 0, width = 0, height = 0;
  ASSERT_TRUE(Locate(window, x, y, width, height));
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 960);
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
      << testkit::ReadFile(Dir + "/t.txt");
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
  xsession::Pause(500);  // the pause text follows at once; let the window show it
  int x = 0, y = 0, width = 0, height = 0;
  ASSERT_TRUE(Locate(window, x, y, width, height));
  EXPECT_EQ(width, 640 * Scale);
  EXPECT_EQ(height, 400 * Scale);
  testkit::Image shot;
  ASSERT_TRUE(Screenshot(shot));
  ASSERT_GE(shot.Width, x + 640 * Scale);
  ASSERT_GE(shot.Height, y + 400 * Scale);

  std::vector<std::string> rows;
  // The pause stands at row 25, not after the last line.
  for (const std::string& line : Transcript())
    if (line.rfind("text: ", 0) == 0 && line.find("Hit any key") == std::string::npos)
      rows.push_back(line.substr(6));
  ASSERT_GE(rows.size(), 15u);
  rows.resize(24);
  rows.push_back(std::string(49, ' ') + "Hit any key to continue... ");

  const uint8_t* font = Font8x16();
  int wrong = 0, lit = 0;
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
          if (got != want && ++wrong <= 3)
            ADD_FAILURE() << "row " << row + 1 << " column " << col + 1 << " ('" << text[col] << "') pixel "
                          << gx << "," << gy;
        }
    }
  }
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
  int x = 0, y = 0, width = 0, height = 0;
  ASSERT_TRUE(Locate(window, x, y, width, height));
  EXPECT_EQ(width, ref.Width * Scale);
  EXPECT_EQ(height, ref.Height * Scale);
  WrongPixelsSoon(ref, x, y, Scale);
  std::vector<uint32_t> colours;
  for (uint32_t c : ref.Pixels)
    if (std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
  EXPECT_GE(colours.size(), 3u);  // background, white lines and the map's colour

  // A window made smaller by hand, wider than 4:3, shows the picture as
  // high as the window, centred: here at scale 1.
  XDo({"windowsize", "--sync", window, "800", "480"});
  ASSERT_TRUE(Locate(window, x, y, width, height));
  ASSERT_EQ(width, 800);
  ASSERT_EQ(height, 480);
  WrongPixelsSoon(ref, x + (800 - ref.Width) / 2, y, 1);
  XDo({"key", "q"});
  XDo({"key", "y"});
  ExpectFarewell(WaitForGlobrix());
}

}  // namespace
