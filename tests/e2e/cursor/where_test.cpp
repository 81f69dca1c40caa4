// W reads out the point under the cross-hair as the cursor keys move it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "testkit/testkit.h"
#include "testkit/transcript.h"

namespace {

using Outcome = testkit::TranscriptRun;
using testkit::HasLine;

Outcome RunViewer(const std::string& dir, std::vector<std::string> args) {
  return testkit::RunWithTranscript(std::move(args), dir, dir + "/t.txt");
}

// Degrees from "D:MM:SS" with an optional minus sign.
double Degrees(const std::string& text) {
  int d = 0, m = 0, sec = 0;
  const bool negative = !text.empty() && text[0] == '-';
  std::sscanf(text.c_str() + (negative ? 1 : 0), "%d:%d:%d", &d, &m, &sec);
  const double value = d + m / 60.0 + sec / 3600.0;
  return negative ? -value : value;
}

// W: the window's centre first, then the point under the cursor after each
// key; one pixel right or up, then ten, move the readout by that much.
TEST(WhereCommand, WhereFollowsTheCursor) {
  std::string dir = testkit::MakeTempDir("run-where");
  Outcome run = RunViewer(dir, {"--keys", "W{Idle}{Right}{Idle}{Up}{Idle}6{Idle}8{Idle}\\e{Idle}Qy"});
  EXPECT_EQ(run.Result.ExitCode, 0);
  const std::string prefix = "message: Latitude: ";
  std::vector<std::pair<double, double>> readouts;  // latitude, longitude
  for (const std::string& line : run.Transcript) {
    if (line.rfind(prefix, 0) != 0) continue;
    const size_t split = line.find(" / Longitude: ");
    ASSERT_NE(split, std::string::npos) << line;
    readouts.push_back(
        {Degrees(line.substr(prefix.size(), split - prefix.size())), Degrees(line.substr(split + 14))});
  }
  ASSERT_TRUE(HasLine(run.Transcript, "message: Latitude: 0:00:00 / Longitude: 0:00:00"));
  ASSERT_EQ(readouts.size(), 6u) << "the centre twice, then one readout after each of four moves";
  // The default Mercator window on 640x480: 400 degrees over 639 columns,
  // and rows of the same length, so a pixel is 0.626 degrees near the equator.
  const double pixel = 400.0 / 639.0;
  EXPECT_GT(readouts[2].second, 0);  // Right
  EXPECT_NEAR(readouts[2].first, 0, 0.02);
  EXPECT_NEAR(readouts[3].first - readouts[2].first, pixel, 0.02);  // Up
  EXPECT_EQ(readouts[3].second, readouts[2].second);
  EXPECT_NEAR(readouts[4].second - readouts[3].second, 10 * pixel, 0.02);  // "6"
  EXPECT_EQ(readouts[4].first, readouts[3].first);
  EXPECT_NEAR(readouts[5].first - readouts[4].first, 10 * pixel, 0.05);  // "8"
  EXPECT_EQ(readouts[5].second, readouts[4].second);
}

}  // namespace
