// The Lambert cone of midpoints next to the equator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

// The picture a command file leaves, run in a fresh directory.
std::vector<uint32_t> Picture(const std::string& commands) {
  const std::string dir = testkit::MakeTempDir("cone");
  testkit::WriteFile(dir + "/RUN.CMD", commands + "Q\r\n");
  testkit::RunResult run = testkit::RunGlobrix({"--screenshot", "shot.png", "RUN.CMD"}, dir);
  // D finds no list file here: the border and the grid are the picture.
  EXPECT_EQ(run.ExitCode, 1) << commands << ": the missing list is an error";
  testkit::Image shot;
  EXPECT_TRUE(testkit::ReadPng(dir + "/shot.png", shot)) << commands;
  return shot.Pixels;
}

TEST(LambertCone, MidpointsNextToTheEquatorKeepTheirCone) {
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

}  // namespace
