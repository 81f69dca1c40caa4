// The fast trig table TRIG3.BIN: the status screen tells whether it was
// taken in, and a table holding values that are no finite numbers is used.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "testkit/transcript.h"

namespace {

std::string BuiltTrigTable() { return std::string(GLOBRIX_BUILD_DIR) + "/TRIG3.BIN"; }

// The status screen tells whether TRIG3.BIN in the current directory was
// taken in at start.
TEST(FastTrigTable, StatusReportsIt) {
  ASSERT_TRUE(testkit::FileExists(BuiltTrigTable())) << "the build writes TRIG3.BIN beside globrix";
  std::string with = testkit::MakeTempDir("run-trig");
  testkit::WriteFile(with + "/TRIG3.BIN", testkit::ReadFile(BuiltTrigTable()));
  testkit::TranscriptRun loaded = testkit::RunWithTranscript({"--keys", "M {Idle}Qy"}, with, with + "/t.txt");
  EXPECT_EQ(loaded.Result.ExitCode, 0);
  EXPECT_TRUE(testkit::HasLine(loaded.Transcript, "text: Using fast trig table"));
  EXPECT_FALSE(testkit::HasLine(loaded.Transcript, "text: Not using fast trig table"));

  std::string without = testkit::MakeTempDir("run-notrig");
  testkit::TranscriptRun exact =
      testkit::RunWithTranscript({"--keys", "M {Idle}Qy"}, without, without + "/t.txt");
  EXPECT_EQ(exact.Result.ExitCode, 0);
  EXPECT_TRUE(testkit::HasLine(exact.Transcript, "text: Not using fast trig table"));
}

// A table with an infinite or NaN entry is taken in and used: every
// projection draws, and the run ends normally.
TEST(FastTrigTable, NonFiniteEntriesAreUsed) {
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
