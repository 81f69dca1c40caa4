// A switches adaptive scaling: the window the status screen shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "testkit/transcript.h"

namespace {

using Outcome = testkit::TranscriptRun;
using testkit::HasLine;

Outcome RunViewer(const std::string& dir, std::vector<std::string> args) {
  return testkit::RunWithTranscript(std::move(args), dir, dir + "/t.txt");
}

// A switches adaptive scaling and, when it becomes on, adapts the window at
// once (640x350 EGA); switching it off leaves the window as it is.
TEST(AdaptiveScaling, ACommandSwitchesItAndAdaptsTheWindow) {
  struct Case {
    const char* Keys;
    const char* Window;
    const char* Setting;
  };
  const Case cases[] = {
      {"M {Idle}Qy", "text: Window (lat/lon): -80:00:00/-200:00:00 .. 80:00:00/200:00:00",
       "text: Adaptive scaling off"},
      {"AM {Idle}Qy", "text: Window (lat/lon): -80:14:00/-200:00:00 .. 80:14:00/200:00:00",
       "text: Adaptive scaling on"},
      {"PNAM {Idle}Qy", "text: Window (lat/lon): -140:56:46/-200:00:00 .. 140:56:46/200:00:00",
       "text: Adaptive scaling on"},
      {"PNAAM {Idle}Qy", "text: Window (lat/lon): -140:56:46/-200:00:00 .. 140:56:46/200:00:00",
       "text: Adaptive scaling off"},
      // With it on, P N adapts the window it finds.
      {"APNM {Idle}Qy", "text: Window (lat/lon): -140:56:46/-200:00:00 .. 140:56:46/200:00:00",
       "text: Adaptive scaling on"},
  };
  for (const Case& c : cases) {
    std::string dir = testkit::MakeTempDir("run-adapt");
    Outcome run = RunViewer(dir, {"--adapter", "ega", "--keys", c.Keys});
    EXPECT_EQ(run.Result.ExitCode, 0) << c.Keys;
    EXPECT_TRUE(HasLine(run.Transcript, c.Window)) << c.Keys;
    EXPECT_TRUE(HasLine(run.Transcript, c.Setting)) << c.Keys;
  }
}

}  // namespace
