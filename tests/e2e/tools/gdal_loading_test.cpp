// GDAL's libraries are loaded only by the converter, and only for an input
// that needs them: every program starts without them, and the converter's
// --help, --version and GMT text conversions never load them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

// The libraries the dynamic loader initialises while the command runs.
std::string LoadedLibraries(const std::string& command, const std::string& dir, int& exitCode) {
  // The shell is already running when LD_DEBUG is set, so the loader's trace on standard error
  // covers the command and not the shell. exec puts the command in the shell's place, which makes
  // the exit code the command's own, and going through a shell lets a case use a redirection such
  // as "< in.txt".
  testkit::RunResult r = testkit::RunProgram("/bin/sh", {"-c", "LD_DEBUG=libs exec " + command}, dir, 120);
  exitCode = r.ExitCode;
  std::string inits;
  size_t start = 0;
  while (start < r.Stderr.size()) {
    size_t end = r.Stderr.find('\n', start);
    // A last line without a line end runs to the end of the text; start then passes the size and
    // the loop ends.
    if (end == std::string::npos) end = r.Stderr.size();
    std::string line = r.Stderr.substr(start, end - start);
    // The trace also tells of searches and tried paths. Only an init call shows that a library was
    // really loaded, so a mere search for one does not count.
    if (line.find("calling init:") != std::string::npos) inits += line + "\n";
    start = end + 1;
  }
  return inits;
}

TEST(GdalLoading, NoProgramLinksGdal) {
  std::string dir = testkit::MakeTempDir("gdal-needed");
  for (const char* program :
       {"globrix", "globrix-mapconv", "globrix-pic2png", "globrix-prn2png", "globrix-trigtable"}) {
    std::string path = testkit::ToolPath(program);
    ASSERT_TRUE(testkit::FileExists(path)) << path;
    testkit::RunResult r = testkit::RunProgram("/bin/sh", {"-c", "readelf -d '" + path + "'"}, dir, 60);
    // 127 is the shell's exit code for a command it cannot find.
    if (r.ExitCode == 127) GTEST_SKIP() << "readelf not installed";
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    // Without this, output that lists no libraries would pass the libgdal check below for nothing.
    EXPECT_NE(r.Stdout.find("(NEEDED)"), std::string::npos) << program;
    // readelf -d names direct dependencies only; a library pulled in by another one does not show
    // here.
    EXPECT_EQ(r.Stdout.find("libgdal"), std::string::npos) << program << " links GDAL:\n" << r.Stdout;
  }
}

TEST(GdalLoading, TheConverterLoadsGdalOnlyForInputsThatNeedIt) {
  std::string dir = testkit::MakeTempDir("gdal-loading");
  // Both inputs hold the same line, 10 20 to 11 21, so that the two conversions can be compared at
  // the end.
  testkit::WriteFile(dir + "/in.txt", "> a\n10 20\n11 21\n");
  testkit::WriteFile(dir + "/in.geojson",
                     R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{},)"
                     R"("geometry":{"type":"LineString","coordinates":[[10,20],[11,21]]}}]})");
  const std::string mapconv = "'" + testkit::ToolPath("globrix-mapconv") + "'";
  struct Case {
    std::string Arguments;
    bool LoadsGdal;
  } cases[] = {
      {"--version", false},
      {"--help", false},
      {"in.txt -o TEXT.MP3", false},
      {"--input gmt - -o STDIN.MP1 < in.txt", false},
      {"in.txt -o LISTED.MP0 -l WORLD.LST -c 3", false},
      {"in.geojson -o JSON.MP3", true},
  };
  for (const Case& c : cases) {
    int exitCode = -1;
    std::string inits = LoadedLibraries(mapconv + " " + c.Arguments, dir, exitCode);
    EXPECT_EQ(exitCode, 0) << c.Arguments;
    // An empty trace would satisfy each case that expects no GDAL, so the test stops here if there
    // is none.
    ASSERT_NE(inits.find("calling init:"), std::string::npos) << "LD_DEBUG is not honoured";
    EXPECT_EQ(inits.find("libgdal") != std::string::npos, c.LoadsGdal) << c.Arguments << ":\n" << inits;
  }
  // The path through GDAL must give the same bytes as the text reader.
  EXPECT_EQ(testkit::ReadFile(dir + "/TEXT.MP3"), testkit::ReadFile(dir + "/JSON.MP3"));
  // Two empty results would compare equal too.
  EXPECT_FALSE(testkit::ReadFile(dir + "/TEXT.MP3").empty());
}

// Without its GDAL module beside it or in the installed place, the converter
// still converts GMT text, and says why it cannot read anything else.
TEST(GdalLoading, WithoutItsModuleTheConverterStillReadsGmtText) {
  std::string dir = testkit::MakeTempDir("gdal-missing");
  // Only the program is copied, so bin/ holds no module beside it.
  testkit::RunResult copied = testkit::RunProgram(
      "/bin/sh", {"-c", "mkdir bin && cp '" + testkit::ToolPath("globrix-mapconv") + "' bin/"}, dir, 60);
  ASSERT_EQ(copied.ExitCode, 0) << copied.Stderr;
  testkit::WriteFile(dir + "/in.txt", "> a\n10 20\n11 21\n");
  testkit::WriteFile(dir + "/in.geojson", R"({"type":"LineString","coordinates":[[10,20],[11,21]]})");
  testkit::RunResult text =
      testkit::RunProgram(dir + "/bin/globrix-mapconv", {"in.txt", "-o", "T.MP3"}, dir, 60);
  EXPECT_EQ(text.ExitCode, 0) << text.Stderr;
  // The "> a" header starts the one line, and the two coordinate rows are its points.
  EXPECT_NE(text.Stdout.find("T.MP3: 1 lines, 2 points written"), std::string::npos) << text.Stdout;
  testkit::RunResult json =
      testkit::RunProgram(dir + "/bin/globrix-mapconv", {"in.geojson", "-o", "J.MP3"}, dir, 60);
  EXPECT_EQ(json.ExitCode, 1);
  // The text stops at the bracket because the loader's reason follows; the module's name is looked
  // for separately.
  EXPECT_NE(json.Stderr.find("globrix-mapconv: in.geojson: cannot load the GDAL reader ("), std::string::npos)
      << json.Stderr;
  EXPECT_NE(json.Stderr.find("globrix-mapconv-ogr.so"), std::string::npos) << json.Stderr;
  // A refused input must leave no output file behind.
  EXPECT_FALSE(testkit::FileExists(dir + "/J.MP3"));
}

}  // namespace
