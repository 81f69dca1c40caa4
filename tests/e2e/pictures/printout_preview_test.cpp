// The printout preview of hardcopies that end early: what is complete is
// drawn, the cut is told on stderr, and the PNG is written.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

testkit::RunResult Preview(const std::string& dir, const std::string& prn, const std::string& png) {
  return testkit::RunProgram(testkit::ToolPath("globrix-prn2png"), {prn, png}, dir);
}

int BlackPixels(const testkit::Image& image) {
  int black = 0;
  for (uint32_t p : image.Pixels) black += p == 0;
  return black;
}

TEST(PrintoutPreview, CutPrintoutsDrawWhatIsComplete) {
  const std::string dir = testkit::MakeTempDir("preview");
  testkit::RunResult viewer = testkit::RunGlobrix({"--printer", "1=full.prn", "--keys", "HQy"}, dir);
  ASSERT_EQ(viewer.ExitCode, 0) << viewer.Stderr;
  const std::string full = testkit::ReadFile(dir + "/full.prn");
  ASSERT_GT(full.size(), 4000u);
  ASSERT_EQ(Preview(dir, "full.prn", "full.png").ExitCode, 0);
  testkit::Image whole;
  ASSERT_TRUE(testkit::ReadPng(dir + "/full.png", whole));

  // Where the bands' bit images start: ESC "*" or ESC "K" and friends.
  std::vector<size_t> images;
  for (size_t i = 0; i + 1 < full.size(); ++i)
    if (full[i] == '\x1b' && std::string("*KLYZ").find(full[i + 1]) != std::string::npos) images.push_back(i);
  ASSERT_GE(images.size(), 4u);
  struct Case {
    const char* What;
    size_t Length;    // bytes of the printout kept
    const char* Cut;  // what stderr says
  } cases[] = {
      {"given up in the middle of a band", images[2] + 200, "columns of the bit image"},
      {"ending with a lone ESC", images[3] + 1, "inside an escape sequence"},
      {"ending inside a column count", images[3] + 3, "inside an escape sequence"},
  };
  for (const Case& c : cases) {
    testkit::WriteFile(dir + "/cut.prn", full.substr(0, c.Length));
    testkit::RunResult tool = Preview(dir, "cut.prn", "cut.png");
    EXPECT_EQ(tool.ExitCode, 0) << c.What << ": " << tool.Stderr;
    EXPECT_NE(tool.Stderr.find(c.Cut), std::string::npos) << c.What << ": " << tool.Stderr;
    testkit::Image part;
    ASSERT_TRUE(testkit::ReadPng(dir + "/cut.png", part)) << c.What;
    EXPECT_GT(BlackPixels(part), 0) << c.What;
    ASSERT_LE(part.Width, whole.Width) << c.What;
    ASSERT_LE(part.Height, whole.Height) << c.What;
    // Every dot drawn is the full printout's dot.
    int differing = 0;
    for (int y = 0; y < part.Height; ++y)
      for (int x = 0; x < part.Width; ++x) differing += part.At(x, y) == 0 && whole.At(x, y) != 0;
    EXPECT_EQ(differing, 0) << c.What;
    std::remove((dir + "/cut.png").c_str());
  }
}

}  // namespace
