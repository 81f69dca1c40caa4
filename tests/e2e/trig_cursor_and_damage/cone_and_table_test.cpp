// The Lambert cone of midpoints next to the equator, and fast trig tables
// that hold values which are no finite numbers.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "testkit/transcript.h"

namespace {

std::string BuiltTrigTable() { return std::string(GLOBRIX_BUILD_DIR) + "/TRIG3.BIN"; }

// The picture a command file leaves, run in a fresh directory with files.
std::vector<uint32_t> Picture(const std::string& commands, const std::string& trigTable = "") {
  const std::string dir = testkit::MakeTempDir("cone");
  if (!trigTable.empty()) testkit::WriteFile(dir + "/TRIG3.BIN", trigTable);
  testkit::WriteFile(dir + "/RUN.CMD", commands + "Q\r\n");
  testkit::RunResult run = testkit::RunGlobrix({"--screenshot", "shot.png", "RUN.CMD"}, dir);
  // D finds no list file here: the border and the grid are the picture.
  EXPECT_EQ(run.ExitCode, 1) << commands << ": the missing list is an error";
  testkit::Image shot;
  EXPECT_TRUE(testkit::ReadPng(dir + "/shot.png", shot)) << commands;
  return shot.Pixels;
}

TEST(ConeAndTable, MidpointsNextToTheEquatorKeepTheirCone) {
  const std::string frame = "Z -80 -120 80 120\r\nG 20 20\r\nD\r\n";
  const std::vector<uint32_t> half = Picture("P L 0.5 0\r\n" + frame);
  const std::vector<uint32_t> one = Picture("P L 1 0\r\n" + frame);
  const std::vector<uint32_t> tenth = Picture("P L 0.1 0\r\n" + frame);
  ASSERT_FALSE(half.empty());
  EXPECT_NE(half, one) << "half a degree draws its own cone, not that of 1 degree";
  EXPECT_NE(half, tenth);
  // Only within a hair of the equator is the cone held at that hair.
  EXPECT_EQ(Picture("P L 0.001 0\r\n" + frame), Picture("P L 0.01 0\r\n" + frame));
}

TEST(ConeAndTable, TableWithNonFiniteEntriesIsUsed) {
  const std::string good = testkit::ReadFile(BuiltTrigTable());
  ASSERT_EQ(good.size(), 72008u) << "the build writes TRIG3.BIN beside globrix";
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* What;
    size_t Offset;  // of the changed entry
    float Value;
  } cases[] = {
      {"the exact Mercator ordinate of 90 degrees", 4 * 9000, inf},
      {"a NaN Mercator entry", 4 * 8000, nan},
      {"a NaN sine entry", 36004 + 4 * 4000, nan},
  };
  // Every projection, with windows and maps up to the poles.
  const char* const commands =
      "L WORLD\r\nG 10 10\r\nZ -90 -180 90 180\r\nA\r\nD\r\nA\r\nP L 45 0\r\nZ 0 -180 90 180\r\nD\r\n"
      "P A\r\nD\r\nP O 40 40\r\nZ -90 -180 90 180\r\nD\r\nP N\r\nD\r\nM\r\n";
  for (const Case& c : cases) {
    std::string table = good;
    std::memcpy(&table[c.Offset], &c.Value, 4);
    const std::string dir = testkit::MakeTempDir("table");
    testkit::WriteFile(dir + "/TRIG3.BIN", table);
    testkit::WriteFile(dir + "/POLES.MP1", "90 0\r\n80 0\r\n89.99 90\r\n-90 0\r\n\r\n40 -100\r\n40 100\r\n");
    testkit::WriteFile(dir + "/WORLD.LST", "POLES 14\r\n");
    testkit::WriteFile(dir + "/RUN.CMD", std::string(commands) + "Q\r\n");
    testkit::TranscriptRun run =
        testkit::RunWithTranscript({"--keys", "{Idle}x", "RUN.CMD"}, dir, dir + "/t.txt");
    ASSERT_FALSE(run.Result.TimedOut) << c.What;
    EXPECT_EQ(run.Result.ExitCode, 0) << c.What << run.Result.Stderr;
    EXPECT_NE(run.Result.Stdout.find("Thanks for calling."), std::string::npos) << c.What;
    EXPECT_TRUE(testkit::HasLine(run.Transcript, "text: Using fast trig table")) << c.What;
  }
}

}  // namespace
