// List files, the D command and the L command.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "control/settings.h"
#include "mapdata/list_files.h"
#include "mapdata/map_reader.h"
#include "mapdata_fixture.h"
#include "projection/mercator.h"
#include "projection/window.h"

namespace {

using testkit::FixturePoint;

// Draws list files and single map files from a temporary directory and checks the result by pixel
// colour, messages and the names left in Settings. A test writes small maps holding one horizontal
// line, names them in a list, runs the command and reads the colour where each line should be. The
// drawing commands take their input from the global Settings, Projection and Screen, so these must
// be filled in before the call.
class ListFilesTest : public MapdataTest {
 protected:
  // The base set-up runs first, so the values chosen here are the ones that stay. The window is
  // assigned before SetProjection, an order the Mercator test below keeps too.
  void SetUp() override {
    MapdataTest::SetUp();
    Projection.Window = {-100, 100, -50, 50};
    SetProjection(None);
    Settings.BorderColour = 0;  // the frame stays invisible unless a test wants it
    Settings.GridOn = false;
    Screen.DrawColour = 15;
  }

  // A map of one horizontal line at lat across lon -20..20.
  void Bar(const std::string& name, float lat) {
    // The flag marks the first point of a line; a point with false is joined to the one before it.
    testkit::WriteMapFile(Dir, name, CompactRecords, {{true, -20, lat}, {false, 20, lat}});
  }
  // Reads the middle of the bar, at longitude 0. The latitude goes straight into ScreenY, which
  // suits projection None; the Mercator test has to convert it first.
  static uint16_t ColourOfBar(float lat) { return GetPixel(ScreenX(0), ScreenY(lat)); }

  void List(const std::string& text) { testkit::WriteFile(Dir + "/WORLD.LST", text); }

  void Command(const std::string& buffer) {
    Settings.CommandBuffer = buffer;
    // Reading starts after the command letter, as it would once the letter had been recognised.
    Settings.ReadPos = 2;
  }
};

// A sign or a $ for hexadecimal is accepted, and the value must lie between 0 and the maximum,
// here 15. A sign or $ without digits, trailing letters, fractions and numbers too large for 32
// bits are refused.
TEST_F(ListFilesTest, ColourWordsAreWholeNumbersWithinTheMode) {
  struct Case {
    const char* Word;
    bool Valid;
    uint16_t Colour;
  };
  const Case cases[] = {
      {"3", true, 3},    {"0", true, 0},    {"15", true, 15},        {"+7", true, 7},
      {"$A", true, 10},  {"$0F", true, 15}, {"-0", true, 0},         {"16", false, 0},
      {"99", false, 0},  {"-1", false, 0},  {"3X", false, 0},        {"", false, 0},
      {"$", false, 0},   {"$G", false, 0},  {"$FFFFFFFF", false, 0}, {"99999999999", false, 0},
      {"1.5", false, 0}, {"+", false, 0}};
  for (const Case& c : cases) {
    // Starts at 77, outside the accepted range, so a word that is accepted without storing a
    // colour is noticed. For a refused word the colour is not compared.
    uint16_t colour = 77;
    EXPECT_EQ(ParseListColour(c.Word, 15, colour), c.Valid) << c.Word;
    if (c.Valid) {
      EXPECT_EQ(colour, c.Colour) << c.Word;
    }
  }
}

TEST_F(ListFilesTest, ListDrawsItsMapFilesInTheirColoursUntilEnd) {
  Bar("COAST", 40);
  Bar("PLAIN", 30);
  Bar("HEX", 20);
  Bar("BADCOL", 10);
  Bar("AFTER", 5);
  // Mixes the forms a line may take: comments, blank lines, leading spaces, a name in lower case,
  // a missing colour, a hexadecimal one and words after it. The comment naming HEX would give that
  // bar colour 4 if it were obeyed.
  List(
      "; a comment line\r\n  coast 3  \r\n\r\nPLAIN\r\n;HEX 4\r\nHEX $A extra words\r\n"
      "BADCOL 99\r\nMISSING 2\r\nEND\r\nAFTER 5\r\n");
  Settings.ListFileName = "WORLD.LST";
  DrawListCommand();
  EXPECT_EQ(ColourOfBar(40), 3);
  // The colour 3 of the entry before does not carry over to a line without one.
  EXPECT_EQ(ColourOfBar(30), 15);  // the colour before the list
  EXPECT_EQ(ColourOfBar(20), 10);
  // 99 is above the mode's 15, so the colour is ignored but the map is still drawn, and no message
  // is given.
  EXPECT_EQ(ColourOfBar(10), 15);
  EXPECT_EQ(ColourOfBar(5), 0);  // after END
  EXPECT_EQ(Screen.DrawColour, 15);
  // The missing map is reported once, and the list goes on after it.
  EXPECT_EQ(Messages(), std::vector<std::string>{"Map file MISSING not found"});
}

TEST_F(ListFilesTest, FileOutsideTheWindowIsSkippedUnread) {
  // The header says the file lies east of the window; its points say otherwise.
  testkit::WriteFile(Dir + "/LIAR.MP0",
                     testkit::Mp0Bytes({150, 0, 160, 10}, {{true, -20, 5}, {false, 20, 5}}));
  Bar("TRUE", 25);
  List("LIAR\r\nTRUE\r\n");
  Settings.ListFileName = "WORLD.LST";
  DrawListCommand();
  // A lit pixel here would mean the points had been read in spite of the header.
  EXPECT_EQ(ColourOfBar(5), 0);
  EXPECT_EQ(ColourOfBar(25), 15);
}

TEST_F(ListFilesTest, MissingListIsReportedAfterTheBorder) {
  Settings.BorderColour = 6;
  Settings.ListFileName = "NOLIST.LST";
  DrawListCommand();
  EXPECT_EQ(Messages(), std::vector<std::string>{"List file NOLIST.LST not found"});
  // The border is on the screen although the list was not found, so it does not depend on the
  // list.
  EXPECT_EQ(GetPixel(ScreenX(0), ScreenY(50)), 6);  // the border's north edge
}

TEST_F(ListFilesTest, ListIsFoundThroughListDir) {
  ASSERT_EQ(mkdir((Dir + "/LISTS").c_str(), 0755), 0);
  Bar("COAST", 40);
  testkit::WriteFile(Dir + "/LISTS/FAR.LST", "COAST 2\r\n");
  // Settings hold directories with a backslash, while the test creates the directory with a slash;
  // the lookup has to bridge the two.
  Settings.ListDir = "LISTS\\";
  Settings.ListFileName = "FAR.LST";
  DrawListCommand();
  EXPECT_EQ(ColourOfBar(40), 2);
  // The name is rewritten to the place where the list was found.
  EXPECT_EQ(Settings.ListFileName.Str(), "LISTS\\FAR.LST");
}

// The current directory comes first, then ListDir, which is tried even for
// a name with its own directory; map-file extensions are never list files.
TEST_F(ListFilesTest, ListSearchOrder) {
  ASSERT_EQ(mkdir((Dir + "/LISTS").c_str(), 0755), 0);
  for (const char* name :
       {"/BOTH.LST", "/LISTS/BOTH.LST", "/LISTS/FAR.LST", "/MPLIST", "/LISTS/W.MP3", "/X.MPL"})
    testkit::WriteFile(Dir + name, "\r\n");
  struct Case {
    const char* Name;
    const char* ListDir;
    bool Found;
    const char* Result;
  };
  // MPLIST, X.MPL and W.MP3 were all written to disk above, so they fail because of their names
  // and not for want of a file. ELSEWHERE does not exist; its directory is dropped and replaced by
  // ListDir.
  const Case cases[] = {
      {"BOTH.LST", "LISTS\\", true, "BOTH.LST"},
      {"FAR.LST", "LISTS\\", true, "LISTS\\FAR.LST"},
      {"ELSEWHERE\\FAR.LST", "LISTS\\", true, "LISTS\\FAR.LST"},
      {"FAR.LST", "", false, "FAR.LST"},
      {"MPLIST", "", false, "MPLIST"},
      {"X.MPL", "", false, "X.MPL"},
      {"W.MP3", "LISTS\\", false, "W.MP3"},
      {"NONE.LST", "LISTS\\", false, "NONE.LST"},
  };
  for (const Case& c : cases) {
    Settings.ListDir = c.ListDir;
    // Passed in and changed in place. After a failure it must still hold the name as given.
    String255 name = c.Name;
    EXPECT_EQ(LocateListFile(name), c.Found) << c.Name;
    EXPECT_EQ(name.Str(), c.Result) << c.Name;
  }
}

// A list with no lines is not an error: the frame is drawn and no message appears.
TEST_F(ListFilesTest, EmptyListDrawsBorderAndGridOnly) {
  List("");
  Settings.ListFileName = "WORLD.LST";
  Settings.BorderColour = 6;
  Settings.GridOn = true;
  Settings.GridColour = 4;
  DrawListCommand();
  EXPECT_EQ(GetPixel(ScreenX(0), ScreenY(45)), 4);    // the meridian at 0
  EXPECT_EQ(GetPixel(ScreenX(50), ScreenY(-50)), 6);  // the border's south edge
  EXPECT_TRUE(Messages().empty());
}

TEST_F(ListFilesTest, InterruptStopsTheListAndTheWindowIsRestored) {
  // The Mercator ordinate grows without limit towards the poles, so a window up to 90 degrees
  // cannot be scaled as it stands.
  Projection.Window = {-100, 100, -90, 90};
  SetProjection(Mercator);
  std::vector<FixturePoint> line;
  for (int i = 0; i < 40; i++) line.push_back({i == 0, -20.0 + i, 40});
  testkit::WriteMapFile(Dir, "FIRST", CompactRecords, line);
  Bar("SECOND", 20);
  List("FIRST\r\nSECOND\r\n");
  Settings.ListFileName = "WORLD.LST";
  // The Q asks to stop while the first map is drawn, and the y confirms it.
  SetScriptKeys("Qy");
  DrawListCommand();
  EXPECT_TRUE(Settings.Interrupted);
  // SECOND would cross this point, so a dark pixel shows that the rest of the list was given up.
  EXPECT_EQ(GetPixel(ScreenX(0), ScreenY(MercatorOrdinate(20))), 0);
  // Drawn with the window limited to 85 degrees, then put back.
  EXPECT_NEAR(Projection.YMax, MercatorOrdinate(85), 1e-4);
  EXPECT_FLOAT_EQ(Projection.Window.South, -90);
  EXPECT_FLOAT_EQ(Projection.Window.North, 90);
  // Drops scripted keys so that none are left for a later test.
  ResetKeyboard();
}

TEST_F(ListFilesTest, SingleMapFileIsDrawnWithoutAList) {
  Bar("ALONE", 35);
  // With this flag set, ListFileName is taken as the name of a map and not of a list.
  Settings.SingleMapFile = true;
  Settings.ListFileName = "ALONE";
  DrawListCommand();
  EXPECT_EQ(ColourOfBar(35), 15);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(ListFilesTest, IndicatorOnlyWhenThePromptWasShown) {
  std::vector<FixturePoint> points;
  for (int i = 0; i < 256; i++) points.push_back({i == 0, -20 + i * 0.1, 0});
  testkit::WriteMapFile(Dir, "LONG", CompactRecords, points);
  Settings.SingleMapFile = true;
  Settings.ListFileName = "LONG";
  // A blink without the final removal would leave the indicator in the corner.
  auto cornerLit = [&] {
    int lit = 0;
    for (int y = Screen.MaxY - Screen.CharHeight; y <= Screen.MaxY; y++) {
      for (int x = Screen.MaxX - Screen.CharWidth; x <= Screen.MaxX; x++) lit += GetPixel(x, y) != 0;
    }
    return lit;
  };
  for (bool prompt : {false, true}) {
    ClearScreen();
    Settings.PromptShown = prompt;
    DrawListCommand();
    // Drawing must not change the flag; it belongs to whoever showed the prompt.
    EXPECT_EQ(Settings.PromptShown, prompt);
    EXPECT_FALSE(Screen.IndicatorShown);
    EXPECT_EQ(cornerLit(), 0) << prompt;
  }
}

// Uses the same set-up for the L command. These tests look at which file ends up chosen in
// Settings and at the messages, not at pixels.
class ListCommandTest : public ListFilesTest {};

// A list and a map of the same name both exist, and the list wins. The typed name is put in
// capitals and given .LST.
TEST_F(ListCommandTest, ListFileIsChosenFirst) {
  List("");
  Bar("WORLD", 0);
  Command("L world");
  ListFileCommand();
  EXPECT_EQ(Settings.ListFileName.Str(), "WORLD.LST");
  EXPECT_FALSE(Settings.SingleMapFile);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(ListCommandTest, MapFileIsTakenWhenNoListExists) {
  Bar("WORLD", 0);
  Command("L WORLD");
  ListFileCommand();
  EXPECT_TRUE(Settings.SingleMapFile);
  EXPECT_EQ(Settings.ListFileName.Str(), "WORLD");
  // Both messages appear although the search then succeeds, and the map name is kept without the
  // .LST that was tried.
  std::vector<std::string> expected = {"List file WORLD.LST not found",
                                       "Trying to find a corresponding map file..."};
  EXPECT_EQ(Messages(), expected);
}

TEST_F(ListCommandTest, MapExtensionIsNeverAListFile) {
  testkit::WriteFile(Dir + "/WORLD.MP3", testkit::Mp3Bytes({0, 0, 1, 1}, {}));
  Command("L WORLD.MP3");
  ListFileCommand();
  EXPECT_TRUE(Settings.SingleMapFile);
  EXPECT_EQ(Settings.ListFileName.Str(), "WORLD.MP3");
  String255 name = "MPLIST";
  testkit::WriteFile(Dir + "/MPLIST", "");
  // The file exists, yet its name alone rules it out as a list.
  EXPECT_FALSE(LocateListFile(name));
}

TEST_F(ListCommandTest, NeitherListNorMapChangesNothing) {
  // Stands for an earlier choice, which a failed command must leave alone.
  Settings.ListFileName = "EMPTY.LST";
  Command("L NOTHING");
  ListFileCommand();
  EXPECT_EQ(Settings.ListFileName.Str(), "EMPTY.LST");
  EXPECT_FALSE(Settings.SingleMapFile);
  std::vector<std::string> expected = {"List file NOTHING.LST not found",
                                       "Trying to find a corresponding map file...", "No file NOTHING found"};
  EXPECT_EQ(Messages(), expected);

  Command("L ODD.XYZ");
  ListFileCommand();
  // Messages add up over both commands, so the first three are repeated here. An extension that is
  // not a map's gets a line of its own before the final one.
  expected = {"List file NOTHING.LST not found",
              "Trying to find a corresponding map file...",
              "No file NOTHING found",
              "List file ODD.XYZ not found",
              "Trying to find a corresponding map file...",
              "Illegal map file extension ODD.XYZ",
              "No file ODD.XYZ found"};
  EXPECT_EQ(Messages(), expected);
  EXPECT_EQ(Settings.ListFileName.Str(), "EMPTY.LST");
}

TEST_F(ListCommandTest, EmptyNameChangesNothing) {
  Settings.ListFileName = "EMPTY.LST";
  // Set beforehand to show that an empty name leaves the kind of file alone as well as its name.
  Settings.SingleMapFile = true;
  Command("L");
  ListFileCommand();
  EXPECT_EQ(Settings.ListFileName.Str(), "EMPTY.LST");
  EXPECT_TRUE(Settings.SingleMapFile);
}

TEST_F(ListCommandTest, QuestionMarkListsTheListFilesThenAsksAgain) {
  testkit::WriteFile(Dir + "/ALPHA.LST", "");
  testkit::WriteFile(Dir + "/BETA.LST", "");
  // The question mark prints the list files, and the rest of the line then answers the renewed
  // question, so BETA is taken without further input.
  Command("L ? BETA");
  ListFileCommand();
  EXPECT_EQ(Settings.ListFileName.Str(), "BETA.LST");
  // Closed before reading so that all its text is in the file, and opened again afterwards for the
  // rest of the test.
  TranscriptClose();
  std::string transcript = testkit::ReadFile(TranscriptPath);
  TranscriptOpen(TranscriptPath);
  EXPECT_NE(transcript.find("text: Available list files:"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("ALPHA.LST"), std::string::npos) << transcript;
}

}  // namespace
