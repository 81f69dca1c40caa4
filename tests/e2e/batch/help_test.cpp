// globrix --help as a GNU tool's: besides the options, where to go next (the
// keys at the prompt, the manual page) and what each exit code means, each
// code as the run that ends with it shows it.
#include <gtest/gtest.h>

#include <string>

#include "testkit/testkit.h"

namespace {

TEST(Help, NamesThePromptsKeysTheManualPageAndTheExitCodes) {
  std::string dir = testkit::MakeTempDir("help");
  ASSERT_FALSE(dir.empty());
  testkit::RunResult help = testkit::RunGlobrix({"--help"}, dir, 30);
  ASSERT_EQ(help.ExitCode, 0);
  for (const char* part :
       {"? shows the help pages", "Q quits", "'man globrix'", "Exit status:\n",
        "\n  0       the program quit", "\n  1       a headless run showed an error message",
        "\n  2       a bad command line", "\n  124     a headless run kept reading keys",
        "\n  128+N   ended by signal N", "-e, --command LINE", "--screenshot-size WxH"})
    EXPECT_NE(help.Stdout.find(part), std::string::npos) << "no '" << part << "' in:\n" << help.Stdout;
  // The codes it names are the ones the runs end with.
  struct Case {
    const char* What;
    std::vector<std::string> Args;
    int ExitCode;
  } cases[] = {
      {"a quit", {"--keys", "Qy"}, 0},
      {"a check with problems", {"--check", "-e", "K"}, 1},
      {"a headless run that showed an error", {"-e", "K"}, 1},
      {"a bad option", {"--no-such-option"}, 2},
  };
  for (const Case& c : cases) {
    testkit::RunResult r = testkit::RunGlobrix(c.Args, dir, 30);
    EXPECT_EQ(r.ExitCode, c.ExitCode) << c.What << ": " << r.Stderr;
  }
}

}  // namespace
