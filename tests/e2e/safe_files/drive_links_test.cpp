// A symbolic link inside a mapped drive never leads out of it: reading,
// running, writing and listing through a link that climbs out find nothing,
// while a link that stays inside the drive works as the name it points to.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "testkit/transcript.h"

namespace {

using testkit::Lines;

// The key script that types text: a backslash is written twice.
std::string Typed(const std::string& text) {
  std::string keys;
  for (char c : text) keys += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return keys;
}

bool HasLine(const Lines& lines, const std::string& part) {
  for (const std::string& line : lines)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

// base/root is drive C:. root/SUB holds links: LINK climbs out to
// base/outside/inner, ABS names it by its absolute path, IN leads to
// root/MAPS, DANGLE.PIC names a missing file outside and NEWIN.PIC a missing
// one inside. Each of outside/inner and MAPS holds the same files.
struct Layout {
  std::string Base, Run, Root, Outside;
};

Layout MakeLayout() {
  Layout l;
  l.Base = testkit::MakeTempDir("drivelinks");
  l.Run = l.Base + "/run";
  l.Root = l.Base + "/root";
  l.Outside = l.Base + "/outside/inner";
  for (const std::string& d :
       {l.Run, l.Root, l.Root + "/SUB", l.Root + "/MAPS", l.Base + "/outside", l.Outside})
    EXPECT_EQ(mkdir(d.c_str(), 0755), 0) << d;
  for (const std::string& d : {l.Outside, l.Root + "/MAPS"}) {
    // Run, it saves the screen into C:\RAN.PIC, at the drive's top.
    testkit::WriteFile(d + "/EVIL.CMD", "N C:\\RAN\r\nS\r\n");
    testkit::WriteFile(d + "/OUT.LST", "");
  }
  testkit::WriteFile(l.Base + "/ABOVE.CMD", "");
  testkit::WriteFile(l.Root + "/ROOTED.CMD", "");
  EXPECT_EQ(symlink("../../outside/inner", (l.Root + "/SUB/LINK").c_str()), 0);
  EXPECT_EQ(symlink(l.Outside.c_str(), (l.Root + "/SUB/ABS").c_str()), 0);
  EXPECT_EQ(symlink("../MAPS", (l.Root + "/SUB/IN").c_str()), 0);
  EXPECT_EQ(symlink("../../outside/inner/NEW.PIC", (l.Root + "/SUB/DANGLE.PIC").c_str()), 0);
  EXPECT_EQ(symlink("../MAPS/NEWIN.PIC", (l.Root + "/SUB/NEWIN.PIC").c_str()), 0);
  return l;
}

TEST(DriveLinks, NoLinkLeadsOutOfADrive) {
  struct Case {
    const char* What;
    const char* Keys;
    const char* Config;     // GLOBRIX.CNF in the directory run in, or nullptr
    const char* Made;       // below base: a file the run must make, or nullptr
    const char* NotMade;    // below base: a file the run must not make, or nullptr
    const char* Listed;     // a name the listing must show, or nullptr
    const char* NotListed;  // a name the listing must not show, or nullptr
    int Exit;               // 1 when the run showed an error: nothing was found
  } cases[] = {
      {"run through a link out", "XC:SUB\\LINK\\EVIL\r", nullptr, nullptr, "root/RAN.PIC", nullptr, nullptr,
       1},
      {"run through an absolute link", "XC:SUB\\ABS\\EVIL\r", nullptr, nullptr, "root/RAN.PIC", nullptr,
       nullptr, 1},
      {"run through a link within", "XC:SUB\\IN\\EVIL\r", nullptr, "root/RAN.PIC", nullptr, nullptr, nullptr,
       0},
      {"save through a link out", "NC:SUB\\LINK\\P2\rS", nullptr, nullptr, "outside/inner/P2.PIC", nullptr,
       nullptr, 1},
      {"save through a link within", "NC:SUB\\IN\\P2\rS", nullptr, "root/MAPS/P2.PIC", nullptr, nullptr,
       nullptr, 0},
      {"save onto a dangling link out", "NC:SUB\\DANGLE\rS", nullptr, nullptr, "outside/inner/NEW.PIC",
       nullptr, nullptr, 1},
      {"save onto a dangling link within", "NC:SUB\\NEWIN\rS", nullptr, "root/MAPS/NEWIN.PIC", nullptr,
       nullptr, nullptr, 0},
      {"list up through a link out", "X?\rk\r", "CMD C:SUB\\LINK\\..\\..\\\r\n", nullptr, nullptr, nullptr,
       "ABOVE.CMD", 0},
      {"list up through a link within", "X?\rk\r", "CMD C:SUB\\IN\\..\\..\\\r\n", nullptr, nullptr,
       "ROOTED.CMD", "ABOVE.CMD", 0},
  };
  for (const Case& c : cases) {
    const Layout l = MakeLayout();
    if (c.Config) testkit::WriteFile(l.Run + "/GLOBRIX.CNF", c.Config);
    testkit::TranscriptRun run = testkit::RunWithTranscript(
        {"--drive", "C=" + l.Root, "--keys", Typed(c.Keys)}, l.Run, l.Base + "/t.txt");
    ASSERT_FALSE(run.Result.TimedOut) << c.What;
    EXPECT_EQ(run.Result.ExitCode, c.Exit) << c.What << "\n" << run.Result.Stderr;
    if (c.Made) {
      EXPECT_TRUE(testkit::FileExists(l.Base + "/" + c.Made)) << c.What;
    }
    if (c.NotMade) {
      EXPECT_FALSE(testkit::FileExists(l.Base + "/" + c.NotMade)) << c.What;
    }
    const Lines text = testkit::LinesOfKind(run.Transcript, "text");
    if (c.Listed) {
      EXPECT_TRUE(HasLine(text, c.Listed)) << c.What;
    }
    if (c.NotListed) {
      EXPECT_FALSE(HasLine(text, c.NotListed)) << c.What;
    }
    // What lies outside stays as it was.
    EXPECT_EQ(testkit::ReadFile(l.Outside + "/EVIL.CMD"), "N C:\\RAN\r\nS\r\n") << c.What;
  }
}

// L reads a list file: through a link out it is not found, through a link
// within it is.
TEST(DriveLinks, AListFileIsReadOnlyFromWithinTheDrive) {
  struct Case {
    const char* Name;
    bool Found;
  } cases[] = {{"C:SUB\\LINK\\OUT", false}, {"C:SUB\\ABS\\OUT", false}, {"C:SUB\\IN\\OUT", true}};
  for (const Case& c : cases) {
    const Layout l = MakeLayout();
    testkit::TranscriptRun run = testkit::RunWithTranscript(
        {"--drive", "C=" + l.Root, "--keys", Typed(std::string("L") + c.Name + "\r")}, l.Run,
        l.Base + "/t.txt");
    ASSERT_FALSE(run.Result.TimedOut) << c.Name;
    const Lines messages = testkit::LinesOfKind(run.Transcript, "message");
    EXPECT_EQ(HasLine(messages, std::string("List file ") + c.Name + ".LST not found"), !c.Found) << c.Name;
  }
}

}  // namespace
