// The transcript keeps the order in which a user saw things: a pause written
// without a line end is there before the key it waits for, and before the
// farewell that follows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "testkit/transcript.h"

namespace {

TEST(TranscriptOrder, PauseLineComesBeforeWhatFollowsIt) {
  std::string dir = testkit::MakeTempDir("transcript");
  testkit::TranscriptRun run = testkit::RunWithTranscript({"--keys", "M Qy"}, dir, dir + "/t.txt");
  ASSERT_EQ(run.Result.ExitCode, 0);
  const std::vector<std::string>& lines = run.Transcript;
  size_t pause = testkit::FirstLineIndex(lines, "text: Hit any key to continue...");
  size_t prompt = testkit::LastLineIndex(lines, "message: Do you really want to quit?");
  size_t farewell = testkit::LastLineIndex(lines, "stdout: Thanks for calling.");
  ASSERT_LT(pause, lines.size());
  EXPECT_LT(pause, prompt);
  EXPECT_LT(prompt, farewell);
  EXPECT_EQ(farewell, lines.size() - 1);
}

}  // namespace
