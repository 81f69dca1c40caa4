// Under a file-size limit (ulimit -f) a write past it is an ordinary write
// error: the viewer and every tool report it and end, their clean-up runs,
// and no torn file or temporary file is left behind.
#include <dirent.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "testkit/transcript.h"

namespace {

constexpr int KilledByFileSizeSignal = 128 + 25;

// Names in dir that a write through a temporary name would leave.
std::vector<std::string> TemporaryNames(const std::string& dir) {
  std::vector<std::string> found;
  if (DIR* d = opendir(dir.c_str())) {
    while (struct dirent* entry = readdir(d)) {
      const std::string name = entry->d_name;
      if (name.find(".part") != std::string::npos) found.push_back(name);
    }
    closedir(d);
  }
  return found;
}

// Runs program with args in dir, no file it writes longer than limit bytes.
testkit::RunResult RunLimited(long limit, const std::string& program, const std::vector<std::string>& args,
                              const std::string& dir) {
  std::vector<std::string> all{"--fsize=" + std::to_string(limit), "--", program};
  all.insert(all.end(), args.begin(), args.end());
  return testkit::RunProgram("/usr/bin/prlimit", all, dir);
}

// A second screen saved past the limit is taken back: the picture file holds
// the first screen whole, exactly as a file saved once does, and the user is
// told the save went wrong.
TEST(FileSizeLimit, APictureSavePastTheLimitLeavesTheEarlierScreensWhole) {
  const std::string once = testkit::MakeTempDir("fsize-once");
  testkit::RunResult reference = testkit::RunGlobrix({"--keys", "NP\\rS"}, once);
  ASSERT_EQ(reference.ExitCode, 0) << reference.Stderr;
  const std::string oneScreen = testkit::ReadFile(once + "/P.PIC");
  ASSERT_GT(oneScreen.size(), 1000u);

  const std::string dir = testkit::MakeTempDir("fsize-twice");
  testkit::RunResult run = RunLimited(long(oneScreen.size()) + long(oneScreen.size()) / 2, GLOBRIX_BINARY,
                                      {"--headless", "--keys", "NP\\rS{Idle}S{Idle}"}, dir);
  ASSERT_FALSE(run.TimedOut);
  EXPECT_NE(run.ExitCode, KilledByFileSizeSignal);
  EXPECT_EQ(run.ExitCode, 1) << run.Stderr;
  EXPECT_NE(run.Stderr.find("Some I/O error occurred - save may have gone awry! (file too large)"),
            std::string::npos)
      << run.Stderr;
  EXPECT_EQ(run.Stdout, testkit::Farewell);
  EXPECT_TRUE(testkit::ReadFile(dir + "/P.PIC") == oneScreen) << "the picture file is not one whole screen";
}

// Each program that writes a whole file fails with a message and keeps what
// stood at the name before.
TEST(FileSizeLimit, EveryProgramReportsTheFailedWriteAndKeepsTheOldFile) {
  struct Case {
    const char* Program;
    std::vector<std::string> Args;
    const char* Output;  // the file it writes
  } cases[] = {
      {"globrix", {"--headless", "--keys", "NP\\rS", "--screenshot", "shot.png"}, "shot.png"},
      {"globrix-trigtable", {"T.BIN"}, "T.BIN"},
      {"globrix-mapconv", {"-q", "in.txt", "-o", "OUT.MP1"}, "OUT.MP1"},
      {"globrix-pic2png", {"IN.PIC", "page"}, "page-1.png"},
      {"globrix-prn2png", {"IN.PRN", "page.png"}, "page.png"},
  };
  // Inputs for the converters, made without a limit.
  const std::string inputs = testkit::MakeTempDir("fsize-inputs");
  ASSERT_EQ(testkit::RunGlobrix({"--keys", "NIN\\rS"}, inputs).ExitCode, 0);
  const std::string picture = testkit::ReadFile(inputs + "/IN.PIC");
  ASSERT_FALSE(picture.empty());
  for (const Case& c : cases) {
    const std::string dir = testkit::MakeTempDir("fsize-tool");
    testkit::WriteFile(dir + "/in.txt", "> a\n-20 40\n-10 50\n0 55\n10 70\n");
    testkit::WriteFile(dir + "/IN.PIC", picture);
    testkit::WriteFile(dir + "/IN.PRN", std::string("\x1bK\x05\x00\xff\xff\xff\xff\xff\r\n", 11));
    testkit::WriteFile(dir + "/" + c.Output, "old");
    const std::string program =
        std::string(c.Program) == "globrix" ? std::string(GLOBRIX_BINARY) : testkit::ToolPath(c.Program);
    testkit::RunResult run = RunLimited(16, program, c.Args, dir);
    ASSERT_FALSE(run.TimedOut) << c.Program;
    EXPECT_NE(run.ExitCode, KilledByFileSizeSignal) << c.Program;
    EXPECT_NE(run.ExitCode, 0) << c.Program;
    EXPECT_NE(run.Stderr, "") << c.Program << ": the failure is reported";
    EXPECT_EQ(testkit::ReadFile(dir + "/" + c.Output), "old") << c.Program;
    EXPECT_EQ(TemporaryNames(dir), std::vector<std::string>()) << c.Program;
  }
}

}  // namespace
