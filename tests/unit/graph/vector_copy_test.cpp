// The vector copy of the screen (--svg) has a limit: past it the copy takes
// no more, and what it holds is still written whole.
#include <cstdlib>
#include <string>
#include <vector>

#include "graph_test_util.h"
#include "platform/graph_vector.h"
#include "testkit/testkit.h"

using graphtest::StartMode;

namespace {

std::string Written(const std::string& path) {
  uint32_t rgb[16];
  GraphColours(rgb);
  std::string error;
  EXPECT_TRUE(WriteVectorSvg(path, 640, 480, rgb, error)) << error;
  return testkit::ReadFile(path);
}

TEST(GraphVectorCopy, StopsAtItsLimitAndWritesWhatItHolds) {
  std::string dir = testkit::MakeTempDir("graph-svg");
  ASSERT_FALSE(dir.empty());
  StartMode(VGA, 2);
  StartVectorCopy();
  EXPECT_FALSE(VectorCopyCut());
  long drawn = 0;
  for (; drawn < 4000000 && !VectorCopyCut(); ++drawn) Line(int(drawn % 600), 10, int(drawn % 600) + 5, 400);
  ASSERT_TRUE(VectorCopyCut()) << drawn << " lines";
  EXPECT_GT(drawn, 100000) << "the limit is far beyond a screen's worth";
  const std::string first = Written(dir + "/a.svg");
  EXPECT_GT(first.size(), 1000000u);
  EXPECT_EQ(first.substr(first.size() - 7), "</svg>\n");
  // Nothing more is taken: lines, text, image blocks put back, clears.
  std::vector<uint8_t> block(ImageSize(0, 0, 99, 9));
  GetImage(0, 0, 99, 9, block.data());
  for (int k = 0; k < 1000; ++k) {
    Line(0, k % 480, 639, 479 - k % 480);
    OutTextXY(0, 0, "ERROR: real number expected");
    PutImage(0, 0, block.data(), NormalPut);
  }
  EXPECT_TRUE(Written(dir + "/b.svg") == first);
  ClearDevice();
  Line(0, 0, 639, 479);
  EXPECT_TRUE(Written(dir + "/c.svg") == first);
  VectorCopyOn = false;  // the other tests draw without the copy
}

}  // namespace
