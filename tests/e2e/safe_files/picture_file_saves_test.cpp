// Saves into a picture file hold: a torn tail left by a killed run is cut
// before the next screen (no reader can use it), a damaged file is refused
// with the I/O error message, and runs saving into one file at once take
// turns, so that every screen in it is whole.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "testkit/testkit.h"
#include "testkit/transcript.h"

namespace {

constexpr const char* IoErrorMessage = "Some I/O error occurred - save may have gone awry!";

// The bytes of a picture file that holds the start-up screen once.
std::string OneScreen() {
  const std::string dir = testkit::MakeTempDir("onescreen");
  testkit::RunResult run = testkit::RunGlobrix({"--keys", "NP\\rS"}, dir);
  EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
  return testkit::ReadFile(dir + "/P.PIC");
}

bool HasLine(const testkit::Lines& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

TEST(PictureFileSaves, ATornTailIsCutAndADamagedFileRefused) {
  const std::string screen = OneScreen();
  ASSERT_GT(screen.size(), 1000u);
  // The first record: its header and its image block.
  const size_t firstRecord = 12 + (uint8_t(screen[6]) | uint8_t(screen[7]) << 8);
  ASSERT_LT(firstRecord, screen.size());
  std::string damaged = screen + std::string(12, '\x07') + screen;
  struct Case {
    const char* What;
    std::string Before;  // the file as a killed run left it
    std::string After;   // the file after one more save
    bool Refused;
  } cases[] = {
      {"cut inside a block", screen + screen.substr(0, screen.size() / 2), screen + screen, false},
      {"cut inside a header", screen + screen.substr(0, 5), screen + screen, false},
      {"a screen without its last strips", screen + screen.substr(0, firstRecord), screen + screen, false},
      {"the first screen cut", screen.substr(0, 100), screen, false},
      {"whole screens only", screen + screen, screen + screen + screen, false},
      {"a damaged record between screens", damaged, damaged, true},
  };
  for (const Case& c : cases) {
    const std::string dir = testkit::MakeTempDir("torn");
    testkit::WriteFile(dir + "/P.PIC", c.Before);
    testkit::TranscriptRun run = testkit::RunWithTranscript({"--keys", "NP\\rS"}, dir, dir + "/t.txt");
    ASSERT_FALSE(run.Result.TimedOut) << c.What;
    // A refused save is an error, which ends a headless run with exit code 1.
    EXPECT_EQ(run.Result.ExitCode, c.Refused ? 1 : 0) << c.What << "\n" << run.Result.Stderr;
    const std::string after = testkit::ReadFile(dir + "/P.PIC");
    EXPECT_EQ(after.size(), c.After.size()) << c.What;
    EXPECT_TRUE(after == c.After) << c.What;
    EXPECT_EQ(HasLine(testkit::LinesOfKind(run.Transcript, "message"), IoErrorMessage), c.Refused) << c.What;
  }
}

TEST(PictureFileSaves, RunsSavingIntoOneFileAtOnceLeaveEveryScreenWhole) {
  constexpr int Runs = 4, Saves = 40;
  const std::string screen = OneScreen();
  ASSERT_FALSE(screen.empty());
  const std::string dir = testkit::MakeTempDir("sharedpic");
  const std::string keys = "NP\\r" + std::string(Saves, 'S');
  std::vector<testkit::RunResult> results(Runs);
  std::vector<std::thread> runs;
  for (int i = 0; i < Runs; ++i)
    runs.emplace_back([&, i] { results[size_t(i)] = testkit::RunGlobrix({"--keys", keys}, dir, 240); });
  for (std::thread& t : runs) t.join();
  for (const testkit::RunResult& r : results) {
    EXPECT_FALSE(r.TimedOut);
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
  }
  const std::string file = testkit::ReadFile(dir + "/P.PIC");
  EXPECT_EQ(file.size(), screen.size() * Runs * Saves);
  size_t whole = 0;
  while (whole < Runs * Saves && file.compare(whole * screen.size(), screen.size(), screen) == 0) ++whole;
  EXPECT_EQ(whole, size_t(Runs * Saves)) << "screen " << whole + 1 << " is not whole";
}

}  // namespace
