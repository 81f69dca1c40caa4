// The machine's start and end as the real binary shows them: option errors,
// --version and --help, the screenshot and the transcript at exit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

// Runs the built program as a separate process in a temporary directory and judges it from
// outside, by its exit code, its output and the files it leaves. A refused command line or fault
// plan variable must give code 2, while a run given the keys qy ends by itself with code 0. In all
// but the last bad case here a valid transcript comes first and the mistake after it, so a missing
// t.txt shows that the later words are checked before the transcript is opened.
TEST(MachineBinary, BadCommandLinesEndWithCode2BeforeAnythingStarts) {
  std::string dir = testkit::MakeTempDir("machine");
  const std::vector<std::vector<std::string>> bad = {
      {"--transcript", "t.txt", "--bogus"},        {"--transcript", "t.txt", "--keys", "{Foo}"},
      {"--transcript", "t.txt", "--keys", "\\x4"}, {"--transcript", "t.txt", "--adapter", "mda"},
      {"--transcript", "t.txt", "--heap"},         {"--transcript", "t.txt", "--drive", "C=/nonexistent/dir"},
      {"--transcript", "/nonexistent/dir/t.txt"},
  };
  for (const auto& args : bad) {
    testkit::RunResult r = testkit::RunGlobrix(args, dir, 20);
    EXPECT_EQ(r.ExitCode, 2) << args.back();
    EXPECT_EQ(r.Stdout, "") << args.back();
    EXPECT_NE(r.Stderr.find("globrix: "), std::string::npos) << args.back();
    EXPECT_FALSE(testkit::FileExists(dir + "/t.txt")) << args.back();
  }
}

TEST(MachineBinary, FaultPlanVariablesMustBeNumbers) {
  std::string dir = testkit::MakeTempDir("machine");
  // env puts the setting into the environment of the program it then starts, so the test's own
  // environment stays as it was.
  for (const char* setting :
       {"GLOBRIX_FAIL_ALLOC=two", "GLOBRIX_FAULT_WRITE_AFTER=-5", "GLOBRIX_PRINTER_FAIL_AFTER=abc"}) {
    testkit::RunResult r =
        testkit::RunProgram("/usr/bin/env", {setting, GLOBRIX_BINARY, "--headless", "--keys", "qy"}, dir, 20);
    EXPECT_EQ(r.ExitCode, 2) << setting;
    EXPECT_NE(r.Stderr.find("wants a whole number"), std::string::npos) << setting;
  }
}

TEST(MachineBinary, VersionAndHelp) {
  std::string dir = testkit::MakeTempDir("machine");
  testkit::RunResult version = testkit::RunGlobrix({"--version"}, dir, 20);
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_EQ(version.Stdout, "GLOBRIX 2.0\n");
  testkit::RunResult help = testkit::RunGlobrix({"--help"}, dir, 20);
  EXPECT_EQ(help.ExitCode, 0);
  // rfind from position 0 can match only at the very start, so nothing may be printed before the
  // usage line.
  EXPECT_EQ(help.Stdout.rfind("Usage: globrix [OPTIONS] [COMMANDFILE]", 0), 0u);
  for (const char* option :
       {"--keys-file", "--drive", "--printer", "--heap", "--scale", "--aspect", "--fullscreen"})
    EXPECT_NE(help.Stdout.find(option), std::string::npos) << option;
}

TEST(MachineBinary, ScreenshotHasTheAdaptersSizeAndTranscriptIsAppended) {
  struct AdapterCase {
    const char* Name;
    int Width, Height;
  };
  const AdapterCase cases[] = {{"vga", 640, 480}, {"ega", 640, 350}, {"herc", 720, 348}};
  // The three runs share one directory: each writes a picture named after its adapter, but all
  // write to the same t.txt, which the count below relies on.
  std::string dir = testkit::MakeTempDir("machine");
  for (const AdapterCase& c : cases) {
    std::string png = std::string(c.Name) + ".png";
    testkit::RunResult r = testkit::RunGlobrix(
        {"--adapter", c.Name, "--keys", "qy", "--screenshot", png, "--transcript", "t.txt"}, dir, 30);
    EXPECT_EQ(r.ExitCode, 0) << c.Name << r.Stderr;
    testkit::Image image;
    ASSERT_TRUE(testkit::ReadPng(dir + "/" + png, image)) << c.Name;
    EXPECT_EQ(image.Width, c.Width) << c.Name;
    EXPECT_EQ(image.Height, c.Height) << c.Name;
  }
  std::vector<std::string> lines = testkit::ReadLines(dir + "/t.txt");
  int farewells = 0;
  for (const std::string& line : lines) farewells += line == "stdout: Thanks for calling.";
  EXPECT_EQ(farewells, 3);  // one per run: the file was appended to, not replaced
  // back() needs a line to return, so an empty transcript must stop the test here.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "stdout: Thanks for calling.");
}

}  // namespace
