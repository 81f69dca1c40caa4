// S when the start-up got too few picture strips for the screen's division:
// it says that memory is too short and creates or changes no file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "testkit/transcript.h"

namespace {

TEST(SaveMemory, TooFewStripsSaveNothing) {
  struct Case {
    const char* What;
    std::vector<std::string> Args;
    const char* OldFile;  // SCREEN.PIC before the run; nullptr: none
    bool Saved;
  } cases[] = {
      {"no strip at all", {"--heap", "20"}, nullptr, false},
      {"one strip of three", {"--heap", "60"}, nullptr, false},
      {"two strips of three", {"--heap", "100"}, nullptr, false},
      {"an existing file", {"--heap", "20"}, "kept as it is", false},
      // A CGA screen is one block: it is saved row by row without a strip.
      {"CGA without a strip", {"--heap", "4", "--adapter", "cga"}, nullptr, true},
  };
  for (const Case& c : cases) {
    const std::string dir = testkit::MakeTempDir("savememory");
    if (c.OldFile) testkit::WriteFile(dir + "/SCREEN.PIC", c.OldFile);
    std::vector<std::string> args = c.Args;
    args.insert(args.end(), {"--keys", "x{Idle}S{Idle}xQy"});
    testkit::TranscriptRun run = testkit::RunWithTranscript(args, dir, dir + "/t.txt");
    ASSERT_FALSE(run.Result.TimedOut) << c.What;
    EXPECT_EQ(run.Result.ExitCode, c.Saved ? 0 : 1) << c.What << ": a refused save fails the run";
    const testkit::Lines messages = testkit::LinesOfKind(run.Transcript, "message");
    const bool refused = testkit::HasLine(messages, "Not enough memory to save the screen");
    EXPECT_EQ(refused, !c.Saved) << c.What;
    EXPECT_FALSE(testkit::HasLine(messages, "Some I/O error occurred - save may have gone awry!")) << c.What;
    if (c.Saved) {
      EXPECT_EQ(testkit::ReadFile(dir + "/SCREEN.PIC").size(), 16016u) << c.What;
    } else if (c.OldFile) {
      EXPECT_EQ(testkit::ReadFile(dir + "/SCREEN.PIC"), c.OldFile) << c.What;
    } else {
      EXPECT_FALSE(testkit::FileExists(dir + "/SCREEN.PIC")) << c.What;
    }
  }
}

}  // namespace
