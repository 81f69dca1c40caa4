// The transcript keeps the order in which a user saw things: a pause written
// without a line end is there before the key it waits for, and before the
// farewell that follows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

TEST(TranscriptOrder, PauseLineComesBeforeWhatFollowsIt) {
  std::string dir = testkit::MakeTempDir("transcript");
  auto result = testkit::RunGlobrix({"--transcript", dir + "/t.txt", "--keys", "M Qy"}, dir);
  ASSERT_EQ(result.ExitCode, 0);
  std::vector<std::string> lines = testkit::ReadLines(dir + "/t.txt");
  size_t pause = lines.size(), prompt = lines.size(), farewell = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == "text: Hit any key to continue..." && pause == lines.size()) pause = i;
    if (lines[i] == "message: Do you really want to quit?") prompt = i;
    if (lines[i] == "stdout: Thanks for calling.") farewell = i;
  }
  ASSERT_LT(pause, lines.size());
  EXPECT_LT(pause, prompt);
  EXPECT_LT(prompt, farewell);
  EXPECT_EQ(farewell, lines.size() - 1);
}

}  // namespace
