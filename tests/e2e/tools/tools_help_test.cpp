// The companion tools answer --help with their usage and success, and a
// wrong call with the usage on standard error and exit code 2.
#include <gtest/gtest.h>

#include <string>

#include "testkit/testkit.h"

namespace {

TEST(ToolsHelp, HelpAndWrongCalls) {
  std::string dir = testkit::MakeTempDir("tools");
  for (const char* tool : {"globrix-pic2png", "globrix-prn2png", "globrix-mapconv"}) {
    std::string path = testkit::ToolPath(tool);
    ASSERT_TRUE(testkit::FileExists(path)) << path;
    testkit::RunResult help = testkit::RunProgram(path, {"--help"}, dir, 20);
    EXPECT_EQ(help.ExitCode, 0) << tool;
    EXPECT_NE(help.Stdout.find(std::string(tool)), std::string::npos) << tool << ": " << help.Stdout;
    testkit::RunResult none = testkit::RunProgram(path, {}, dir, 20);
    EXPECT_NE(none.ExitCode, 0) << tool;
    EXPECT_FALSE(none.Stderr.empty()) << tool;
  }
}

}  // namespace
