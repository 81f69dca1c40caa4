// A tool that cannot read its input or write its output says why, in the
// system's words after the name, as the viewer does for its own output
// files, and ends with exit code 1.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

struct RefusedCase {
  const char* Tool;
  std::vector<std::string> Args;
  const char* Said;  // the whole of standard error
};

// In a directory holding a picture file IN.PIC, a printer stream IN.PRN, a
// map in.txt and a directory DIR.PIC; nowhere/ does not exist.
const RefusedCase Cases[] = {
    {"globrix-pic2png",
     {"MISSING.PIC"},
     "globrix-pic2png: cannot read MISSING.PIC: No such file or directory\n"},
    {"globrix-pic2png", {"DIR.PIC"}, "globrix-pic2png: cannot read DIR.PIC: Is a directory\n"},
    {"globrix-pic2png",
     {"IN.PIC", "nowhere/page"},
     "globrix-pic2png: cannot write nowhere/page-1.png: No such file or directory\n"},
    {"globrix-pic2png",
     {"IN.PIC", "IN.PRN/page"},
     "globrix-pic2png: cannot write IN.PRN/page-1.png: Not a directory\n"},
    {"globrix-prn2png",
     {"MISSING.PRN", "page.png"},
     "globrix-prn2png: cannot read MISSING.PRN: No such file or directory\n"},
    {"globrix-prn2png", {"DIR.PIC", "page.png"}, "globrix-prn2png: cannot read DIR.PIC: Is a directory\n"},
    {"globrix-prn2png",
     {"IN.PRN", "nowhere/page.png"},
     "globrix-prn2png: cannot write nowhere/page.png: No such file or directory\n"},
    {"globrix-prn2png", {"IN.PRN", "DIR.PIC"}, "globrix-prn2png: cannot write DIR.PIC: Is a directory\n"},
    {"globrix-trigtable",
     {"nowhere/T.BIN"},
     "globrix-trigtable: cannot write nowhere/T.BIN: No such file or directory\n"},
    {"globrix-mapconv",
     {"-q", "in.txt", "-o", "nowhere/OUT.MP1"},
     "globrix-mapconv: nowhere/OUT.MP1: cannot write: No such file or directory\n"},
    {"globrix-mapconv",
     {"-q", "missing.txt", "-o", "OUT.MP1"},
     "globrix-mapconv: missing.txt: cannot open: No such file or directory\n"},
};

// A directory with the inputs the cases read.
std::string MakeInputs(const std::string& tag) {
  const std::string dir = testkit::MakeTempDir(tag);
  testkit::RunResult saved = testkit::RunGlobrix({"--keys", "NIN\\rS"}, dir);
  EXPECT_EQ(saved.ExitCode, 0) << saved.Stderr;
  testkit::WriteFile(dir + "/IN.PRN", std::string("\x1bK\x05\x00\xff\xff\xff\xff\xff\r\n", 11));
  testkit::WriteFile(dir + "/in.txt", "> a\n-20 40\n-10 50\n0 55\n");
  EXPECT_EQ(mkdir((dir + "/DIR.PIC").c_str(), 0755), 0);
  return dir;
}

TEST(RefusedFiles, EachToolSaysWhyItsFileWasRefused) {
  const std::string dir = MakeInputs("refused-tools");
  for (const RefusedCase& c : Cases) {
    SCOPED_TRACE(std::string(c.Tool) + " " + c.Args.back());
    testkit::RunResult r = testkit::RunProgram(testkit::ToolPath(c.Tool), c.Args, dir, 30);
    ASSERT_FALSE(r.TimedOut);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Stderr, c.Said);
  }
}

// Refused for want of rights, as a user without root meets it: the runs go
// through setpriv as nobody, and are skipped where that cannot be done.
TEST(RefusedFiles, APermissionDeniedIsSaidAsSuch) {
  const std::string dir = MakeInputs("refused-rights");
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);  // nobody may read in it, not write
  for (const char* name : {"IN.PIC", "IN.PRN"}) ASSERT_EQ(chmod((dir + "/" + name).c_str(), 0644), 0);
  testkit::WriteFile(dir + "/SECRET.PIC", testkit::ReadFile(dir + "/IN.PIC"));
  ASSERT_EQ(chmod((dir + "/SECRET.PIC").c_str(), 0), 0);
  const std::vector<std::string> asNobody = {"--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"};
  auto runAsNobody = [&](const std::string& tool, std::vector<std::string> args) {
    std::vector<std::string> words = asNobody;
    words.push_back(testkit::ToolPath(tool));
    words.insert(words.end(), args.begin(), args.end());
    return testkit::RunProgram("/usr/bin/setpriv", words, dir, 30);
  };
  if (geteuid() != 0 || runAsNobody("globrix-pic2png", {"--version"}).ExitCode != 0)
    GTEST_SKIP() << "cannot run the tools as nobody here";
  const RefusedCase cases[] = {
      {"globrix-pic2png",
       {"IN.PIC", "page"},
       "globrix-pic2png: cannot write page-1.png: Permission denied\n"},
      {"globrix-pic2png", {"SECRET.PIC"}, "globrix-pic2png: cannot read SECRET.PIC: Permission denied\n"},
      {"globrix-prn2png",
       {"IN.PRN", "page.png"},
       "globrix-prn2png: cannot write page.png: Permission denied\n"},
      {"globrix-prn2png",
       {"SECRET.PIC", "page.png"},
       "globrix-prn2png: cannot read SECRET.PIC: Permission denied\n"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(std::string(c.Tool) + " " + c.Args.back());
    testkit::RunResult r = runAsNobody(c.Tool, c.Args);
    ASSERT_FALSE(r.TimedOut);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Stderr, c.Said);
  }
}

}  // namespace
