// The installed program as a user meets it: the build installed into a
// temporary prefix, then run from there in directories of the user's own,
// with no help file or trig table in them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "testkit/transcript.h"

namespace {

// The tests' own runs go without the data directory; an installed program
// must find its own, so these runs take the setting away.
testkit::RunResult RunInstalled(const std::string& program, const std::vector<std::string>& args,
                                const std::string& cwd, int timeoutSeconds = 120) {
  std::vector<std::string> all{"-u", "GLOBRIX_DATA_DIR", program};
  all.insert(all.end(), args.begin(), args.end());
  return testkit::RunProgram("/usr/bin/env", all, cwd, timeoutSeconds);
}

class InstallTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Root = testkit::MakeTempDir("install");
    ASSERT_FALSE(Root.empty());
    Prefix = Root + "/prefix";
    testkit::RunResult r = testkit::RunProgram(
        "/usr/bin/env", {"cmake", "--install", GLOBRIX_BUILD_DIR, "--prefix", Prefix}, Root, 120);
    ASSERT_EQ(r.ExitCode, 0) << r.Stdout << r.Stderr;
  }

  // A new empty directory for one run.
  static std::string EmptyDir(const std::string& name) {
    std::string dir = Root + "/" + name;
    EXPECT_EQ(std::system(("mkdir '" + dir + "'").c_str()), 0);
    return dir;
  }
  static std::string Bin(const std::string& name) { return Prefix + "/bin/" + name; }

  static std::string Root, Prefix;
};

std::string InstallTest::Root;
std::string InstallTest::Prefix;

TEST_F(InstallTest, AnEmptyDirectoryGetsTheInstalledHelpAndTrigTable) {
  std::string dir = EmptyDir("user");
  std::string log = dir + "/run.log";
  testkit::RunResult r =
      RunInstalled(Bin("globrix"), {"--headless", "--transcript", log, "--keys", "?\\eM\\e"}, dir);
  ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
  std::vector<std::string> lines = testkit::ReadLines(log);
  EXPECT_TRUE(testkit::HasLine(lines,
                               "text: GLOBRIX draws coastlines and other map lines in one "
                               "of six projections,"));
  EXPECT_FALSE(testkit::HasLine(lines, "text: Help file GLOBRIX.HLP not found. You're on your own."));
  EXPECT_TRUE(testkit::HasLine(lines, "text: Using fast trig table"));
  // Nothing was copied into the user's directory to get there.
  EXPECT_FALSE(testkit::FileExists(dir + "/GLOBRIX.HLP"));
  EXPECT_FALSE(testkit::FileExists(dir + "/TRIG3.BIN"));
}

TEST_F(InstallTest, TheDirectorysOwnFilesComeFirst) {
  std::string dir = EmptyDir("own");
  testkit::WriteFile(dir + "/GLOBRIX.HLP", testkit::CrlfLines({"my own help"}));
  testkit::WriteFile(dir + "/TRIG3.BIN", "too short for a table");
  std::string log = dir + "/run.log";
  testkit::RunResult r =
      RunInstalled(Bin("globrix"), {"--headless", "--transcript", log, "--keys", "?\\eM\\e"}, dir);
  ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
  std::vector<std::string> lines = testkit::ReadLines(log);
  EXPECT_TRUE(testkit::HasLine(lines, "text: my own help"));
  EXPECT_TRUE(testkit::HasLine(lines, "text: Not using fast trig table"));
}

TEST_F(InstallTest, GlobrixDataDirNamesTheDataDirectoryOrNone) {
  std::string data = EmptyDir("data");
  testkit::WriteFile(data + "/GLOBRIX.HLP", testkit::CrlfLines({"help from the named directory"}));
  struct Case {
    bool Named;            // the variable names the directory, or is empty
    const char* Expected;  // the help screen's first line
  } cases[] = {
      {false, "text: Help file GLOBRIX.HLP not found. You're on your own."},
      {true, "text: help from the named directory"},
  };
  for (const Case& c : cases) {
    std::string dir = EmptyDir(c.Named ? "run-named" : "run-none");
    std::string setting = "GLOBRIX_DATA_DIR=" + (c.Named ? data : std::string());
    std::string log = dir + "/run.log";
    testkit::RunResult r = testkit::RunProgram(
        "/usr/bin/env", {setting, Bin("globrix"), "--headless", "--transcript", log, "--keys", "?\\eM\\e"},
        dir);
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    std::vector<std::string> lines = testkit::ReadLines(log);
    EXPECT_TRUE(testkit::HasLine(lines, c.Expected)) << setting;
    // The named directory has no trig table, and no other is looked for.
    EXPECT_TRUE(testkit::HasLine(lines, "text: Not using fast trig table")) << setting;
  }
}

TEST_F(InstallTest, TheDemoDrawsItsSevenPicturesHeadless) {
  std::string dir = Root + "/demo";
  testkit::RunResult r = RunInstalled(Bin("globrix-demo"), {"--headless", dir}, Root, 300);
  ASSERT_EQ(r.ExitCode, 0) << r.Stdout << r.Stderr;
  bool withMaps = testkit::FileExists(Prefix + "/share/globrix/demo/WORLD.LST");
  for (const char* view : {"WORLD", "EUROPE", "NAMERICA", "ARCTIC", "ANTARCT", "LONLAT", "PACIFIC"}) {
    std::string png = dir + "/" + view + ".png";
    EXPECT_NE(r.Stdout.find(png), std::string::npos) << view << " not named: " << r.Stdout;
    testkit::Image image;
    ASSERT_TRUE(testkit::ReadPng(png, image)) << png;
    EXPECT_EQ(image.Width, 640) << view;
    int coast = 0;  // light cyan, the coastlines' colour
    for (uint32_t p : image.Pixels) coast += p == 0x55FFFF;
    if (withMaps) {
      EXPECT_GT(coast, 100) << view << " shows no coastline";
    }
  }
  EXPECT_TRUE(testkit::FileExists(dir + "/TOUR.PIC"));
}

TEST_F(InstallTest, EveryInstalledProgramHasItsCompressedManualPage) {
  testkit::RunResult list = testkit::RunProgram("/bin/ls", {Prefix + "/bin"}, Root, 10);
  ASSERT_EQ(list.ExitCode, 0);
  int programs = 0;
  size_t start = 0;
  while (start < list.Stdout.size()) {
    size_t end = list.Stdout.find('\n', start);
    std::string name = list.Stdout.substr(start, end - start);
    start = end == std::string::npos ? list.Stdout.size() : end + 1;
    if (name.empty()) continue;
    programs++;
    std::string page = Prefix + "/share/man/man1/" + name + ".1.gz";
    std::string bytes = testkit::ReadFile(page);
    ASSERT_GE(bytes.size(), 2u) << name << " has no manual page " << page;
    EXPECT_EQ(bytes.substr(0, 2), "\x1f\x8b") << page << " is not compressed";
    testkit::RunResult text = testkit::RunProgram("/bin/gzip", {"-dc", page}, Root, 10);
    EXPECT_NE(text.Stdout.find(".SH NAME"), std::string::npos) << page;
    EXPECT_EQ(text.Stdout.find("build/"), std::string::npos) << page << " shows the build tree";
    // All pages are of this release's year.
    EXPECT_NE(text.Stdout.find(" 1 \"2026\" \"GLOBRIX 2.0\""), std::string::npos) << page;
  }
  EXPECT_EQ(programs, 6) << list.Stdout;
  for (const char* doc : {"copyright", "changelog.gz"})
    EXPECT_TRUE(testkit::FileExists(Prefix + "/share/doc/globrix/" + doc)) << doc;
  // The installed user page sends its reader to the installed manual page.
  std::string using_ = testkit::ReadFile(Prefix + "/share/doc/globrix/USING.md");
  EXPECT_NE(using_.find("man globrix"), std::string::npos);
  EXPECT_EQ(using_.find("man/globrix"), std::string::npos);
}

}  // namespace

namespace {

// The demo's closing hint names the viewer as the user can start it from
// the demo's directory: by name on the PATH, else by a short path there.
TEST_F(InstallTest, TheDemosHintNamesTheViewerByAShortPath) {
  struct Case {
    bool OnPath;
    const char* Viewer;  // as the hint names it
  } cases[] = {
      {true, "globrix"},
      {false, "../prefix/bin/globrix"},
  };
  for (const Case& c : cases) {
    std::string name = c.OnPath ? "hint-path" : "hint-none";
    std::string path = std::string("PATH=") + (c.OnPath ? Prefix + "/bin:" : "") + "/usr/bin:/bin";
    testkit::RunResult r =
        testkit::RunProgram("/usr/bin/env",
                            {"-u", "GLOBRIX_DATA_DIR", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", path,
                             Bin("globrix-demo"), "--headless", name},
                            Root, 300);
    ASSERT_EQ(r.ExitCode, 0) << r.Stdout << r.Stderr;
    std::string hint = "With a display: cd " + name + " && " + c.Viewer + "   (then X EUROPE";
    EXPECT_NE(r.Stdout.find(hint), std::string::npos) << r.Stdout;
    EXPECT_EQ(r.Stdout.find(Root), std::string::npos) << "an absolute path: " << r.Stdout;
  }
}

}  // namespace
