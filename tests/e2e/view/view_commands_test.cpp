// The P, Z, G and C commands as a user meets them: in command files and at
// the console, checked on the status screen and the message line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "testkit/transcript.h"

namespace {

using Outcome = testkit::TranscriptRun;
using testkit::HasLine;

// Runs a command file of the given lines, then M and Q, with optional keys.
Outcome RunCommands(const std::vector<std::string>& lines, const std::string& keys = "") {
  // A new directory for each run keeps the transcript and VIEW.CMD of one case out of the next.
  std::string dir = testkit::MakeTempDir("view");
  // M comes after the case's lines, so the status screen in the transcript shows the state they
  // leave, and Q then ends the run without any key.
  testkit::WriteFile(dir + "/VIEW.CMD", testkit::CrlfLines(lines) + testkit::CrlfLines({"M", "Q"}));
  std::vector<std::string> args;
  if (!keys.empty()) args.insert(args.end(), {"--keys", keys});
  args.push_back("VIEW");
  return testkit::RunWithTranscript(args, dir, dir + "/t.txt");
}

// One run of the program from its defaults. A case whose expected state equals a default has to
// leave that default first: "P mercator" starts with P N, since Mercator is also what a run shows
// when nothing was set.
struct Case {
  const char* name;
  std::vector<std::string> lines;
  std::vector<std::string> expect;  // transcript lines that must appear
};

// Expected both from command files and from the console, so the two ways in must end in the same
// state.
const char* const Ortho45 = "text: Projection: Orthographic;  midpoint (lat/lon): 45:00:00/10:00:00";
// Corners print as latitude/longitude, lower left first. Z replaces them in that order and keeps
// those not given: "Z 10" changes only the first latitude, from -80 to 10.
const char* const DefaultWindow = "text: Window (lat/lon): -80:00:00/-200:00:00 .. 80:00:00/200:00:00";

TEST(ViewCommands, CommandFileForms) {
  // Bad input keeps the old value, and the numbers after it still count. In "Z abc 5" the first
  // latitude stays -80, its longitude stays -200 without using up a number, and 5 becomes the
  // second latitude.
  const std::vector<Case> cases = {
      {"P O 45 10", {"P O 45 10"}, {Ortho45}},
      {"only the first letter counts", {"P ORTHOGRAPHIC 45 10"}, {Ortho45}},
      {"P L keeps the old midpoint",
       {"P O 45 10", "P L"},
       {"text: Projection: Lambert (conformal conical);  midpoint (lat/lon): 45:00:00/10:00:00"}},
      {"P A resets the midpoint",
       {"P O 45 10", "P A"},
       {"text: Projection: Azimuthal area preserving (north)"}},
      {"P A on a southern window",
       {"Z -80 -180 -10 180", "P A"},
       {"text: Projection: Azimuthal area preserving (south)"}},
      {"P X", {"P X"}, {"message: ERROR: unknown projection type", "text: Projection: Mercator"}},
      {"P mercator", {"P N", "P mercator"}, {"text: Projection: Mercator"}},
      {"P Mars", {"P N", "P Mars"}, {"text: Projection: Mercator"}},
      {"P N", {"P N"}, {"text: Projection: None"}},
      {"Z with four corners",
       {"Z -60 -30 60 30"},
       {"text: Window (lat/lon): -60:00:00/-30:00:00 .. 60:00:00/30:00:00"}},
      {"Z with one number", {"Z 10"}, {"text: Window (lat/lon): 10:00:00/-200:00:00 .. 80:00:00/200:00:00"}},
      {"Z reversed is stored as entered",
       {"Z 60 30 -60 -30"},
       {"text: Window (lat/lon): 60:00:00/30:00:00 .. -60:00:00/-30:00:00"}},
      {"Z in degrees and minutes",
       {"Z -10:30 5:15 20 30:30"},
       {"text: Window (lat/lon): -10:30:00/5:15:00 .. 20:00:00/30:30:00"}},
      {"G without numbers switches the grid off",
       {"G"},
       {"text: Grid intervals (lat/lon): 20:00:00/20:00:00 (off)"}},
      {"G twice switches it on again",
       {"G", "G"},
       {"text: Grid intervals (lat/lon): 20:00:00/20:00:00 (on)"}},
      {"G 15 30", {"G", "G 15 30"}, {"text: Grid intervals (lat/lon): 15:00:00/30:00:00 (on)"}},
      {"G 0.5 1 sets neither but switches on",
       {"G", "G 0.5 1"},
       {"text: Grid intervals (lat/lon): 20:00:00/20:00:00 (on)"}},
      {"G 10", {"G 10"}, {"text: Grid intervals (lat/lon): 10:00:00/20:00:00 (on)"}},
      {"C 0", {"C 0"}, {"text: drawing: 0; grid: -15; border: 15; background: 0"}},
      {"C above MaxColour",
       {"C 3", "C 16"},
       {"message: Illegal value", "text: drawing: 3; grid: -15; border: 15; background: 0"}},
      {"C 123 reads 12", {"C 123"}, {"text: drawing: 12; grid: -15; border: 15; background: 0"}},
      {"C x", {"C x"}, {"message: Illegal value"}},
      {"a bad latitude keeps it and skips its longitude",
       {"Z abc 5"},
       {"message: ERROR: real number expected",
        "text: Window (lat/lon): -80:00:00/-200:00:00 .. 5:00:00/200:00:00"}},
      {"nothing given keeps the window", {"Z"}, {DefaultWindow}},
  };
  for (const auto& c : cases) {
    Outcome run = RunCommands(c.lines);
    // Every message these lines show is an error, which fails a headless run.
    const bool error = std::any_of(c.expect.begin(), c.expect.end(),
                                   [](const std::string& line) { return line.rfind("message: ", 0) == 0; });
    // The exit code follows from the expected lines, so an error a case does not list fails it
    // here. "P Mars" lists none and must exit with 0, which shows it is accepted as Mercator; "P
    // X" lists its error and must exit with 1.
    EXPECT_EQ(run.Result.ExitCode, error ? 1 : 0) << c.name;
    for (const auto& want : c.expect) EXPECT_TRUE(HasLine(run.Transcript, want)) << c.name << ": " << want;
  }
}

TEST(ViewCommands, ConsoleProjectionLetterNeedsNoEnter) {
  // P then O takes effect at once; the midpoint questions follow.
  std::string dir = testkit::MakeTempDir("view-console");
  // No Enter follows the O. If the letter waited for one, 45 would go into the type's answer and
  // the midpoint would not come out as 45/10. The space leaves the status screen, and y confirms
  // the quit.
  Outcome run = testkit::RunWithTranscript({"--keys", "PO45\r10\rM Qy"}, dir, dir + "/t.txt");
  EXPECT_EQ(run.Result.ExitCode, 0);
  auto has = [&](const std::string& line) { return HasLine(run.Transcript, line); };
  EXPECT_TRUE(has("message: Enter projection type (None, Mercator, Azimuthal, Orthographic, Lambert):"));
  EXPECT_TRUE(has("message: Enter midpoint of latitude:"));
  EXPECT_TRUE(has("message: Enter midpoint of longitude:"));
  EXPECT_TRUE(has(Ortho45));
}

TEST(ViewCommands, ConsoleEscOrEnterAloneChangesNothing) {
  // The third script answers one G with Enter and the other with Esc; if just one of them toggled,
  // the grid would end switched off. A hex escape takes in every hex digit after it, so \x1b must
  // not be followed directly by a digit or a letter from A to F.
  for (const char* keys : {"P\x1bM Qy", "P\rM Qy", "G\rG\x1bM Qy"}) {
    std::string dir = testkit::MakeTempDir("view-esc");
    Outcome run = testkit::RunWithTranscript({"--keys", keys}, dir, dir + "/t.txt");
    EXPECT_EQ(run.Result.ExitCode, 0);
    EXPECT_TRUE(HasLine(run.Transcript, "text: Projection: Mercator")) << keys;
    EXPECT_TRUE(HasLine(run.Transcript, "text: Grid intervals (lat/lon): 20:00:00/20:00:00 (on)"))
        << keys << ": G with Esc or Enter toggles, twice is on";
  }
}

TEST(ViewCommands, CursorPickAnswersBothMidpointQuestions) {
  // P O, then a cursor key at the latitude question, Enter to pick: both
  // midpoint coordinates come from the picked point, and no longitude is read.
  std::string dir = testkit::MakeTempDir("view-pick");
  std::string keys = "PO{Right}\rM Qy";
  Outcome run = testkit::RunWithTranscript({"--keys", keys}, dir, dir + "/t.txt");
  EXPECT_EQ(run.Result.ExitCode, 0);
  // Stays empty if no status screen was shown, and the prefix check below then fails.
  std::string projection;
  for (const auto& l : run.Transcript)
    if (l.rfind("text: Projection:", 0) == 0) projection = l;
  // The default window's centre is (0, 0); the pick lands next to it.
  EXPECT_EQ(projection.rfind("text: Projection: Orthographic;  midpoint (lat/lon): ", 0), 0u) << projection;
  EXPECT_EQ(projection.find("45:00:00"), std::string::npos);
  // The question is still shown, but M follows the pick directly in the keys: a longitude still
  // being read would swallow it, and no projection line would appear.
  EXPECT_TRUE(HasLine(run.Transcript, "message: Enter midpoint of longitude:"));
}

TEST(ViewCommands, WhereShowsTheWindowCentreAndLeavesTheScreen) {
  std::string dir = testkit::MakeTempDir("view-where");
  // The reference picture: the same start and the same ending, without W in between.
  auto before = testkit::RunGlobrix({"--screenshot", dir + "/a.png", "--keys", "Qy"}, dir);
  Outcome after = testkit::RunWithTranscript(
      {"--screenshot", dir + "/b.png", "--keys", "W{Right}{Right}{C-Up}{Down}62{Left}\x1bQy"}, dir,
      dir + "/t.txt");
  EXPECT_EQ(before.ExitCode, 0);
  EXPECT_EQ(after.Result.ExitCode, 0);
  // The default window runs from -80 to 80 and from -200 to 200, so its centre reads 0:00:00 both
  // ways.
  EXPECT_TRUE(HasLine(after.Transcript, "message: Latitude: 0:00:00 / Longitude: 0:00:00"));
  testkit::Image a, b;
  // Reading must succeed before comparing, as two pictures that both failed to load could pass for
  // equal.
  ASSERT_TRUE(testkit::ReadPng(dir + "/a.png", a));
  ASSERT_TRUE(testkit::ReadPng(dir + "/b.png", b));
  // The whole screen is compared, so a leftover of the cross-hair or of its readout would show.
  EXPECT_EQ(a.Pixels, b.Pixels);
}

}  // namespace
