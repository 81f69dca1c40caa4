// Files that are there but may not be read or written, as a user without
// root rights meets them: the screen keeps its words, and standard error
// adds why. The runs go through setpriv as nobody; where that cannot be
// done (not root, no setpriv, a build nobody may not reach) they are skipped.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

const std::vector<std::string> AsNobody = {"--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"};

testkit::RunResult RunAsNobody(const std::vector<std::string>& args, const std::string& dir) {
  std::vector<std::string> words = AsNobody;
  words.push_back(GLOBRIX_BINARY);
  words.push_back("--headless");
  words.insert(words.end(), args.begin(), args.end());
  return testkit::RunProgram("/usr/bin/setpriv", words, dir, 60);
}

// Whether the program runs as nobody here, in a directory nobody may enter.
bool NobodyCanRun(const std::string& dir) {
  if (geteuid() != 0) return false;
  testkit::RunResult r = RunAsNobody({"--version"}, dir);
  return r.ExitCode == 0 && r.Stdout == "GLOBRIX 2.0\n";
}

struct RefusedCase {
  const char* What;
  const char* Refused;             // the file nobody may not open
  std::vector<std::string> Args;   // of the run
  int ExitCode;                    // the run's
  std::vector<std::string> Lines;  // on standard error, in order
};

const RefusedCase Cases[] = {
    {"a map file",
     "COASTC.MP3",
     {"--keys", "LWORLD\\rD"},
     1,
     {"globrix: Map file COASTC.MP3 not found (permission denied)"}},
    {"a list file",
     "WORLD.LST",
     {"--keys", "LWORLD\\r"},
     1,
     {"globrix: List file WORLD.LST not found (permission denied)",
      "globrix: Trying to find a corresponding map file...", "globrix: No file WORLD found"}},
    {"a command file",
     "RUN.CMD",
     {"RUN"},
     1,
     {"globrix: Command file RUN.CMD not found (permission denied)"}},
    {"the help file",
     "GLOBRIX.HLP",
     {"--keys", "?x"},
     0,
     {"globrix: Help file GLOBRIX.HLP not found. You're on your own. (permission denied)"}},
    {"the configuration file, which the run goes on without",
     "GLOBRIX.CNF",
     {"--keys", "LWORLD\\rD"},
     1,
     {"globrix: Configuration file GLOBRIX.CNF could not be read; the defaults are used (permission denied)",
      "globrix: Map file COASTC.MP3 not found"}},
    {"the printer's file",
     "LPT1.PRN",
     {"--keys", "H"},
     1,
     {"globrix: Please, check the printer! (LPT1.PRN: permission denied)"}},
};

TEST(RefusedFiles, StandardErrorSaysWhyAFileWasRefused) {
  const std::string root = testkit::MakeTempDir("refused");
  ASSERT_EQ(chmod(root.c_str(), 0755), 0);
  if (!NobodyCanRun(root)) GTEST_SKIP() << "cannot run the program as nobody here";
  for (const RefusedCase& c : Cases) {
    SCOPED_TRACE(c.What);
    const std::string dir = root + "/" + std::to_string(&c - Cases);
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    // The configuration puts the maps in MAPS\, which only it names.
    ASSERT_EQ(mkdir((dir + "/MAPS").c_str(), 0755), 0);
    testkit::WriteFile(dir + "/GLOBRIX.CNF", "MPX MAPS\\\r\n");
    testkit::WriteFile(dir + "/WORLD.LST", "COASTC.MP3 14\r\n");
    testkit::WriteFile(dir + "/RUN.CMD", "L WORLD\r\nD\r\n");
    testkit::WriteFile(dir + "/GLOBRIX.HLP", "help\r\n");
    testkit::WriteFile(dir + "/LPT1.PRN", "");
    // No run reads the map: it is refused, or not found without the configuration.
    testkit::WriteFile(dir + "/MAPS/COASTC.MP3", "");
    const std::string refused =
        std::string(c.Refused) == "COASTC.MP3" ? dir + "/MAPS/COASTC.MP3" : dir + "/" + c.Refused;
    for (const char* name : {"GLOBRIX.CNF", "WORLD.LST", "RUN.CMD", "GLOBRIX.HLP", "LPT1.PRN"})
      ASSERT_EQ(chmod((dir + "/" + name).c_str(), 0644), 0);
    ASSERT_EQ(chmod(refused.c_str(), 0), 0);
    testkit::RunResult r = RunAsNobody(c.Args, dir);
    ASSERT_FALSE(r.TimedOut);
    EXPECT_EQ(r.ExitCode, c.ExitCode) << r.Stderr;
    EXPECT_EQ(r.Stdout, testkit::Farewell);
    std::vector<std::string> lines;
    for (size_t from = 0; from < r.Stderr.size();) {
      size_t end = r.Stderr.find('\n', from);
      if (end == std::string::npos) end = r.Stderr.size();
      lines.push_back(r.Stderr.substr(from, end - from));
      from = end + 1;
    }
    EXPECT_EQ(lines, c.Lines) << r.Stderr;
  }
}

}  // namespace
