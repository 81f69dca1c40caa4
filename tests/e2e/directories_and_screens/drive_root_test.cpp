// A mapped drive is a root: ".." at its top stays there, so reads and writes
// through the drive stay inside the directory given with --drive.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

TEST(DriveRoot, DotDotAtTheTopOfADriveStaysThere) {
  struct Case {
    const char* What;
    const char* Line;         // of the command file run
    const char* InsideFile;   // made under the drive's directory
    const char* OutsideFile;  // the same name, two levels above the drive
  } cases[] = {
      {"a command file read", "X C:\\..\\..\\OTHER\\X", "OTHER/INSIDE.PIC", "OTHER/OUTSIDE.PIC"},
      {"down and up again", "X C:\\OTHER\\..\\..\\..\\OTHER\\X", "OTHER/INSIDE.PIC", "OTHER/OUTSIDE.PIC"},
      {"without a separator", "X C:..\\OTHER\\X", "OTHER/INSIDE.PIC", "OTHER/OUTSIDE.PIC"},
      {"a picture file written", "N C:\\..\\..\\OTHER\\OUT.PIC\r\nS", "OTHER/OUT.PIC", "OTHER/OUT.PIC"},
  };
  for (const Case& c : cases) {
    // base/top/drive is drive C:; base/OTHER lies two levels above it.
    const std::string base = testkit::MakeTempDir("driveroot");
    const std::string drive = base + "/top/drive";
    for (const std::string& d : {base + "/run", base + "/top", drive, drive + "/OTHER", base + "/OTHER"})
      ASSERT_EQ(mkdir(d.c_str(), 0755), 0) << d;
    // Each X (the dots in its name keep it without ".CMD") saves the screen into a file of its own name, beside itself.
    testkit::WriteFile(drive + "/OTHER/X", "N C:\\OTHER\\INSIDE.PIC\r\nS\r\n");
    testkit::WriteFile(base + "/OTHER/X", "N C:\\..\\..\\OTHER\\OUTSIDE.PIC\r\nS\r\n");
    testkit::WriteFile(base + "/run/RUN.CMD", std::string(c.Line) + "\r\nQ\r\n");
    testkit::RunResult run =
        testkit::RunGlobrix({"--drive", "C=" + drive, "--keys", "{Idle}x", "RUN.CMD"}, base + "/run");
    ASSERT_FALSE(run.TimedOut) << c.What;
    EXPECT_EQ(run.ExitCode, 0) << c.What;
    EXPECT_TRUE(testkit::FileExists(drive + "/" + c.InsideFile)) << c.What;
    EXPECT_FALSE(testkit::FileExists(base + "/" + c.OutsideFile)) << c.What << ": nothing outside the drive";
    EXPECT_FALSE(testkit::FileExists(base + "/top/" + c.OutsideFile)) << c.What;
  }
}

}  // namespace
