// Large ".MP3" files drawn by the real program on one thread and on
// several (--threads): the same screenshot, transcript and ending, in every
// projection, with the fast trig table, for a whole file and for one cut
// short inside a record.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "projection/projection_state.h"
#include "testkit/maps.h"
#include "testkit/testkit.h"
#include "testkit/transcript.h"

namespace {

using testkit::FixturePoint;

// Long wavy lines over the globe, many points to a pixel: 300 000 records,
// five chunks of the pass after the first block.
std::vector<FixturePoint> Coasts() {
  // The fixed seed makes this random walk the same in every run, so a difference between two
  // pictures cannot come from the input. 300 000 points in lines of 3000 give exactly 100 lines;
  // the size is tested between lines, so a total that is no multiple of 3000 would be overshot.
  std::vector<FixturePoint> points;
  uint32_t state = 17;
  // A 32-bit congruential step that relies on unsigned wrap-around. The upper 24 bits divided by
  // 2^24 give a value from 0 up to, but not including, 1.
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return double(state >> 8) / double(1u << 24);
  };
  while (points.size() < 300000) {
    // Lines may start up to 5 degrees beyond 180 east or west, and longitude is not clamped
    // afterwards, so points past the date line are part of the input. A step is at most 0.03
    // degrees on either axis.
    double lon = -185 + 370 * next(), lat = -89 + 178 * next();
    for (int i = 0; i < 3000; ++i) {
      points.push_back({i == 0, lon, lat});
      lon += 0.06 * (next() - 0.5);
      lat = std::clamp(lat + 0.06 * (next() - 0.5), -89.9, 89.9);
    }
  }
  return points;
}

struct View {
  const char* Name;
  const char* Commands;
};

const View Views[] = {
    {"None", "Z -80 -200 80 200\r\nP N"},
    {"Mercator", "Z -85 -150 85 170\r\nP M"},
    {"Orthographic", "Z -90 -180 90 180\r\nP O 40 20"},
    {"Lambert", "Z 10 -60 80 90\r\nP L 45 15"},
    {"AzimuthalNorth", "Z 0 -180 90 180\r\nP A"},
    {"AzimuthalSouth", "Z -90 -120 -5 150\r\nP A"},
};

TEST(ThreadedPassRuns, SeveralThreadsDrawWhatOneDraws) {
  const std::string dir = testkit::MakeTempDir("threaded-pass");
  ASSERT_FALSE(dir.empty());
  InitProjectionState();
  const std::string bytes = testkit::Mp3Bytes({-180, -90, 180, 90}, Coasts());
  testkit::WriteFile(dir + "/COAST.MP3", bytes);
  testkit::WriteFile(dir + "/CUT.MP3", bytes.substr(0, bytes.size() / 2 + 11));
  // Both files stand in one list, so a single D covers the whole file and the cut one.
  testkit::WriteFile(dir + "/COAST.LST", "COAST.MP3 14\r\nCUT.MP3 12\r\n");
  testkit::WriteFile(dir + "/TRIG3.BIN", testkit::ReadFile(std::string(GLOBRIX_BUILD_DIR) + "/TRIG3.BIN"));
  for (const View& v : Views) {
    SCOPED_TRACE(v.Name);
    // The window and the projection are set before L and D, so that the map is drawn with them.
    testkit::WriteFile(dir + "/VIEW.CMD", std::string(v.Commands) + "\r\nL COAST\r\nD\r\nQ\r\n");
    std::vector<testkit::TranscriptRun> runs;
    std::vector<std::string> pictures;
    // Index 0 is the run on one thread and index 1 the run on four, in both vectors. They can
    // share t.txt because the transcript lines are kept in the result, while the pictures need
    // names of their own.
    for (const char* threads : {"1", "4"}) {
      const std::string picture = dir + "/view" + threads + ".png";
      runs.push_back(testkit::RunWithTranscript({"--threads", threads, "--screenshot", picture, "VIEW"}, dir,
                                                dir + "/t.txt"));
      pictures.push_back(testkit::ReadFile(picture));
      EXPECT_EQ(runs.back().Result.ExitCode, 0) << runs.back().Result.Stderr;
      EXPECT_EQ(runs.back().Result.Stdout, testkit::Farewell);
      // Without this, two empty pictures would pass the comparison below.
      EXPECT_GT(pictures.back().size(), 1000u);
    }
    // The comparison sits inside EXPECT_TRUE so that a failure prints the note and not the bytes
    // of two PNG files.
    EXPECT_TRUE(pictures[0] == pictures[1]) << "the screenshots differ";
    EXPECT_EQ(runs[0].Transcript, runs[1].Transcript);
    EXPECT_EQ(runs[0].Result.Stderr, runs[1].Result.Stderr);
  }
}

TEST(ThreadedPassRuns, TheThreadsAreAWholeNumberFromOneToEight) {
  const std::string dir = testkit::MakeTempDir("threaded-option");
  ASSERT_FALSE(dir.empty());
  // 0 and 9 lie just outside the range; the others are a word, a negative number and an empty
  // argument.
  for (const char* bad : {"0", "9", "two", "-1", ""}) {
    const testkit::RunResult r = testkit::RunGlobrix({"--threads", bad, "--keys", "Qy"}, dir);
    EXPECT_EQ(r.ExitCode, 2) << bad;
    EXPECT_NE(r.Stderr.find("--threads wants a whole number from 1 to 8"), std::string::npos) << r.Stderr;
  }
  for (const char* good : {"1", "8"}) {
    const testkit::RunResult r = testkit::RunGlobrix({"--threads", good, "--keys", "Qy"}, dir);
    EXPECT_EQ(r.ExitCode, 0) << good << ": " << r.Stderr;
  }
}

}  // namespace
