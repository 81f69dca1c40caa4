// Waits for one key take an extended key whole: its scan code never runs as
// the next command or ends the next pause; and E leaves no part of the old
// picture behind under a message that is still up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "testkit/transcript.h"

namespace {

const char* const Question = "Do you really want to quit?";
const char* const ProjectionQuestion =
    "Enter projection type (None, Mercator, Azimuthal, Orthographic, Lambert):";

// A help file of five pages of 24 lines, each line naming its page.
std::string HelpFile() {
  std::vector<std::string> lines;
  for (int page = 1; page <= 5; ++page)
    for (int line = 1; line <= 24; ++line) lines.push_back("help page " + std::to_string(page));
  return testkit::CrlfLines(lines);
}

// A map line of many points, drawn point by point with a poll after each.
std::string LongMap() {
  std::vector<std::string> lines;
  for (int i = 0; i < 200; ++i)
    lines.push_back(std::to_string(-60 + i % 120) + " " + std::to_string(-170 + i));
  return testkit::CrlfLines(lines);
}

int Count(const testkit::Lines& lines, const std::string& line) {
  int n = 0;
  for (const std::string& l : lines) n += l == line;
  return n;
}

// Pages of the help file that were shown, by their first line.
int HelpPagesShown(const testkit::Lines& texts) {
  int pages = 0;
  for (int page = 1; page <= 5; ++page) pages += Count(texts, "help page " + std::to_string(page)) > 0;
  return pages;
}

TEST(KeyWaits, AnExtendedKeyIsTakenWhole) {
  struct Case {
    const char* Name;
    std::vector<std::string> Args;
    bool PrinterFile;  // a hardcopy was printed
    int ProjectionQuestions;
    int QuitQuestions;
    int HelpPages;     // -1: not asked
    int ExitCode = 0;  // 1 when an error was shown
  } cases[] = {
      // Up's scan code is 72, "H": it would print a hardcopy.
      {"status pause, Up", {"--keys", "M{Up}Qy"}, false, 0, 1, -1},
      // Down's is 80, "P": it would ask for a projection.
      {"status pause, Down", {"--keys", "M{Down}Qy"}, false, 0, 1, -1},
      // Right's would turn a second page; then the script's end stops the help.
      {"help pause, Right", {"--keys", "?{Right}"}, false, 0, 1, 2},
      // The error's wait outside the prompt; the run goes on at the prompt.
      {"error wait, Up", {"--keys", "XNOSUCH\\r{Up}Qy"}, false, 0, 1, -1, 1},
      // A cursor key pauses the drawing; the x ends the pause and it goes on.
      {"drawing pause, Right", {"--keys", "LWORLD\\rD{Right}x{Idle}Qy"}, false, 0, 1, -1},
      // The key that ends a pause is taken whole as well: its scan code
      // would pause the drawing again, until the held Q asks to quit.
      {"drawing pause ended by Up", {"--keys", "LWORLD\\rDx{Up}{Idle}Qy"}, false, 0, 1, -1},
      // The picture-memory notice at start-up.
      {"memory notice, Up", {"--heap", "60", "--keys", "{Up}Qy"}, false, 0, 1, -1},
  };
  for (const Case& c : cases) {
    const std::string dir = testkit::MakeTempDir("keywaits");
    testkit::WriteFile(dir + "/GLOBRIX.HLP", HelpFile());
    testkit::WriteFile(dir + "/LINE.MP1", LongMap());
    testkit::WriteFile(dir + "/WORLD.LST", "LINE 14\r\n");
    testkit::TranscriptRun run = testkit::RunWithTranscript(c.Args, dir, dir + "/t.txt");
    ASSERT_FALSE(run.Result.TimedOut) << c.Name;
    EXPECT_EQ(run.Result.ExitCode, c.ExitCode) << c.Name;
    EXPECT_NE(run.Result.Stdout.find("Thanks for calling."), std::string::npos) << c.Name;
    const testkit::Lines messages = testkit::LinesOfKind(run.Transcript, "message");
    EXPECT_EQ(testkit::FileExists(dir + "/LPT1.PRN"), c.PrinterFile) << c.Name;
    EXPECT_EQ(Count(messages, ProjectionQuestion), c.ProjectionQuestions) << c.Name;
    EXPECT_EQ(Count(messages, Question), c.QuitQuestions) << c.Name;
    if (c.HelpPages >= 0) {
      EXPECT_EQ(HelpPagesShown(testkit::LinesOfKind(run.Transcript, "text")), c.HelpPages) << c.Name;
    }
  }
}

TEST(KeyWaits, EraseLeavesNothingOfAMessageStillUp) {
  // The unknown command's message stays up while E erases the screen.
  const std::string dir = testkit::MakeTempDir("keywaits-erase");
  testkit::WriteFile(dir + "/RUN.CMD", "k\r\nE\r\n");
  testkit::RunResult run =
      testkit::RunGlobrix({"--keys", "x{Idle}Qy", "--screenshot", "shot.png", "RUN.CMD"}, dir);
  ASSERT_FALSE(run.TimedOut);
  ASSERT_EQ(run.ExitCode, 1) << "the unknown command is an error";
  testkit::Image shot;
  ASSERT_TRUE(testkit::ReadPng(dir + "/shot.png", shot));
  int lit = 0;
  for (int y = 0; y < shot.Height; ++y)
    for (int x = 0; x < shot.Width; ++x) lit += shot.At(x, y) != 0;
  EXPECT_EQ(lit, 0) << "the erased screen keeps no patch of the old picture";
}

}  // namespace
