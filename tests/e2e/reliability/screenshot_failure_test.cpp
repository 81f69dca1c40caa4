// A screenshot that cannot be written: the run says so on standard error and
// ends with exit code 1, and whatever stood at the path before stays as it
// was. A screenshot that can be written replaces the old file whole, and
// through a symbolic link writes the file that the link names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

const char* const FarewellEnd = "Thanks for calling.\n";

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs globrix with at most fileBlocks 512-byte blocks in any file it writes
// (0: no limit): a disk that takes no more, as the file system tells it.
testkit::RunResult RunWithShot(const std::string& dir, const std::string& shot, int fileBlocks = 0) {
  std::vector<std::string> args = {"--headless", "--keys", "Qy", "--screenshot", shot};
  if (fileBlocks == 0) return testkit::RunProgram(GLOBRIX_BINARY, args, dir);
  // The limit's signal is ignored, so that the write fails instead.
  args.insert(args.begin(),
              {"-c", "trap '' XFSZ; ulimit -f " + std::to_string(fileBlocks) + " && exec \"$0\" \"$@\"",
               GLOBRIX_BINARY});
  return testkit::RunProgram("/bin/sh", args, dir);
}

TEST(ScreenshotFailure, KeepsWhatWasThereAndEndsWithExitCodeOne) {
  struct Case {
    const char* Name;
    const char* Shot;    // the path given, in the scratch directory
    int FileBlocks;      // the file-size limit, 0 for none
    const char* Reason;  // at the end of the message
  } const cases[] = {
      {"full disk", "shot.png", 1, "File too large"},
      {"a directory", "shots.png", 0, "Is a directory"},
      {"missing directory", "none/shot.png", 0, "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string dir = testkit::MakeTempDir("shot-fail");
    ASSERT_FALSE(dir.empty());
    testkit::WriteFile(dir + "/shot.png", "old picture");
    ASSERT_EQ(mkdir((dir + "/shots.png").c_str(), 0755), 0);
    testkit::RunResult r = RunWithShot(dir, c.Shot, c.FileBlocks);
    ASSERT_FALSE(r.TimedOut);
    EXPECT_EQ(r.ExitCode, 1) << r.Stderr;
    EXPECT_NE(r.Stdout.find(FarewellEnd), std::string::npos) << r.Stdout;
    EXPECT_NE(r.Stderr.find(std::string("globrix: cannot write the screenshot ") + c.Shot + ": " + c.Reason),
              std::string::npos)
        << r.Stderr;
    EXPECT_EQ(testkit::ReadFile(dir + "/shot.png"), "old picture");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"shot.png", "shots.png"}));  // no temporary left
    EXPECT_TRUE(Names(dir + "/shots.png").empty());
  }
}

TEST(ScreenshotFailure, AWrittenScreenshotReplacesTheOldFileOrTheFileALinkNames) {
  std::string dir = testkit::MakeTempDir("shot-ok");
  ASSERT_FALSE(dir.empty());
  ASSERT_EQ(mkdir((dir + "/pictures").c_str(), 0755), 0);
  testkit::WriteFile(dir + "/pictures/real.png", "old picture");
  ASSERT_EQ(symlink("pictures/real.png", (dir + "/link.png").c_str()), 0);
  testkit::WriteFile(dir + "/shot.png", "old picture");
  for (const char* shot : {"shot.png", "link.png"}) {
    SCOPED_TRACE(shot);
    testkit::RunResult r = RunWithShot(dir, shot);
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(r.Stderr, "");
  }
  testkit::Image plain, linked;
  ASSERT_TRUE(testkit::ReadPng(dir + "/shot.png", plain));
  ASSERT_TRUE(testkit::ReadPng(dir + "/pictures/real.png", linked));
  EXPECT_EQ(plain.Width, 640);
  EXPECT_EQ(plain.Height, 480);
  EXPECT_EQ(linked.Pixels, plain.Pixels);
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/link.png"));
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"link.png", "pictures", "shot.png"}));
  EXPECT_EQ(Names(dir + "/pictures"), std::vector<std::string>{"real.png"});
}

}  // namespace
