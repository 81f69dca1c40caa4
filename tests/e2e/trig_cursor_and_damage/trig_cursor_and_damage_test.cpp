// Whole runs of the viewer around the fast trig table, adaptive scaling and
// damaged map files: what the status screen and the picture show.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "testkit/transcript.h"

namespace {

using Outcome = testkit::TranscriptRun;
using testkit::HasLine;

Outcome RunViewer(const std::string& dir, std::vector<std::string> args) {
  return testkit::RunWithTranscript(std::move(args), dir, dir + "/t.txt");
}

std::string BuiltTrigTable() { return std::string(GLOBRIX_BUILD_DIR) + "/TRIG3.BIN"; }

// The status screen tells whether TRIG3.BIN in the current directory was
// taken in at start.
TEST(TrigCursorAndDamage, StatusReportsTheFastTrigTable) {
  ASSERT_TRUE(testkit::FileExists(BuiltTrigTable())) << "the build writes TRIG3.BIN beside globrix";
  std::string with = testkit::MakeTempDir("run-trig");
  testkit::WriteFile(with + "/TRIG3.BIN", testkit::ReadFile(BuiltTrigTable()));
  Outcome loaded = RunViewer(with, {"--keys", "M {Idle}Qy"});
  EXPECT_EQ(loaded.Result.ExitCode, 0);
  EXPECT_TRUE(HasLine(loaded.Transcript, "text: Using fast trig table"));
  EXPECT_FALSE(HasLine(loaded.Transcript, "text: Not using fast trig table"));

  std::string without = testkit::MakeTempDir("run-notrig");
  Outcome exact = RunViewer(without, {"--keys", "M {Idle}Qy"});
  EXPECT_EQ(exact.Result.ExitCode, 0);
  EXPECT_TRUE(HasLine(exact.Transcript, "text: Not using fast trig table"));
}

// A switches adaptive scaling and, when it becomes on, adapts the window at
// once (640x350 EGA); switching it off leaves the window as it is.
TEST(TrigCursorAndDamage, AdaptiveScalingCommand) {
  struct Case {
    const char* Keys;
    const char* Window;
    const char* Setting;
  };
  const Case cases[] = {
      {"M {Idle}Qy", "text: Window (lat/lon): -80:00:00/-200:00:00 .. 80:00:00/200:00:00",
       "text: Adaptive scaling off"},
      {"AM {Idle}Qy", "text: Window (lat/lon): -80:14:00/-200:00:00 .. 80:14:00/200:00:00",
       "text: Adaptive scaling on"},
      {"PNAM {Idle}Qy", "text: Window (lat/lon): -140:56:46/-200:00:00 .. 140:56:46/200:00:00",
       "text: Adaptive scaling on"},
      {"PNAAM {Idle}Qy", "text: Window (lat/lon): -140:56:46/-200:00:00 .. 140:56:46/200:00:00",
       "text: Adaptive scaling off"},
      // With it on, P N adapts the window it finds.
      {"APNM {Idle}Qy", "text: Window (lat/lon): -140:56:46/-200:00:00 .. 140:56:46/200:00:00",
       "text: Adaptive scaling on"},
  };
  for (const Case& c : cases) {
    std::string dir = testkit::MakeTempDir("run-adapt");
    Outcome run = RunViewer(dir, {"--adapter", "ega", "--keys", c.Keys});
    EXPECT_EQ(run.Result.ExitCode, 0) << c.Keys;
    EXPECT_TRUE(HasLine(run.Transcript, c.Window)) << c.Keys;
    EXPECT_TRUE(HasLine(run.Transcript, c.Setting)) << c.Keys;
  }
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
TEST(TrigCursorAndDamage, WhereFollowsTheCursor) {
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

void PutFloat(std::string& bytes, float value) {
  char raw[4];
  std::memcpy(raw, &value, 4);
  bytes.append(raw, 4);
}

// A full-record file whose middle record holds NaN coordinates: the run
// draws the rest, ends normally and keeps the lines on both sides apart.
TEST(TrigCursorAndDamage, DamagedFullRecordsDrawTheRest) {
  std::string dir = testkit::MakeTempDir("run-damaged");
  std::string bytes(1, '\0');
  for (float bound : {-100.0f, -50.0f, 100.0f, 50.0f}) PutFloat(bytes, bound);
  bytes.append(8, '\0');
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Record {
    uint8_t Start;
    float Lon, Lat;
  };
  const Record records[] = {{1, -50, 0}, {0, -10, 0}, {0, nan, nan}, {0, 10, 0}, {0, 50, 0}};
  for (const Record& r : records) {
    bytes.push_back(char(r.Start));
    PutFloat(bytes, r.Lon);
    PutFloat(bytes, r.Lat);
    for (int i = 0; i < 4; i++) PutFloat(bytes, 0);  // None reads no cached field
  }
  testkit::WriteFile(dir + "/BAD.MP3", bytes);
  testkit::WriteFile(dir + "/RUN.CMD", "P N\r\nZ -50 -100 50 100\r\nC 14\r\nG\r\nL BAD.MP3\r\nD\r\nQ\r\n");
  Outcome run = RunViewer(dir, {"--screenshot", dir + "/out.png", "RUN"});
  EXPECT_EQ(run.Result.ExitCode, 0);
  testkit::Image image;
  ASSERT_TRUE(testkit::ReadPng(dir + "/out.png", image));
  // The window is twice as wide as high: it fills the 640 columns, at
  // 639/200 pixels a degree both ways, so latitude 0 lies 50 degrees down.
  const int row = int(50 * 639.0 / 200.0);
  auto litAt = [&](double lon) {
    int column = int((lon + 100) * 639.0 / 200.0);
    for (int dy = -1; dy <= 1; dy++)
      if (image.At(column, row + dy) == 0xFFFF55) return true;
    return false;
  };
  EXPECT_TRUE(litAt(-30));  // -50 to -10
  EXPECT_TRUE(litAt(30));   // 10 to 50
  EXPECT_FALSE(litAt(0));   // nothing through the damaged point
}

}  // namespace
