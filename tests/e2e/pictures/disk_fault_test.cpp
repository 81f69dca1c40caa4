// The planned full disk of GLOBRIX_FAULT_WRITE_AFTER counts the bytes of the
// picture files only: printer output and the screenshot do not fill it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "testkit/transcript.h"

namespace {

const char* const SaveError = "Some I/O error occurred - save may have gone awry!";

TEST(DiskFault, OnlyPictureFilesFillThePlannedDisk) {
  // The bytes of one saved screen, from a run without a fault.
  const std::string plain = testkit::MakeTempDir("diskfault");
  ASSERT_EQ(testkit::RunGlobrix({"--keys", "SQy"}, plain).ExitCode, 0);
  const size_t screen = testkit::ReadFile(plain + "/SCREEN.PIC").size();
  ASSERT_GT(screen, 0u);
  struct Case {
    const char* Keys;
    size_t Saved;  // bytes of SCREEN.PIC at the end
    int Errors;    // failed saves
    bool Printed;  // hardcopies went to the printer file
  } cases[] = {
      {"SQy", screen, 0, false},
      {"HHHHHSQy", screen, 0, true},  // more bytes of hardcopies first
      {"SS\\eQy", screen, 1, false},  // the second screen does not fit
  };
  setenv("GLOBRIX_FAULT_WRITE_AFTER", std::to_string(screen).c_str(), 1);
  for (const Case& c : cases) {
    const std::string dir = testkit::MakeTempDir("diskfault");
    testkit::TranscriptRun run =
        testkit::RunWithTranscript({"--keys", c.Keys, "--screenshot", "shot.png"}, dir, dir + "/t.txt");
    EXPECT_EQ(run.Result.ExitCode, c.Errors > 0 ? 1 : 0) << c.Keys << ": a failed save fails the run";
    EXPECT_EQ(testkit::ReadFile(dir + "/SCREEN.PIC").size(), c.Saved) << c.Keys;
    EXPECT_EQ(testkit::CountLine(run.Transcript, std::string("message: ") + SaveError), c.Errors) << c.Keys;
    EXPECT_TRUE(testkit::FileExists(dir + "/shot.png")) << c.Keys;
    EXPECT_EQ(testkit::ReadFile(dir + "/LPT1.PRN").size() > size_t(screen), c.Printed) << c.Keys;
  }
  unsetenv("GLOBRIX_FAULT_WRITE_AFTER");
}

}  // namespace
