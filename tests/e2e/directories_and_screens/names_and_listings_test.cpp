// The listings show every file that X and L open, long names too, and a
// configured directory may end with "/" as well as with "\".
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "testkit/transcript.h"

namespace {

using testkit::Lines;

// True if part occurs anywhere inside a line. A listing pads its names and sets several on one
// line, so comparing whole lines would not find a single name. The match is case-sensitive.
bool TextHas(const Lines& text, const std::string& part) {
  for (const std::string& line : text)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

TEST(NamesAndListings, ListingShowsWhatTheOpenerOpens) {
  struct Case {
    const char* What;
    const char* Keys;
    // In upper case, although some of the files are created in lower case: europe-map.cmd must
    // appear as EUROPE-MAP.CMD.
    std::vector<std::string> Listed;  // names in the listing
    // Parts of one name, looked for separately, so that a cut or split form of it fails as well.
    std::vector<std::string> NotListed;
    // Null when the case runs no command file; the check is then skipped.
    const char* Made;  // a file the command file run made
  } cases[] = {
      {"X ?", "X?\\rk\\rQy", {"WORLD.CMD", "EUROPE-MAP.CMD", "TWO.DOTS.CMD"}, {"HAS", "SPACE"}, nullptr},
      {"X of a long name", "XEUROPE-MAP.CMD\\r{Idle}Qy", {}, {}, "LONGRAN.PIC"},
      {"L ?", "L?\\rk\\rQy", {"WORLD.LST", "NORTH-ATLANTIC.LST"}, {}, nullptr},
  };
  for (const Case& c : cases) {
    const std::string dir = testkit::MakeTempDir("listings");
    testkit::WriteFile(dir + "/WORLD.CMD", "");
    // N names the picture file and S saves the screen to it, so LONGRAN.PIC exists only if this
    // file was really opened and run.
    testkit::WriteFile(dir + "/europe-map.cmd", "N LONGRAN\r\nS\r\n");
    testkit::WriteFile(dir + "/two.dots.cmd", "");
    testkit::WriteFile(dir + "/has space.cmd", "");
    testkit::WriteFile(dir + "/WORLD.LST", "");
    testkit::WriteFile(dir + "/north-atlantic.lst", "");
    testkit::TranscriptRun run = testkit::RunWithTranscript({"--keys", c.Keys}, dir, dir + "/t.txt");
    ASSERT_FALSE(run.Result.TimedOut) << c.What;
    EXPECT_EQ(run.Result.ExitCode, 0) << c.What;
    const Lines text = testkit::LinesOfKind(run.Transcript, "text");
    for (const std::string& name : c.Listed) EXPECT_TRUE(TextHas(text, name)) << c.What << ": " << name;
    for (const std::string& name : c.NotListed) EXPECT_FALSE(TextHas(text, name)) << c.What << ": " << name;
    if (c.Made) {
      EXPECT_TRUE(testkit::FileExists(dir + "/" + c.Made)) << c.What;
    }
  }
}

TEST(NamesAndListings, ConfiguredDirectoryMayEndWithASlash) {
  struct Case {
    const char* Line;   // of GLOBRIX.CNF
    // A backslash is added only where the setting has no separator at its end: LISTS becomes
    // LISTS\, while LISTS/ stays as it is.
    const char* Shown;  // on the status screen
  } cases[] = {
      {"LST LISTS/", "   list files: current, LISTS/"},
      {"LST LISTS\\", "   list files: current, LISTS\\"},
      {"LST LISTS", "   list files: current, LISTS\\"},
  };
  for (const Case& c : cases) {
    const std::string dir = testkit::MakeTempDir("slashdir");
    ASSERT_EQ(mkdir((dir + "/LISTS").c_str(), 0755), 0);
    testkit::WriteFile(dir + "/GLOBRIX.CNF", std::string(c.Line) + "\r\n");
    // Put only in LISTS, so L can reach it through the LST setting alone.
    testkit::WriteFile(dir + "/LISTS/FAR.LST", "END\r\n");
    // L FAR finds the list in the configured directory; M shows its name.
    testkit::TranscriptRun run =
        testkit::RunWithTranscript({"--keys", "LFAR\\rM{Idle}xQy"}, dir, dir + "/t.txt");
    ASSERT_FALSE(run.Result.TimedOut) << c.Line;
    EXPECT_EQ(run.Result.ExitCode, 0) << c.Line;
    const Lines text = testkit::LinesOfKind(run.Transcript, "text");
    EXPECT_TRUE(testkit::HasLine(text, c.Shown)) << c.Line;
    // A backslash added after the slash would show up as this pair.
    EXPECT_FALSE(TextHas(text, "/\\")) << c.Line;
    // The status text alone would not prove that the directory works for opening; the absence of
    // this message covers that.
    EXPECT_FALSE(
        testkit::HasLine(testkit::LinesOfKind(run.Transcript, "message"), "List file FAR.LST not found"))
        << c.Line;
  }
}

}  // namespace
