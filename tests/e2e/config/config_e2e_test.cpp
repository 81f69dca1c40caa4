// The real program, headless: command files from the command line, the
// configuration file, the status screen, and the picture kept around the
// text screens.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testkit/status_screen.h"
#include "testkit/testkit.h"
#include "testkit/transcript.h"

namespace {

using testkit::HasLine;
using testkit::Lines;
using testkit::LinesOfKind;

struct GlobrixRun : testkit::TranscriptRun {
  std::string Dir;  // where it ran
};

// A fresh directory with the given files, and a run of globrix inside it.
class ConfigE2e : public ::testing::Test {
 protected:
  void SetUp() override { Dir = testkit::MakeTempDir("config-e2e"); }
  void Write(const std::string& name, const Lines& lines) const {
    testkit::WriteFile(Dir + "/" + name, testkit::CrlfLines(lines));
  }
  // Options first: the first word that is not an option ends them.
  GlobrixRun Start(std::vector<std::string> args, const std::string& commandFile = "") const {
    if (!commandFile.empty()) args.push_back(commandFile);
    return {testkit::RunWithTranscript(args, Dir, Dir + "/transcript.txt"), Dir};
  }
  std::string Dir;
};

// The status screen's lines, from its title to its pause.
Lines StatusScreen(const Lines& transcript) {
  Lines text = LinesOfKind(transcript, "text");
  auto first = std::find(text.begin(), text.end(), testkit::StatusTitle);
  if (first == text.end()) return {};
  auto last = std::find(first, text.end(), testkit::PauseLine);
  return Lines(first, last == text.end() ? last : last + 1);
}

const char* const Prompt = "/ /a/c/d/e/g/h/l/m/n/p/q/s/w/x/z (? For help):";

TEST_F(ConfigE2e, StatusScreenAfterStartUp) {
  GlobrixRun run = Start({"--keys", "MkQy"});
  ASSERT_FALSE(run.Result.TimedOut);
  EXPECT_EQ(run.Result.ExitCode, 0);
  EXPECT_EQ(StatusScreen(run.Transcript), testkit::StartUpStatusScreen);
}

// The file's lines run without a key; its Q ends the program after the last
// line. A key read by the main loop would show the quit question.
TEST_F(ConfigE2e, CommandLineFileWithQuitRunsUnattended) {
  Write("BATCH.CMD", {"; an unattended run", "X INNER", "", "q", "X AFTER"});
  Write("INNER.CMD", {"X DEEPER"});
  GlobrixRun run = Start({}, "batch");
  ASSERT_FALSE(run.Result.TimedOut);
  EXPECT_EQ(run.Result.ExitCode, 1) << "an error was shown";
  EXPECT_NE(run.Result.Stdout.find("Thanks for calling."), std::string::npos) << run.Result.Stdout;
  // The empty line hides the prompt, which the start left on.
  EXPECT_EQ(LinesOfKind(run.Transcript, "message"),
            (Lines{"Command file DEEPER.CMD not found", "Command file AFTER.CMD not found"}));
}

// Arguments come from the file's lines, not from the keyboard.
TEST_F(ConfigE2e, CommandFileArgumentsComeFromTheLine) {
  Write("GRID.CMD", {"G 30 15", "M", "Q"});
  GlobrixRun run = Start({}, "GRID.CMD");
  ASSERT_FALSE(run.Result.TimedOut);
  EXPECT_EQ(run.Result.ExitCode, 0);
  Lines status = StatusScreen(run.Transcript);
  ASSERT_GT(status.size(), 4u);
  EXPECT_EQ(status[4], "Grid intervals (lat/lon): 30:00:00/15:00:00 (on)");
  EXPECT_TRUE(LinesOfKind(run.Transcript, "message").empty());
}

TEST_F(ConfigE2e, MissingCommandLineFileStartsTheLoop) {
  GlobrixRun run = Start({"--keys", "kMkQy"}, "nofile");
  ASSERT_FALSE(run.Result.TimedOut);
  EXPECT_EQ(run.Result.ExitCode, 1) << "an error was shown";
  EXPECT_EQ(LinesOfKind(run.Transcript, "message"),
            (Lines{"Command file NOFILE.CMD not found", Prompt, Prompt, "Do you really want to quit?"}));
  EXPECT_FALSE(StatusScreen(run.Transcript).empty());
}

TEST_F(ConfigE2e, ConfigurationFileCases) {
  ASSERT_EQ(mkdir((Dir + "/cmds").c_str(), 0755), 0);
  Lines cnf = {"cmd c:\\cmds", "; a comment", ";CMD X", "CMD;X",   "",      "lst lists", "PIC pics\\",
               "OVP 0",        "OVP 11",      "PRN 5",  "ASP 0",   "PRN 3", "OVP 4",     "GRC -3",
               "BGC -1",       "BRC 2",       "BRC",    "PAL 0 1", "MOD 1", "PAL 1 2",   "PAL 2 200"};
  for (int i = 1; i <= 16; ++i) cnf.push_back("MPX MAPDIR" + std::to_string(i));
  Write("GLOBRIX.CNF", cnf);
  Write("cmds/SHOW.CMD", {"M"});
  // Three message keys, the status from the configured command directory
  // and its pause; the keys past the script (Esc) quit.
  GlobrixRun run =
      Start({"--drive", "C=" + Dir, "--keys", "kkkXshow\\rk", "--screenshot", Dir + "/shot.png"});
  ASSERT_FALSE(run.Result.TimedOut);
  EXPECT_EQ(run.Result.ExitCode, 1) << "an error was shown";
  Lines messages = LinesOfKind(run.Transcript, "message");
  ASSERT_GE(messages.size(), 3u);
  EXPECT_EQ(
      Lines(messages.begin(), messages.begin() + 3),
      (Lines{"Illegal specification CMD;X in configuration file",
             "Illegal specification  in configuration file", "Too many MPX lines in configuration file"}));
  Lines status = StatusScreen(run.Transcript);
  ASSERT_EQ(status.size(), 24u) << testing::PrintToString(status);
  EXPECT_EQ(status[7], "Screen file      : PICS\\SCREEN.PIC");
  // PAL 0 1 came before MOD and was lost; PAL 1 2 came after it; BGC sets
  // entry 0 through the background colour.
  EXPECT_EQ(status[10], "Colour palette: 63 2 2 3 4 5 20 7 56 57 58 59 60 61 62 63");
  EXPECT_EQ(status[12], "drawing: 15; grid: -3; border: 15; background: 15");
  EXPECT_EQ(status[14], "Printer port     : 3; overprintings: 4");
  EXPECT_EQ(status[17], "command files: current, C:\\CMDS\\");
  EXPECT_EQ(status[18], "   list files: current, LISTS\\");
  EXPECT_EQ(status[19], "picture files: current, PICS\\");
  EXPECT_EQ(status[20], "    map files: current, MAPDIR1\\, MAPDIR2\\, MAPDIR3\\, MAPDIR4\\, MAPDIR5\\,");
  EXPECT_EQ(status[21], "               MAPDIR6\\, MAPDIR7\\, MAPDIR8\\, MAPDIR9\\, MAPDIR10\\, MAPDIR11\\,");
  EXPECT_EQ(status[22], "               MAPDIR12\\, MAPDIR13\\, MAPDIR14\\, MAPDIR15\\");
  testkit::Image shot;
  ASSERT_TRUE(testkit::ReadPng(Dir + "/shot.png", shot));
  EXPECT_EQ(shot.Width, 640);
  EXPECT_EQ(shot.Height, 350);
}

// The picture comes back pixel for pixel after the text screens.
TEST_F(ConfigE2e, MapComesBackAfterTextScreens) {
  Write("GLOBRIX.HLP", {"a short help text", "of two lines"});
  Write("DEMO.CMD", {"; nothing to do"});
  GlobrixRun plain = Start({"--keys", "Qy", "--screenshot", Dir + "/plain.png"});
  GlobrixRun visited = Start({"--keys", "MkX?\\rk\\e?kQy", "--screenshot", Dir + "/visited.png"});
  ASSERT_EQ(plain.Result.ExitCode, 0);
  ASSERT_EQ(visited.Result.ExitCode, 0);
  EXPECT_FALSE(StatusScreen(visited.Transcript).empty());
  EXPECT_TRUE(HasLine(LinesOfKind(visited.Transcript, "text"), "Available command files:"));
  EXPECT_TRUE(HasLine(LinesOfKind(visited.Transcript, "text"), "of two lines"));
  testkit::Image a, b;
  ASSERT_TRUE(testkit::ReadPng(Dir + "/plain.png", a));
  ASSERT_TRUE(testkit::ReadPng(Dir + "/visited.png", b));
  ASSERT_EQ(a.Width, b.Width);
  ASSERT_EQ(a.Height, b.Height);
  long lit = std::count_if(a.Pixels.begin(), a.Pixels.end(), [](uint32_t p) { return p != 0; });
  EXPECT_GT(lit, 1000) << "the border, grid and title should be on the screen";
  EXPECT_TRUE(a.Pixels == b.Pixels);
}

}  // namespace
