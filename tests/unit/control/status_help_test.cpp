// The status screen's lines and the help screens' paging.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/settings.h"
#include "control/status_help.h"
#include "platform/keyboard.h"
#include "projection/projection_state.h"
#include "testkit/status_screen.h"
#include "testkit/text_screen.h"
#include "unit/control/config_fixture.h"

namespace {

using Lines = std::vector<std::string>;

const std::string Pause = testkit::PauseLine;

// The tests compare whole transcripts with fixed text, so SetUp gives known values to the settings
// that the status screen prints. A new setting shown there needs its start value here as well.
class StatusHelpTest : public ConfigTest {
 protected:
  void SetUp() override {
    ConfigTest::SetUp();
    // The settings right after the start, without a configuration file.
    InitProjectionState();
    Settings.ListFileName = "EMPTY.LST";
    Settings.ScreenFileName = "SCREEN.PIC";
    Settings.LatGridInterval = 20.0f;
    Settings.LonGridInterval = 20.0f;
    Settings.GridOn = true;
    Settings.AdaptiveScaling = false;
    Settings.SingleMapFile = false;
    Settings.GridColour = -15;
    Settings.BorderColour = 15;
    Settings.BackgroundColour = 0;
    Settings.PrinterPort = 1;
    Settings.Overprintings = 1;
    // The drawing colour follows the mode's highest colour instead of a fixed number, so it has to
    // be set after the base class's SetUp.
    Screen.DrawColour = Screen.MaxColour;
  }
};

Lines NumberedLines(int count) {
  Lines lines;
  for (int i = 1; i <= count; ++i) lines.push_back("help line " + std::to_string(i));
  return lines;
}

Lines Concat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST_F(StatusHelpTest, StatusAfterStartUp) {
  ShowStatus();
  EXPECT_EQ(Transcript("text"), testkit::StartUpStatusScreen);
}

// The values differ from those of SetUp, so a line that printed a default instead of the current
// setting would show up. The angles also pass through the degrees format: 45.5 becomes 45:30:00
// and -10.25 becomes -10:15:00.
TEST_F(StatusHelpTest, StatusShowsEveryChangedSetting) {
  Projection.Projection = Orthographic;
  Projection.MidLatitude = 45.5f;
  Projection.MidLongitude = -10.25f;
  Projection.FastTrig = true;
  Settings.GridOn = false;
  Settings.AdaptiveScaling = true;
  Settings.SingleMapFile = true;
  Settings.ListFileName = "WORLD.MP3";
  Settings.ScreenFileName = "PICS\\SCREEN.PIC";
  Settings.LatGridInterval = 15.0f;
  Settings.LonGridInterval = 30.0f;
  Settings.CommandDir = "C:\\CMD\\";
  Settings.ListDir = "C:\\LST\\";
  Settings.PictureDir = "PICS\\";
  Settings.MapDirCount = 2;
  Settings.MapDirs[0] = "M1\\";
  Settings.MapDirs[1] = "M2\\";
  Settings.PrinterPort = 3;
  Settings.Overprintings = 10;
  Settings.GridColour = -3;
  Settings.BorderColour = 7;
  Settings.BackgroundColour = 2;
  Screen.DrawColour = 4;
  // This changes a single entry, the seventh number in the palette line expected below.
  SetPalette(6, 6);
  ShowStatus();
  const Lines expected = {
      testkit::StatusTitle,
      "",
      "Projection: Orthographic;  midpoint (lat/lon): 45:30:00/-10:15:00",
      "Window (lat/lon): -80:00:00/-200:00:00 .. 80:00:00/200:00:00",
      "Grid intervals (lat/lon): 15:00:00/30:00:00 (off)",
      "Adaptive scaling on",
      "Map file         : WORLD.MP3",
      "Screen file      : PICS\\SCREEN.PIC",
      "Using fast trig table",
      "",
      "Colour palette: 0 1 2 3 4 5 6 7 56 57 58 59 60 61 62 63",
      "Current colours are (available: 0..15):",
      "drawing: 4; grid: -3; border: 7; background: 2",
      "",
      "Printer port     : 3; overprintings: 10",
      "",
      "Directories used for",
      "command files: current, C:\\CMD\\",
      "   list files: current, C:\\LST\\",
      "picture files: current, PICS\\",
      "    map files: current, M1\\, M2\\",
      Pause,
  };
  EXPECT_EQ(Transcript("text"), expected);
  // Turned off again so that the fast table does not stay in use after this test.
  Projection.FastTrig = false;
}

TEST_F(StatusHelpTest, ProjectionNames) {
  struct Case {
    ProjectionKind Kind;
    const char* Line;
  };
  // Only Orthographic and Lambert print a midpoint. The other kinds must leave it out even though
  // both coordinates are set.
  const Case cases[] = {
      {None, "Projection: None"},
      {Mercator, "Projection: Mercator"},
      {Orthographic, "Projection: Orthographic;  midpoint (lat/lon): 0:00:00/0:00:00"},
      {Lambert, "Projection: Lambert (conformal conical);  midpoint (lat/lon): 0:00:00/0:00:00"},
      {AzimuthalNorth, "Projection: Azimuthal area preserving (north)"},
      {AzimuthalSouth, "Projection: Azimuthal area preserving (south)"},
  };
  for (const auto& c : cases) {
    // Each case needs a transcript of its own, because the projection is looked up by position:
    // title, empty line, then the projection at index 2.
    NewTranscript();
    Projection.Projection = c.Kind;
    Projection.MidLatitude = 0.0f;
    Projection.MidLongitude = 0.0f;
    ShowStatus();
    Lines text = Transcript("text");
    ASSERT_GT(text.size(), 2u);
    EXPECT_EQ(text[2], c.Line);
  }
}

// Map directories continue under the word "current" when the next one
// would pass column 77.
TEST_F(StatusHelpTest, LongMapDirectoriesContinueUnderCurrent) {
  const std::string indent(15, ' ');
  struct Case {
    std::vector<std::string> Dirs;
    Lines Expected;
  };
  // With four names of 20 the first ends at 25 + 20 = 45 and the second at 47 + 20 = 67. The third
  // would reach 69 + 20 = 89, past 77, so it starts a new line. The comma stays at the end of the
  // line before, without its blank.
  const std::string d20(20, 'A'), d52(52, 'B'), d53(53, 'C');
  const Case cases[] = {
      // After "current, " the cursor is at column 25: 25 + 52 is 77 and fits.
      {{d52}, {"    map files: current, " + d52}},
      {{d53}, {"    map files: current,", indent + d53}},
      {{d20, d20, d20, d20},
       {"    map files: current, " + d20 + ", " + d20 + ",", indent + d20 + ", " + d20}},
  };
  for (const auto& c : cases) {
    NewTranscript();
    Settings.MapDirCount = uint8_t(c.Dirs.size());
    for (size_t i = 0; i < c.Dirs.size(); ++i) Settings.MapDirs[i] = c.Dirs[i];
    ShowStatus();
    Lines text = Transcript("text");
    // Makes sure that stepping back over the expected lines and the pause cannot pass the
    // beginning of the transcript.
    ASSERT_GE(text.size(), c.Expected.size() + 1);
    // The map directories come last, so they are the lines just before the pause. A case of two
    // lines takes the third and second from the end.
    Lines tail(text.end() - long(c.Expected.size()) - 1, text.end() - 1);
    EXPECT_EQ(tail, c.Expected);
    EXPECT_EQ(text.back(), Pause);
  }
}

TEST_F(StatusHelpTest, StatusLeavesTheSettingsAndThePictureAlone) {
  SetColor(15);
  Line(0, 0, 639, 479);
  Line(639, 0, 0, 479);
  // The colour where the diagonals meet is read before the status screen and compared afterwards,
  // so the test shows that the picture comes back.
  uint16_t mid = GetPixel(320, 240);
  // The flag follows the key pressed at the pause: x leaves it false and q sets it. Both runs must
  // leave the list file name as it was.
  SetScriptKeys("x");
  ShowStatus();
  EXPECT_FALSE(Settings.Interrupted);
  EXPECT_EQ(GetPixel(320, 240), mid);
  EXPECT_EQ(GetPixel(0, 0), 15);
  SetScriptKeys("q");
  ShowStatus();
  EXPECT_TRUE(Settings.Interrupted);
  EXPECT_EQ(Settings.ListFileName.Str(), "EMPTY.LST");
  ClearDevice();
}

TEST_F(StatusHelpTest, HelpPagesTwentyFourLinesAtATime) {
  struct Case {
    int Count;
    const char* Keys;
    Lines Expected;
  };
  // 49 lines make two full pages and one line over, enough for every case below.
  const Lines all = NumberedLines(49);
  // Both bounds count from 1 and are included. lines(1, 0) is therefore empty, which gives the
  // case without any lines its empty help file.
  auto lines = [&](int from, int to) { return Lines(all.begin() + from - 1, all.begin() + to); };
  // A pause follows each page, including a short last one, but a full last page gets no second
  // pause: 24 lines take one key, 25 and 48 take two, 49 takes three. An empty file still pauses
  // once.
  const Case cases[] = {
      {0, "k", {Pause}},
      {1, "k", {all[0], Pause}},
      {24, "k", {Concat({lines(1, 24), {Pause}})}},
      {25, "kk", {Concat({lines(1, 24), {Pause}, lines(25, 25), {Pause}})}},
      {48, "kk", {Concat({lines(1, 24), {Pause}, lines(25, 48), {Pause}})}},
      {49, "kkk", {Concat({lines(1, 24), {Pause}, lines(25, 48), {Pause}, lines(49, 49), {Pause}})}},
      // Q or Esc at a pause ends the help without a further pause.
      {49, "\x1b", {Concat({lines(1, 24), {Pause}})}},
      {49, "kq", {Concat({lines(1, 24), {Pause}, lines(25, 48), {Pause}})}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Count) + " lines, keys " + c.Keys);
    NewTranscript();
    WriteLines("GLOBRIX.HLP", lines(1, c.Count));
    SetScriptKeys(std::string(c.Keys) + "z");
    ShowHelp();
    EXPECT_EQ(Transcript("text"), c.Expected);
    // Exactly the pauses' keys were read: the extra one is still waiting.
    EXPECT_TRUE(KeyPressed());
    EXPECT_EQ(ReadKey(), 'z');
  }
}

TEST_F(StatusHelpTest, TwentyFourLinesFillTheScreenAboveThePause) {
  WriteLines("GLOBRIX.HLP", NumberedLines(24));
  SetScriptKeys("k");
  ShowHelp();
  EXPECT_EQ(testkit::TextRow(1), "help line 1");
  EXPECT_EQ(testkit::TextRow(24), "help line 24");
  EXPECT_EQ(testkit::TextRow(25), std::string(49, ' ') + Pause);
}

TEST_F(StatusHelpTest, MissingHelpFile) {
  // This test writes no help file. The message that replaces it is still followed by the pause, so
  // that it can be read.
  ShowHelp();
  EXPECT_EQ(Transcript("text"), (Lines{"Help file GLOBRIX.HLP not found. You're on your own.", Pause}));
}

// The help file of the distribution: every line fits the text screen
// without wrapping, so that its pages are 24 rows.
TEST_F(StatusHelpTest, DistributedHelpFileFitsItsPages) {
  std::string source = std::string(GLOBRIX_SOURCE_DIR) + "/data/GLOBRIX.HLP";
  Lines file = testkit::ReadLines(source);
  ASSERT_GT(file.size(), 24u);
  for (auto& line : file) {
    // The carriage return takes up no column, so it is dropped before the width is measured.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    EXPECT_LE(line.size(), 79u) << line;
  }
  testkit::WriteFile(Dir + "/GLOBRIX.HLP", testkit::ReadFile(source));
  // This gives at least as many keys as there are pauses: 50 lines get 3 keys for 3 pauses, and 48
  // lines get 3 keys for 2.
  SetScriptKeys(std::string(file.size() / 24 + 1, 'k'));
  ShowHelp();
  Lines text = Transcript("text");
  size_t pauses = 0;
  for (const auto& line : text) pauses += line == Pause;
  // Rounds up to whole pages: 49 lines give 72 / 24 = 3 pauses.
  EXPECT_EQ(pauses, (file.size() + 23) / 24);
  // Every help line must come out exactly once, so a line that was dropped or doubled at a page
  // break would change the total.
  EXPECT_EQ(text.size(), file.size() + pauses);
  std::string all;
  for (const auto& line : file) all += line + "\n";
  // The blanks on both sides keep a keyword from being found inside a longer word.
  for (const char* key : {"CMD", "LST", "PIC", "MPX", "MOD", "ASP", "GRC", "BRC", "BGC", "PAL", "OVP", "PRN"})
    EXPECT_NE(all.find(std::string(" ") + key + " "), std::string::npos) << key;
  // A single letter would turn up in ordinary text too, so three blanks are required after it, as
  // in a table of commands.
  for (char command : std::string("ACDEGHLMNPQSWXZ?"))
    EXPECT_NE(all.find(std::string(" ") + command + "   "), std::string::npos) << command;
}

}  // namespace
