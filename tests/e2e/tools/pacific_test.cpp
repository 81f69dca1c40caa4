// Pacific-centred maps: a file converted with --shift 0 draws a window
// across 180 degrees whole, pixel for pixel as the same lines turned half
// a world round draw in the window turned with them, where no seam is in
// the way (the grid, which the viewer places by the window, aside); the
// file converted without it draws only the half west of 180.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

struct Point {
  int Lon, Lat;
};

// Lines across 180 (an island, a coast, one along the meridian, one that
// takes the short way round) and one across 0, far outside the window.
const std::vector<std::vector<Point>> Lines = {
    {{170, -10}, {-170, -10}, {-170, 10}, {170, 10}, {170, -10}},
    {{120, 50}, {150, 40}, {-160, 55}, {-130, 40}, {-110, 20}},
    {{180, -40}, {180, -20}, {-175, -25}},
    {{100, -50}, {-100, -50}},
    {{-10, 0}, {10, 0}},
};

// The lines as GMT text, each longitude turned by turn degrees and brought
// to -180..180.
std::string GmtText(int turn) {
  std::string text;
  for (const std::vector<Point>& line : Lines) {
    text += ">\n";
    for (const Point& p : line) {
      int lon = p.Lon + turn;
      while (lon >= 180) lon -= 360;
      while (lon < -180) lon += 360;
      text += std::to_string(lon) + " " + std::to_string(p.Lat) + "\n";
    }
  }
  return text;
}

int CountColour(const testkit::Image& image, uint32_t colour) {
  int count = 0;
  for (uint32_t pixel : image.Pixels) count += pixel == colour;
  return count;
}

constexpr uint32_t LineColour = 0x55FFFF;  // colour 11 of the 16

TEST(PacificMaps, AShiftedFileDrawsAWindowAcross180Whole) {
  std::string dir = testkit::MakeTempDir("pacific");
  testkit::WriteFile(dir + "/lines.txt", GmtText(0));
  testkit::WriteFile(dir + "/turned.txt", GmtText(-180));
  const std::string mapconv = testkit::ToolPath("globrix-mapconv");
  struct Conversion {
    std::vector<std::string> Arguments;
    const char* Summary;
  } conversions[] = {
      {{"lines.txt", "--shift", "0", "-o", "SHIFTED.MP3", "-l", "SHIFTED.LST", "-c", "11"},
       "longitudes from 0 to 360"},
      {{"lines.txt", "-o", "PLAIN.MP3", "-l", "PLAIN.LST", "-c", "11"},
       "splits where lines cross the antimeridian"},
      {{"turned.txt", "-o", "TURNED.MP3", "-l", "TURNED.LST", "-c", "11"}, "TURNED.MP3: "},
  };
  for (const Conversion& c : conversions) {
    testkit::RunResult r = testkit::RunProgram(mapconv, c.Arguments, dir, 60);
    ASSERT_EQ(r.ExitCode, 0) << c.Arguments[0] << ": " << r.Stderr;
    EXPECT_NE(r.Stdout.find(c.Summary), std::string::npos) << r.Stdout;
  }
  // Each view round 180 E and the same view round 0.
  // The azimuthal views keep the meridian 0 in one place on the screen, so
  // the turned lines are drawn turned round the pole: the same lines, of
  // nearly the same pixels.
  struct View {
    const char* Name;
    const char* Pacific;
    const char* Turned;
    bool TurnedOnScreen = false;
  } views[] = {
      {"none", "P N\r\nZ -60 100 70 260", "P N\r\nZ -60 -80 70 80"},
      {"Mercator", "P M\r\nZ -60 100 70 260", "P M\r\nZ -60 -80 70 80"},
      {"orthographic", "P O 0 180\r\nZ -90 0 90 360", "P O 0 0\r\nZ -90 -180 90 180"},
      {"Lambert", "P L 30 180\r\nZ 10 120 70 240", "P L 30 0\r\nZ 10 -60 70 60"},
      {"azimuthal north", "Z 20 100 90 260\r\nP A", "Z 20 -80 90 80\r\nP A", true},
      {"azimuthal south", "Z -90 100 -5 260\r\nP A", "Z -90 -80 -5 80\r\nP A", true},
  };
  for (const View& v : views) {
    testkit::Image pictures[3];
    const char* lists[3] = {"SHIFTED", "PLAIN", "TURNED"};
    for (int i = 0; i < 3; i++) {
      std::string command = std::string("E\r\n") + (i == 2 ? v.Turned : v.Pacific) + "\r\nG 20 20\r\nL " +
                            lists[i] + "\r\nD\r\n";
      testkit::WriteFile(dir + "/VIEW.CMD", command);
      std::string png = dir + "/" + lists[i] + ".png";
      testkit::RunResult r = testkit::RunGlobrix({"--screenshot", png, "VIEW.CMD"}, dir);
      ASSERT_EQ(r.ExitCode, 0) << v.Name << " " << lists[i] << ": " << r.Stderr;
      ASSERT_TRUE(testkit::ReadPng(png, pictures[i])) << png;
    }
    int shifted = CountColour(pictures[0], LineColour), plain = CountColour(pictures[1], LineColour);
    EXPECT_GT(shifted, 100) << v.Name;
    EXPECT_LT(plain, shifted * 3 / 4) << v.Name << ": the plain file should lack the half east of 180";
    ASSERT_EQ(pictures[0].Pixels.size(), pictures[2].Pixels.size()) << v.Name;
    if (v.TurnedOnScreen) {
      int turned = CountColour(pictures[2], LineColour);
      EXPECT_NEAR(shifted, turned, turned / 50) << v.Name;
      continue;
    }
    int differing = 0;
    for (size_t p = 0; p < pictures[0].Pixels.size(); p++)
      differing += (pictures[0].Pixels[p] == LineColour) != (pictures[2].Pixels[p] == LineColour);
    EXPECT_EQ(differing, 0) << v.Name << ": the shifted file's lines differ from the turned lines";
  }
}

}  // namespace
