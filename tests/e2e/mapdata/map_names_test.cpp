// Map names from list files that cannot be completed: the map file is not
// found, and the run goes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "testkit/transcript.h"

namespace {

TEST(MapNames, NamesWithNoRoomForAnExtensionAreNotFound) {
  struct Case {
    const char* What;
    std::string Name;  // as the list file gives it
  } cases[] = {
      {"255 characters, no dot", std::string(255, 'N')},
      {"252 characters, no dot", std::string(252, 'N')},
      {"251 characters, no dot", std::string(251, 'N')},
      {"255 characters in a directory", "SUB\\" + std::string(251, 'N')},
  };
  for (const Case& c : cases) {
    const std::string dir = testkit::MakeTempDir("mapnames");
    testkit::WriteFile(dir + "/WORLD.LST", c.Name + " 14\r\nEND\r\n");
    testkit::WriteFile(dir + "/RUN.CMD", "L WORLD\r\nD\r\nQ\r\n");
    testkit::TranscriptRun run =
        testkit::RunWithTranscript({"--keys", "{Idle}x", "RUN.CMD"}, dir, dir + "/t.txt");
    ASSERT_FALSE(run.Result.TimedOut) << c.What;
    EXPECT_EQ(run.Result.ExitCode, 1) << c.What << ": the map was not found";
    EXPECT_NE(run.Result.Stdout.find("Thanks for calling."), std::string::npos) << c.What;
    // The message line holds at most 255 characters of "Map file NAME not found".
    const std::string message = ("Map file " + c.Name + " not found").substr(0, 255);
    EXPECT_EQ(testkit::LinesOfKind(run.Transcript, "message"), std::vector<std::string>{message}) << c.What;
  }
}

}  // namespace
