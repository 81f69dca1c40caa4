// The configuration reader: keys, values, ranges, comments, messages, and
// the immediate effects of MOD and PAL.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "control/configuration.h"
#include "control/session.h"
#include "control/settings.h"
#include "unit/control/config_fixture.h"

namespace {

// The tests write GLOBRIX.CNF into the fixture's temporary directory, let ReadConfiguration work
// through it and compare settings, graphics mode, palette and message line with what the lines ask
// for. SetConfigurableDefaults has to run before Read wherever a case expects a refused or absent
// value to leave the default. MOD and PAL act on the graphics screen itself, so TearDown has to
// undo them before the base class closes the transcript and leaves the directory.
class ConfigurationTest : public ConfigTest {
 protected:
  void SetUp() override {
    ConfigTest::SetUp();
    SetConfigurableDefaults();
  }
  void TearDown() override {
    // Back to the detected mode, its measures and its default palette.
    SetGraphicsMode(2);
    // GetMaxY asks the graphics library, while Screen.MaxY is the stored measure. They differ when
    // a test ended in a mode of another height, such as 349 against the 479 of mode 2.
    if (Screen.MaxY != GetMaxY()) RebuildScreenForMode();
    ConfigTest::TearDown();
  }
  void Read(const std::vector<std::string>& lines) {
    WriteLines("GLOBRIX.CNF", lines);
    ReadConfiguration();
  }
};

// A field of the settings as text, so that one table covers them all.
std::string Field(const std::string& name) {
  char text[64];
  if (name == "CommandDir") return Settings.CommandDir.Str();
  if (name == "ListDir") return Settings.ListDir.Str();
  if (name == "PictureDir") return Settings.PictureDir.Str();
  if (name == "MapDirs") {
    // The count comes first, then each directory after a bar, so a wrong number of entries fails
    // as clearly as a wrong name: "3|A\|B\|\".
    std::string all = std::to_string(Settings.MapDirCount);
    for (int i = 0; i < Settings.MapDirCount; ++i) all += "|" + Settings.MapDirs[i].Str();
    return all;
  }
  if (name == "AspectFactor") {
    // Six significant digits hide the float's rounding error, so 0.8 reads back as "0.8".
    std::snprintf(text, sizeof text, "%g", double(Settings.AspectFactor));
    return text;
  }
  if (name == "GridColour") return std::to_string(Settings.GridColour);
  if (name == "BorderColour") return std::to_string(Settings.BorderColour);
  if (name == "BackgroundColour") return std::to_string(Settings.BackgroundColour);
  if (name == "Overprintings") return std::to_string(Settings.Overprintings);
  if (name == "PrinterPort") return std::to_string(Settings.PrinterPort);
  // This text matches no expected value, so a misspelt field name in the table fails its row.
  return "no such field " + name;
}

struct LineCase {
  std::vector<std::string> Lines;     // the configuration file
  const char* FieldName;              // the setting looked at
  std::string Value;                  // its value afterwards
  std::vector<std::string> Messages;  // what the message line showed, in order
};

// A directory holds at most 63 characters. Seventy are cut to 63 with no room for the closing
// backslash; 62 leave room for it.
const std::string Long70(70, 'D');
const std::string Long62(62, 'E');

// Keys match in either case, and a directory value ends at the first blank. ASP also takes degrees
// and minutes: 0:48 is 48/60, or 0.8. Whole numbers are rounded with halves going to the even
// neighbour, so 2.5 gives 2 and 3.5 gives 4, and GRC is held within the 16-bit range. OVP accepts
// 1 to 10 and PRN 1 to 4; a PRN outside that keeps the earlier value, as "PRN 2", "PRN 9" shows.
const LineCase LineCases[] = {
    {{"cmd c:\\data\\cmds"}, "CommandDir", "C:\\DATA\\CMDS\\", {}},
    {{"CMD C:\\DATA\\"}, "CommandDir", "C:\\DATA\\", {}},
    {{"  Lst   lists   extra words"}, "ListDir", "LISTS\\", {}},
    {{"PIC pics"}, "PictureDir", "PICS\\", {}},
    {{"PIC"}, "PictureDir", "\\", {}},
    {{"CMD " + Long70}, "CommandDir", std::string(63, 'D'), {}},
    {{"CMD " + Long62}, "CommandDir", Long62 + "\\", {}},
    {{"CMD ONE", "CMD TWO"}, "CommandDir", "TWO\\", {}},
    {{"MPX a", "mpx b\\", "MPX"}, "MapDirs", "3|A\\|B\\|\\", {}},
    {{"; anything"}, "CommandDir", "", {}},
    {{";CMD X"}, "CommandDir", "", {}},
    {{"CMD;X"}, "CommandDir", "", {"Illegal specification CMD;X in configuration file"}},
    {{""}, "CommandDir", "", {"Illegal specification  in configuration file"}},
    {{"     "}, "CommandDir", "", {"Illegal specification  in configuration file"}},
    {{"FOO 1", "CMD X", "BAR"},
     "CommandDir",
     "X\\",
     {"Illegal specification FOO in configuration file", "Illegal specification BAR in configuration file"}},
    {{"ASP 0.8"}, "AspectFactor", "0.8", {}},
    {{"ASP 0:48"}, "AspectFactor", "0.8", {}},
    {{"ASP 0"}, "AspectFactor", "1", {}},
    {{"ASP -2"}, "AspectFactor", "1", {}},
    {{"ASP 9999"}, "AspectFactor", "9999", {}},
    {{"ASP 10000"}, "AspectFactor", "1", {}},
    {{"ASP"}, "AspectFactor", "1", {}},
    {{"ASP x"}, "AspectFactor", "1", {"ERROR: real number expected"}},
    {{"GRC -3"}, "GridColour", "-3", {}},
    {{"GRC"}, "GridColour", "10000", {}},
    {{"GRC 2.5"}, "GridColour", "2", {}},
    {{"GRC 3.5"}, "GridColour", "4", {}},
    {{"GRC 1E9"}, "GridColour", "32767", {}},
    {{"GRC -1E9"}, "GridColour", "-32768", {}},
    {{"GRC 7x"}, "GridColour", "10000", {"ERROR: real number expected"}},
    {{"BRC 2", "BRC"}, "BorderColour", "10000", {}},
    {{"BRC -7"}, "BorderColour", "-7", {}},
    {{"BGC -1"}, "BackgroundColour", "65535", {}},
    {{"BGC 3"}, "BackgroundColour", "3", {}},
    {{"BGC 70000"}, "BackgroundColour", "65535", {}},
    {{"OVP 0"}, "Overprintings", "1", {}},
    {{"OVP 11"}, "Overprintings", "1", {}},
    {{"OVP 10"}, "Overprintings", "10", {}},
    {{"ovp 3.4"}, "Overprintings", "3", {}},
    {{"OVP"}, "Overprintings", "1", {}},
    {{"PRN 5"}, "PrinterPort", "1", {}},
    {{"PRN 0"}, "PrinterPort", "1", {}},
    {{"PRN 4"}, "PrinterPort", "4", {}},
    {{"PRN 2", "PRN 9"}, "PrinterPort", "2", {}},
};

TEST_F(ConfigurationTest, LinesAndTheirEffects) {
  int row = 0;
  for (const auto& c : LineCases) {
    SCOPED_TRACE("row " + std::to_string(row++) + ": " + c.Lines[0]);
    // Settings outlive a row, so without this the 10 from "OVP 10" could still be there when a
    // later row expects the default 1.
    SetConfigurableDefaults();
    NewTranscript();
    Read(c.Lines);
    EXPECT_EQ(Field(c.FieldName), c.Value);
    EXPECT_EQ(Transcript("message"), c.Messages);
  }
}

TEST_F(ConfigurationTest, SixteenthMapDirectoryIsRefused) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 17; ++i) lines.push_back("MPX M" + std::to_string(i));
  Read(lines);
  ASSERT_EQ(Settings.MapDirCount, 15);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(Settings.MapDirs[i].Str(), "M" + std::to_string(i + 1) + "\\");
  EXPECT_EQ(Transcript("message"), (std::vector<std::string>{"Too many MPX lines in configuration file",
                                                             "Too many MPX lines in configuration file"}));
}

TEST_F(ConfigurationTest, WithoutFileTheDirectoriesAreEmpty) {
  // Stale values go in first to show that the reader clears the directories itself even when there
  // is no file to open. The printer port is 1 because SetUp set the defaults.
  Settings.CommandDir = "OLD\\";
  Settings.ListDir = "OLD\\";
  Settings.PictureDir = "OLD\\";
  Settings.MapDirCount = 3;
  ReadConfiguration();
  EXPECT_TRUE(Settings.CommandDir.Empty());
  EXPECT_TRUE(Settings.ListDir.Empty());
  EXPECT_TRUE(Settings.PictureDir.Empty());
  EXPECT_EQ(Settings.MapDirCount, 0);
  EXPECT_EQ(Settings.PrinterPort, 1);
  EXPECT_TRUE(Transcript("message").empty());
}

TEST_F(ConfigurationTest, CtrlZEndsTheFile) {
  // "OVP 3" has no line end before the Ctrl-Z and still counts, while the PRN line behind it is
  // not read, so the port stays 2.
  testkit::WriteFile(Dir + "/GLOBRIX.CNF",
                     "PRN 2\r\nOVP 3\x1a"
                     "PRN 4\r\n");
  ReadConfiguration();
  EXPECT_EQ(Settings.PrinterPort, 2);
  EXPECT_EQ(Settings.Overprintings, 3);
}

struct ModeCase {
  const char* Line;
  int16_t Mode;  // mode in force afterwards
  int16_t MaxY;  // ScreenState measured for it
};

TEST_F(ConfigurationTest, ModSwitchesAtOnceWithinTheDriversRange) {
  // The number is rounded and then held within modes 0 to 2: 1.4 gives 1, 99 gives 2 and -1 gives
  // 0. The bare MOD comes right after a case that ends in mode 0, so reaching mode 2 there takes a
  // real switch.
  const ModeCase cases[] = {
      {"MOD 0", 0, 199},  {"MOD 1", 1, 349}, {"MOD 1.4", 1, 349}, {"MOD 99", 2, 479},
      {"MOD -1", 0, 199}, {"MOD", 2, 479},   {"MOD 2", 2, 479},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    Read({c.Line});
    EXPECT_EQ(GetGraphMode(), c.Mode);
    EXPECT_EQ(Screen.GraphMode, c.Mode);
    EXPECT_EQ(GetMaxY(), c.MaxY);
    EXPECT_EQ(Screen.MaxY, c.MaxY);
  }
}

// The picture kept around a text screen has the new mode's size.
TEST_F(ConfigurationTest, ModeOfAnotherSizeKeepsItsPicture) {
  Read({"MOD 1"});
  ASSERT_EQ(Screen.MaxY, 349);
  SetColor(Screen.MaxColour);
  // Both lines reach row 349, the last one of this mode, so a picture saved with too few rows
  // would show in the comparison.
  Line(0, 340, 639, 349);
  Line(600, 0, 10, 349);
  std::vector<uint16_t> before;
  for (int y = 0; y <= 349; ++y)
    for (int x = 0; x <= 639; x += 3) before.push_back(GetPixel(x, y));
  // The picture must be saved before RestoreCrtMode, because leaving graphics mode loses it.
  PreserveScreen();
  RestoreCrtMode();
  RestoreScreen();
  std::vector<uint16_t> after;
  for (int y = 0; y <= 349; ++y)
    for (int x = 0; x <= 639; x += 3) after.push_back(GetPixel(x, y));
  EXPECT_EQ(before, after);
}

std::vector<int> PaletteEntries() {
  PaletteType palette;
  GetPalette(palette);
  // Only the first Size entries of Colors are meaningful.
  return std::vector<int>(palette.Colors, palette.Colors + palette.Size);
}

TEST_F(ConfigurationTest, PalSetsEntriesAtOnceAndModResetsThem) {
  const std::vector<int> defaults = PaletteEntries();
  ASSERT_EQ(defaults.size(), 16u);

  Read({"PAL 0 1"});
  std::vector<int> expected = defaults;
  expected[0] = 1;
  EXPECT_EQ(PaletteEntries(), expected);

  // Order within the file matters: MOD discards the change to entry 0, and only the PAL line after
  // it survives.
  Read({"PAL 0 1", "MOD 1", "PAL 1 2"});
  expected = defaults;
  expected[1] = 2;
  EXPECT_EQ(PaletteEntries(), expected);
}

TEST_F(ConfigurationTest, PalOutsideItsRangesHasNoEffect) {
  const std::vector<int> defaults = PaletteEntries();
  // Entry and colour must both lie in 0 to 15 and both be given; otherwise the whole line is
  // dropped. The PAL 15 15 case below shows that the upper limit itself is accepted.
  for (const char* line :
       {"PAL 0 200", "PAL 0 16", "PAL 16 1", "PAL -1 1", "PAL 0 -1", "PAL 0", "PAL", "PAL 1E9 1E9"}) {
    SCOPED_TRACE(line);
    Read({line});
    EXPECT_EQ(PaletteEntries(), defaults);
  }
  Read({"PAL 15 15"});
  EXPECT_EQ(PaletteEntries()[15], 15);
}

TEST(NormaliseDirectory, Table) {
  struct Case {
    std::string Value;
    std::string Dir;
  };
  // An existing backslash is not doubled, and an empty value becomes the root directory.
  const Case cases[] = {
      {"", "\\"},
      {"C:", "C:\\"},
      {"C:\\MAPS", "C:\\MAPS\\"},
      {"C:\\MAPS\\", "C:\\MAPS\\"},
      {std::string(62, 'A'), std::string(62, 'A') + "\\"},
      {std::string(63, 'A'), std::string(63, 'A')},
      {std::string(62, 'A') + "\\", std::string(62, 'A') + "\\"},
      {std::string(100, 'A'), std::string(63, 'A')},
  };
  for (const auto& c : cases) EXPECT_EQ(NormaliseDirectory(c.Value).Str(), c.Dir) << c.Value;
}

TEST(FindConfigKey, KeysInTableOrder) {
  const char* keys[] = {"CMD", "LST", "PIC", "MPX", "MOD", "ASP", "GRC", "BRC", "BGC", "PAL", "OVP", "PRN"};
  // The enumerators count from 1 in the order of this list, so a new key needs the same position
  // in both.
  for (int k = 0; k < 12; ++k) EXPECT_EQ(FindConfigKey(keys[k]), ConfigKey(k + 1)) << keys[k];
  // The lookup is exact and case-sensitive; lower-case keys in a file work only because the word
  // is put into capitals before it gets here.
  for (const char* word : {"", "cmd", "CM", "CMDX", ";CMD", "CMD;X"})
    EXPECT_EQ(FindConfigKey(word), NoConfigKey) << word;
}

}  // namespace
