// A map file with damaged records: the run draws the rest.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "testkit/transcript.h"

namespace {

using Outcome = testkit::TranscriptRun;

Outcome RunViewer(const std::string& dir, std::vector<std::string> args) {
  return testkit::RunWithTranscript(std::move(args), dir, dir + "/t.txt");
}

void PutFloat(std::string& bytes, float value) {
  char raw[4];
  std::memcpy(raw, &value, 4);
  bytes.append(raw, 4);
}

// A full-record file whose middle record holds NaN coordinates: the run
// draws the rest, ends normally and keeps the lines on both sides apart.
TEST(DamagedMaps, NaNFullRecordsLeaveTheRestDrawn) {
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
