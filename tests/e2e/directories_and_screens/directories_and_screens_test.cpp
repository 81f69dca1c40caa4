// The real program, headless: the configured directories in use by the X, L,
// N and D commands, the listings of both places, the picture and the palette
// around text screens, help paging and stopping a command file from the
// keyboard.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "testkit/status_screen.h"
#include "testkit/testkit.h"
#include "testkit/transcript.h"

namespace {

using testkit::CountLine;
using testkit::HasLine;
using testkit::Lines;
using testkit::LinesOfKind;

const char* const StatusHead = testkit::StatusTitle;
const char* const Pause = testkit::PauseLine;
const char* const Question = "Do you really want to quit?";

// Lines of the status screens in a transcript, one entry per screen.
std::vector<Lines> StatusScreens(const Lines& transcript) {
  Lines text = LinesOfKind(transcript, "text");
  std::vector<Lines> screens;
  auto at = text.begin();
  while ((at = std::find(at, text.end(), StatusHead)) != text.end()) {
    auto end = std::find(at, text.end(), Pause);
    screens.emplace_back(at, end);
    at = end;
  }
  return screens;
}

class DirectoriesAndScreens : public ::testing::Test {
 protected:
  void SetUp() override { Dir = testkit::MakeTempDir("screens"); }
  void Write(const std::string& name, const Lines& lines) const {
    testkit::WriteFile(Dir + "/" + name, testkit::CrlfLines(lines));
  }
  void MakeDir(const std::string& name) const {
    ASSERT_EQ(mkdir((Dir + "/" + name).c_str(), 0755), 0) << name;
  }
  // Options first; the command file, if any, last.
  testkit::RunResult Run(std::vector<std::string> args, const std::string& commandFile = "") {
    if (!commandFile.empty()) args.push_back(commandFile);
    testkit::TranscriptRun run = testkit::RunWithTranscript(args, Dir, Dir + "/transcript.txt");
    Transcript = run.Transcript;
    return run.Result;
  }
  // A small map in its own directory, named by a list in another.
  void MapInDirectories() const {
    MakeDir("MAPS");
    MakeDir("LISTS");
    Write("MAPS/WORLD.MP1", {"-60 -170", "-20 -120", "10 -60", "50 0", "", "10 10", "20 40"});
    Write("LISTS/WORLD.LST", {"WORLD 14"});
  }
  std::string Dir;
  Lines Transcript;
};

// Lit pixels that are neither the white of the frame and title nor black:
// the map lines drawn in colour 14.
long MapPixels(const testkit::Image& shot) {
  return std::count_if(shot.Pixels.begin(), shot.Pixels.end(),
                       [](uint32_t p) { return p != 0 && p != 0xFFFFFF; });
}

TEST_F(DirectoriesAndScreens, ConfiguredDirectoriesServeTheCommands) {
  MapInDirectories();
  MakeDir("CMDS");
  MakeDir("PICS");
  Write("GLOBRIX.CNF", {"CMD C:\\CMDS", "LST LISTS", "PIC PICS", "MPX MAPS"});
  // X finds the file in CMD's directory; L finds the list in LST's; D finds
  // the map through MPX; N puts the picture file into PIC's.
  Write("CMDS/RUN.CMD", {"L WORLD", "D", "N MINE", "S", "M", "Q"});
  testkit::RunResult r = Run({"--drive", "C=" + Dir, "--screenshot", Dir + "/shot.png"}, "run");
  ASSERT_FALSE(r.TimedOut);
  EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
  EXPECT_TRUE(LinesOfKind(Transcript, "message").empty()) << testing::PrintToString(Transcript);
  std::vector<Lines> screens = StatusScreens(Transcript);
  ASSERT_EQ(screens.size(), 1u);
  ASSERT_GT(screens[0].size(), 7u);
  EXPECT_EQ(screens[0][6], "List of map files: LISTS\\WORLD.LST");
  EXPECT_EQ(screens[0][7], "Screen file      : PICS\\MINE.PIC");
  // Three strips of a 640x480 screen, each a header and its image block.
  EXPECT_GT(testkit::ReadFile(Dir + "/PICS/MINE.PIC").size(), 3u * 12u);
  EXPECT_FALSE(testkit::FileExists(Dir + "/MINE.PIC"));
  testkit::Image shot;
  ASSERT_TRUE(testkit::ReadPng(Dir + "/shot.png", shot));
  EXPECT_GT(MapPixels(shot), 100);
}

TEST_F(DirectoriesAndScreens, ListingsShowTheCurrentThenTheConfiguredDirectory) {
  MakeDir("CMDS");
  MakeDir("LISTS");
  Write("GLOBRIX.CNF", {"CMD CMDS", "LST LISTS"});
  Write("HERE.CMD", {});
  Write("HERE.LST", {});
  for (const char* n : {"A", "B", "C", "D", "E"}) {
    Write(std::string("CMDS/") + n + ".CMD", {});
    Write(std::string("LISTS/") + n + "LIST.LST", {});
  }
  MakeDir("LISTS/SUB.LST");  // a directory is never listed
  // Each listing: "?", its pause, then an empty answer.
  testkit::RunResult r = Run({"--keys", "X?\\rk\\rL?\\rk\\rQy"});
  ASSERT_FALSE(r.TimedOut);
  EXPECT_EQ(r.ExitCode, 0);
  Lines text = LinesOfKind(Transcript, "text");
  const Lines commandFiles = {
      "Available command files:",
      "       HERE.CMD",
      "          A.CMD             B.CMD             C.CMD             D.CMD",
      "          E.CMD",
  };
  const Lines listFiles = {
      "Available list files:",
      "       HERE.LST",
      "      ALIST.LST         BLIST.LST         CLIST.LST         DLIST.LST",
      "      ELIST.LST",
  };
  for (const Lines* listing : {&commandFiles, &listFiles}) {
    auto at = std::search(text.begin(), text.end(), listing->begin(), listing->end());
    EXPECT_NE(at, text.end()) << testing::PrintToString(text);
  }
  EXPECT_EQ(CountLine(text, Pause), 2);
  // The name is asked for again after each listing.
  Lines messages = LinesOfKind(Transcript, "message");
  EXPECT_EQ(CountLine(messages, "Enter name of command file (? For available files):"), 2);
  EXPECT_EQ(CountLine(messages, "File name (? For available files):"), 2);
}

// A drawn map comes back pixel for pixel after every kind of text screen.
TEST_F(DirectoriesAndScreens, DrawnMapComesBackAfterTextScreens) {
  MapInDirectories();
  Write("GLOBRIX.CNF", {"LST LISTS", "MPX MAPS"});
  Write("DRAW.CMD", {"L WORLD", "D"});
  Write("GLOBRIX.HLP", {"one line of help"});
  struct Case {
    const char* Keys;
    const char* Shot;
  } cases[] = {
      {"{Idle}Qy", "plain.png"},
      {"{Idle}MkQy", "status.png"},
      {"{Idle}?kQy", "help.png"},
      {"{Idle}X?\\rk\\rL?\\rk\\rQy", "listings.png"},
  };
  std::vector<testkit::Image> shots;
  for (const Case& c : cases) {
    testkit::RunResult r = Run({"--keys", c.Keys, "--screenshot", Dir + "/" + c.Shot}, "DRAW");
    ASSERT_FALSE(r.TimedOut) << c.Keys;
    ASSERT_EQ(r.ExitCode, 0) << c.Keys;
    ASSERT_TRUE(HasLine(LinesOfKind(Transcript, "message"), Question)) << c.Keys;
    shots.emplace_back();
    ASSERT_TRUE(testkit::ReadPng(Dir + "/" + c.Shot, shots.back())) << c.Keys;
  }
  ASSERT_GT(MapPixels(shots[0]), 100) << "the map should be on the screen";
  for (size_t i = 1; i < shots.size(); ++i) {
    ASSERT_EQ(shots[i].Width, shots[0].Width);
    ASSERT_EQ(shots[i].Height, shots[0].Height);
    EXPECT_TRUE(shots[i].Pixels == shots[0].Pixels) << cases[i].Keys;
  }
}

// Configured palette entries and background last until the first text
// screen; the way back to graphics brings the library's defaults.
TEST_F(DirectoriesAndScreens, PaletteAndBackgroundHoldUntilTheFirstTextScreen) {
  Write("GLOBRIX.CNF", {"PAL 1 2", "BGC 3"});
  testkit::RunResult r = Run({"--keys", "MkMkQy"});
  ASSERT_FALSE(r.TimedOut);
  EXPECT_EQ(r.ExitCode, 0);
  std::vector<Lines> screens = StatusScreens(Transcript);
  ASSERT_EQ(screens.size(), 2u);
  ASSERT_GT(screens[1].size(), 12u);
  EXPECT_EQ(screens[0][10], "Colour palette: 3 2 2 3 4 5 20 7 56 57 58 59 60 61 62 63");
  EXPECT_EQ(screens[1][10], "Colour palette: 0 1 2 3 4 5 20 7 56 57 58 59 60 61 62 63");
  // The setting itself stays.
  for (const Lines& s : screens) EXPECT_EQ(s[12], "drawing: 15; grid: -15; border: 15; background: 3");
}

TEST_F(DirectoriesAndScreens, HelpPagesAndItsPauses) {
  Lines help;
  for (int i = 1; i <= 30; ++i) help.push_back("help line " + std::to_string(i));
  Write("GLOBRIX.HLP", help);
  struct Case {
    const char* Keys;
    int LastLine;  // of the help shown
    int Pauses;
  } cases[] = {
      {"?kkQy", 30, 2},   // 24 lines, a pause, the other 6, a pause
      {"?\\eQy", 24, 1},  // Esc at the first pause returns at once
      {"?qQy", 24, 1},    // and so does Q, without a question
  };
  for (const Case& c : cases) {
    testkit::RunResult r = Run({"--keys", c.Keys});
    ASSERT_FALSE(r.TimedOut) << c.Keys;
    EXPECT_EQ(r.ExitCode, 0) << c.Keys;
    Lines text = LinesOfKind(Transcript, "text");
    for (int i = 1; i <= 30; ++i)
      EXPECT_EQ(HasLine(text, "help line " + std::to_string(i)), i <= c.LastLine) << c.Keys << " " << i;
    EXPECT_EQ(CountLine(text, Pause), c.Pauses) << c.Keys;
    // The prompt before the help and again after it; no question in between.
    const std::string prompt = "/ /a/c/d/e/g/h/l/m/n/p/q/s/w/x/z (? For help):";
    EXPECT_EQ(LinesOfKind(Transcript, "message"), (Lines{prompt, prompt, Question})) << c.Keys;
  }
}

// A key typed while the command-line file runs is judged after the line:
// a confirmed stop ends the inner file only, the outer one goes on.
TEST_F(DirectoriesAndScreens, KeyboardStopsTheInnermostCommandFile) {
  Write("OUTER.CMD", {"X INNER", "M", "Q"});
  Write("INNER.CMD", {"G 30 30", "G 40 40"});
  struct Case {
    const char* Keys;
    const char* Grid;  // on the status screen that OUTER shows
    int Questions;
  } cases[] = {
      {"q{Idle}y", "Grid intervals (lat/lon): 30:00:00/30:00:00 (on)", 1},
      {"\\e{Idle}n", "Grid intervals (lat/lon): 40:00:00/40:00:00 (on)", 1},
      {"x{Idle}k", "Grid intervals (lat/lon): 40:00:00/40:00:00 (on)", 0},
      {"x{Idle}q{Idle}y", "Grid intervals (lat/lon): 30:00:00/30:00:00 (on)", 1},
  };
  for (const Case& c : cases) {
    testkit::RunResult r = Run({"--keys", c.Keys}, "OUTER");
    ASSERT_FALSE(r.TimedOut) << c.Keys;
    EXPECT_EQ(r.ExitCode, 0) << c.Keys;
    std::vector<Lines> screens = StatusScreens(Transcript);
    ASSERT_EQ(screens.size(), 1u) << c.Keys << testing::PrintToString(Transcript);
    ASSERT_GT(screens[0].size(), 4u);
    EXPECT_EQ(screens[0][4], c.Grid) << c.Keys;
    // OUTER's Q ends the run without a question of the main loop.
    EXPECT_EQ(CountLine(LinesOfKind(Transcript, "message"), Question), c.Questions) << c.Keys;
    EXPECT_NE(r.Stdout.find("Thanks for calling."), std::string::npos) << c.Keys;
  }
}

}  // namespace
