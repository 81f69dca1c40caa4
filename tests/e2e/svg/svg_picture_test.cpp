// The SVG copy of the screen (--svg): for each of the demo's views, drawn
// over generated coastlines, the SVG is well-formed XML and, rendered by
// rsvg-convert at the screen's size, lights the pixels the screenshot lights.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

// Wiggly lines over the whole globe: long and short segments in every
// direction, lines over the poles' latitudes and over the date line.
std::string GeneratedCoasts() {
  std::string text = "# generated coasts\n";
  char line[64];
  for (int k = 0; k < 24; ++k) {
    text += "> line\n";
    double lat0 = -85 + 7.3 * k;
    for (int i = 0; i <= 120; ++i) {
      double lon = -180 + 3 * i;
      double lat = lat0 + 4 * std::sin(0.21 * i + k) + 1.5 * std::cos(0.77 * i * (k % 3 + 1));
      if (lat > 89.5) lat = 89.5;
      if (lat < -89.5) lat = -89.5;
      std::snprintf(line, sizeof line, "%.2f %.2f\n", lon, lat);
      text += line;
    }
  }
  for (int k = 0; k < 12; ++k) {
    text += "> meridian-like\n";
    for (int i = 0; i <= 60; ++i) {
      double lat = -88 + 176.0 * i / 60;
      double lon = -175 + 30 * k + 6 * std::sin(0.3 * i);
      std::snprintf(line, sizeof line, "%.2f %.2f\n", lon, lat);
      text += line;
    }
  }
  return text;
}

bool RunTool(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
             std::string* err = nullptr) {
  testkit::RunResult r = testkit::RunProgram(program, args, dir, 120);
  if (err) *err = r.Stderr;
  return r.ExitCode == 0;
}

int Channel(uint32_t c, int shift) { return int((c >> shift) & 0xFF); }

// Whether rendered pixel r shows colour c over the background, fully or
// partly covered: r = bg + a (c - bg) for a coverage a between 0.3 and 1.
bool Shows(uint32_t r, uint32_t c, uint32_t bg) {
  double num = 0, den = 0;
  for (int s : {16, 8, 0}) {
    double d = Channel(c, s) - Channel(bg, s);
    num += (Channel(r, s) - Channel(bg, s)) * d;
    den += d * d;
  }
  if (den == 0) return false;
  double a = num / den;
  if (a < 0.3 || a > 1.05) return false;
  for (int s : {16, 8, 0}) {
    double expected = Channel(bg, s) + a * (Channel(c, s) - Channel(bg, s));
    if (std::fabs(Channel(r, s) - expected) > 28) return false;
  }
  return true;
}

// A rendered pixel clearly off the background (faint edges of lines are not).
bool RenderedLit(uint32_t r, uint32_t bg) {
  int most = 0;
  for (int s : {16, 8, 0}) most = std::max(most, std::abs(Channel(r, s) - Channel(bg, s)));
  return most >= 80;
}

struct Match {
  int ScreenLit = 0, ScreenFound = 0;  // screenshot pixels lit, and matched in the rendering
  int RenderLit = 0, RenderFound = 0;  // rendered pixels lit, and matched in the screenshot
};

Match Compare(const testkit::Image& screen, const testkit::Image& render, uint32_t bg) {
  Match m;
  auto near = [&](const testkit::Image& image, int x, int y, auto&& test) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        int u = x + dx, v = y + dy;
        if (u >= 0 && v >= 0 && u < image.Width && v < image.Height && test(image.At(u, v))) return true;
      }
    return false;
  };
  for (int y = 0; y < screen.Height; ++y)
    for (int x = 0; x < screen.Width; ++x) {
      uint32_t s = screen.At(x, y);
      if (s != bg) {
        ++m.ScreenLit;
        if (near(render, x, y, [&](uint32_t r) { return Shows(r, s, bg); })) ++m.ScreenFound;
      }
      uint32_t r = render.At(x, y);
      if (RenderedLit(r, bg)) {
        ++m.RenderLit;
        if (near(screen, x, y, [&](uint32_t q) { return q != bg && Shows(r, q, bg); })) ++m.RenderFound;
      }
    }
  return m;
}

// The command-file names that a file's lines starting with letter name.
std::vector<std::string> Arguments(const std::string& path, char letter) {
  std::vector<std::string> names;
  for (std::string l : testkit::ReadLines(path)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l.size() > 2 && l[0] == letter && l[1] == ' ') names.push_back(l.substr(2));
  }
  return names;
}

class SvgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = testkit::MakeTempDir("svg");
    ASSERT_FALSE(Dir.empty());
    std::string source = std::string(GLOBRIX_SOURCE_DIR) + "/data/demo";
    std::string copy = "cp " + source + "/*.CMD " + source + "/GLOBRIX.CNF '" + Dir + "'/ && cp " +
                       GLOBRIX_BUILD_DIR + "/TRIG3.BIN '" + Dir + "'/ && mkdir '" + Dir + "/MAPS'";
    ASSERT_EQ(std::system(copy.c_str()), 0);
    testkit::WriteFile(Dir + "/coast.txt", GeneratedCoasts());
    Views = Arguments(Dir + "/TOUR.CMD", 'X');
    ASSERT_EQ(Views.size(), 6u);
    // Every list a view names holds the generated coasts, in colour 14.
    std::string err;
    for (const std::string& view : Views)
      for (const std::string& list : Arguments(Dir + "/" + view + ".CMD", 'L'))
        ASSERT_TRUE(RunTool(testkit::ToolPath("globrix-mapconv"),
                            {"-q", "coast.txt", "-o", "MAPS/TEST.MP3", "-l", list + ".LST", "-c", "14"}, Dir,
                            &err))
            << err;
  }
  std::string Dir;
  std::vector<std::string> Views;
};

// Renders the SVG at the screenshot's size and compares the two.
void ExpectSamePicture(const std::string& dir, const std::string& png, const std::string& svg) {
  std::string err;
  EXPECT_TRUE(RunTool("/usr/bin/env", {"xmllint", "--noout", svg}, dir, &err)) << err;
  testkit::Image screen, render;
  ASSERT_TRUE(testkit::ReadPng(png, screen));
  std::string rendered = svg + ".png";
  ASSERT_TRUE(RunTool("/usr/bin/env",
                      {"rsvg-convert", "-w", std::to_string(screen.Width), "-h",
                       std::to_string(screen.Height), svg, "-o", rendered},
                      dir, &err))
      << err;
  ASSERT_TRUE(testkit::ReadPng(rendered, render));
  ASSERT_EQ(render.Width, screen.Width);
  ASSERT_EQ(render.Height, screen.Height);
  const uint32_t bg = 0;  // BGC 0 in the demo's configuration
  Match m = Compare(screen, render, bg);
  ASSERT_GT(m.ScreenLit, 1000) << "the view draws too little to compare";
  EXPECT_GE(m.ScreenFound, 0.98 * m.ScreenLit) << m.ScreenFound << " of " << m.ScreenLit;
  EXPECT_GE(m.RenderFound, 0.98 * m.RenderLit) << m.RenderFound << " of " << m.RenderLit;
}

TEST_F(SvgTest, MessagesTextScreensAndTheCursorLeaveTheSamePictureAsOnTheScreen) {
  // After the drawing: the status screen and back, an error, the cursor,
  // a list file not found, a message left over a second drawing, the quit.
  const char* keys =
      "{Idle}M{Idle}x{Idle}K{Idle}x{Idle}W{Up}{Up}{Left}\\r{Idle}LNOSUCH\\r{Idle}7{Idle}x{Idle}G\\rD{Idle}"
      "\\e";
  std::string png = Dir + "/session.png", svg = Dir + "/session.svg";
  testkit::RunResult r =
      testkit::RunGlobrix({"--screenshot", png, "--svg", svg, "--keys", keys, "WORLD.CMD"}, Dir);
  ASSERT_EQ(r.ExitCode, 1) << "the session shows errors\n" << r.Stderr;
  ExpectSamePicture(Dir, png, svg);
}

TEST_F(SvgTest, EveryDemoViewIsWellFormedAndLightsTheScreenshotsPixels) {
  for (const std::string& view : Views) {
    SCOPED_TRACE(view);
    std::string png = Dir + "/" + view + ".png", svg = Dir + "/" + view + ".svg";
    testkit::RunResult r = testkit::RunGlobrix({"--screenshot", png, "--svg", svg, view + ".CMD"}, Dir);
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    std::string text = testkit::ReadFile(svg);
    EXPECT_NE(text.find("<title>GLOBRIX 2.0</title>"), std::string::npos);
    EXPECT_NE(text.find("<metadata><view"), std::string::npos);
    EXPECT_NE(text.find("projection "), std::string::npos);
    ExpectSamePicture(Dir, png, svg);
  }
}

TEST_F(SvgTest, ManyErrorMessagesDuringATextMapKeepTheSvgSmallAndTheSamePicture) {
  // Every message line is put back over map lines drawn while it showed.
  std::string map;
  for (int k = 0; k < 200; ++k) {
    int lat = -60 + (k % 40) * 3, lon = -170 + (k / 40) * 70;
    map += std::to_string(lat) + " " + std::to_string(lon) + "\r\n";
    map += std::to_string(lat + 20) + " " + std::to_string(lon + 60) + "\r\n";
    map += "north east\r\n";
    map += std::to_string(lat + 25) + " " + std::to_string(lon - 10) + "\r\n\r\n";
  }
  testkit::WriteFile(Dir + "/BAD.MP1", map);
  testkit::WriteFile(Dir + "/BAD.LST", "BAD.MP1 14\r\nEND\r\n");
  testkit::WriteFile(Dir + "/BAD.CMD", "P M\r\nZ -70 -180 84 180\r\nG 30 30\r\nL BAD\r\nD\r\n");
  std::string png = Dir + "/bad.png", svg = Dir + "/bad.svg";
  testkit::RunResult r = testkit::RunGlobrix({"--screenshot", png, "--svg", svg, "BAD.CMD"}, Dir);
  ASSERT_EQ(r.ExitCode, 1) << r.Stderr.substr(0, 2000);
  ASSERT_NE(r.Stderr.find("ERROR: real number expected"), std::string::npos) << r.Stderr.substr(0, 2000);
  EXPECT_EQ(r.Stderr.find("SVG"), std::string::npos) << r.Stderr.substr(0, 2000);
  // A drawing of this screen alone is well under a megabyte.
  EXPECT_LT(testkit::ReadFile(svg).size(), 1000000u);
  ExpectSamePicture(Dir, png, svg);
}

}  // namespace

namespace {

TEST_F(SvgTest, AnSvgPictureThatCannotBeWrittenEndsWithExitCodeOne) {
  testkit::RunResult r = testkit::RunGlobrix({"--svg", "NO/SUCH/DIR/x.svg", "WORLD.CMD"}, Dir);
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Stderr.find("cannot write the SVG picture NO/SUCH/DIR/x.svg"), std::string::npos) << r.Stderr;
}

}  // namespace
