// The real program saving screens and printing them, read back with the two
// viewers: what a user keeps in the picture file and on the printer port.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "testkit/transcript.h"

namespace {

using testkit::Image;

// An environment variable for the runs of one test.
struct ScopedEnv {
  // Name keeps the pointer and not a copy, so the text must outlive the object, as a string
  // literal does. The destructor removes the variable and does not bring back a value it had
  // before.
  ScopedEnv(const char* name, const std::string& value) : Name(name) { setenv(name, value.c_str(), 1); }
  ~ScopedEnv() { unsetenv(Name); }
  const char* Name;
};

Image Png(const std::string& path) {
  Image image;
  // EXPECT and not ASSERT, because ASSERT can only be used in a function returning void. After a
  // failed read the caller goes on with whatever is in the image.
  EXPECT_TRUE(testkit::ReadPng(path, image)) << path;
  return image;
}

bool SamePixels(const Image& a, const Image& b) {
  return a.Width == b.Width && a.Height == b.Height && a.Pixels == b.Pixels;
}

int CountOf(const std::vector<std::string>& lines, const std::string& line) {
  int n = 0;
  for (const std::string& l : lines) n += l == line;
  return n;
}

// Walks the file from strip header to strip header and collects byte 1 of each, the number of
// strips still to come in the same screen. A screen of three strips gives 2, 1, 0.
std::vector<int> StripsFollowing(const std::string& bytes) {
  std::vector<int> following;
  for (size_t pos = 0; pos + 12 <= bytes.size();) {
    following.push_back(uint8_t(bytes[pos + 1]));
    // A header is 12 bytes, and bytes 6 and 7 hold the length of the block behind it, low byte
    // first. The casts keep bytes above 7Fh from turning negative. A block cut short moves pos
    // past the end, which ends the loop with its header already counted.
    pos += 12 + size_t(uint8_t(bytes[pos + 6]) | uint8_t(bytes[pos + 7]) << 8);
  }
  return following;
}

// The printer stream of a screenshot: a pixel prints when it is not black,
// the colour of number 0 in every default palette.
std::string ExpectedStream(const Image& shot, int passes) {
  // ESC "3" sets the line spacing, and the line feed then moves the paper once before the first
  // band.
  std::string s = "\x1b\x33\x18\x0a";
  for (int top = 0; top < shot.Height; top += 8) {
    std::string line = "\x1b\x2a\x06";
    // The column count goes low byte first: 640 is 280h, sent as 80h 02h.
    line += char(shot.Width & 0xFF);
    line += char(shot.Width >> 8);
    for (int x = 0; x < shot.Width; ++x) {
      int pins = 0;
      // The top pin is bit 80h. With 350 rows the 44th band starts at row 344 and has 6 rows, so
      // its two lowest pins stay clear.
      for (int pin = 0; pin < 8 && top + pin < shot.Height; ++pin)
        if (shot.At(x, top + pin) != 0) pins |= 0x80 >> pin;
      line += char(pins);
    }
    line += '\r';
    // The carriage return ending a pass puts the next one over it; the paper moves on after the
    // last pass.
    for (int p = 0; p < passes; ++p) s += line;
    s += '\n';
  }
  return s + "\x1b\x32";
}

class PicturesE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = testkit::MakeTempDir("pictures-e2e");
    ASSERT_FALSE(Dir.empty());
  }
  // exitCode: 1 for a run that shows an error, as a failed save or print does.
  testkit::RunResult Run(std::vector<std::string> args, int exitCode = 0) {
    // Fixed names in Dir let Png and Messages look at the latest run, whose output takes the place
    // of the one before.
    args.insert(args.end(), {"--screenshot", Dir + "/shot.png", "--transcript", Dir + "/transcript.txt"});
    testkit::RunResult r = testkit::RunGlobrix(args, Dir);
    EXPECT_FALSE(r.TimedOut);
    EXPECT_EQ(r.ExitCode, exitCode) << r.Stderr;
    EXPECT_NE(r.Stdout.find("Thanks for calling."), std::string::npos);
    return r;
  }
  testkit::RunResult Tool(const std::string& name, const std::vector<std::string>& args) {
    return testkit::RunProgram(testkit::ToolPath(name), args, Dir);
  }
  std::vector<std::string> Messages() {
    return testkit::LinesOfKind(testkit::ReadLines(Dir + "/transcript.txt"), "message");
  }
  std::string Dir;
};

TEST_F(PicturesE2E, SavedScreensComeBackPixelForPixel) {
  // Three saves go into one file. Following lists the strips of all three, so the number of values
  // per screen is the number of strips: three for VGA, two for EGA, one for CGA and Hercules.
  struct {
    const char* Adapter;
    std::vector<int> Following;
  } const cases[] = {
      {"vga", {2, 1, 0, 2, 1, 0, 2, 1, 0}},
      {"ega", {1, 0, 1, 0, 1, 0}},
      {"cga", {0, 0, 0}},
      {"herc", {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Adapter);
    // Starts without the previous adapter's file, so that the strips read back come from this run.
    std::remove((Dir + "/SCREEN.PIC").c_str());
    Run({"--adapter", c.Adapter, "--keys", "SSSQy"});
    EXPECT_EQ(StripsFollowing(testkit::ReadFile(Dir + "/SCREEN.PIC")), c.Following);
    testkit::RunResult tool = Tool("globrix-pic2png", {"SCREEN.PIC", "out"});
    ASSERT_EQ(tool.ExitCode, 0) << tool.Stderr;
    EXPECT_EQ(tool.Stdout, "out-1.png\nout-2.png\nout-3.png\n");
    // Nothing is drawn between the saves, so one screenshot serves for all three pictures.
    Image shot = Png(Dir + "/shot.png");
    for (const char* out : {"/out-1.png", "/out-2.png", "/out-3.png"})
      EXPECT_TRUE(SamePixels(Png(Dir + out), shot)) << out;
  }
}

TEST_F(PicturesE2E, DamagedPictureFilesStopTheViewerAfterTheGoodScreens) {
  Run({"--keys", "SSQy"});
  const std::string good = testkit::ReadFile(Dir + "/SCREEN.PIC");
  // Both screens are the same size, so half the file is where the second begins. secondStrip is
  // the offset of the second strip: the first header plus its block.
  const size_t screen = good.size() / 2;
  const size_t secondStrip = 12 + (uint8_t(good[6]) | uint8_t(good[7]) << 8);
  struct {
    const char* Damage;
    std::string Bytes;
    // The number of good screens before the damage. The viewer has to name the next one in its
    // error, so 1 here means "screen 2".
    int Screens;
  } cases[] = {
      {"cut inside a block", good.substr(0, screen + 100), 1},
      {"cut inside a header", good.substr(0, screen + 5), 1},
      {"cut after a strip", good.substr(0, screen + secondStrip), 1},
      {"bad tag", good, 1},
      {"wrong size", good, 0},
      {"strip missing", good.substr(0, secondStrip) + good.substr(2 * secondStrip), 0},
  };
  // These two indices rely on the order of the table: 3 is "bad tag", hit at the start of the
  // second screen, and 4 is "wrong size", hit in the first header.
  cases[3].Bytes[screen] = 7;
  cases[4].Bytes[6] = char(uint8_t(cases[4].Bytes[6]) + 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Damage);
    // The index in the table makes the name. This needs c to be a reference into cases, not a
    // copy.
    std::string name = "damaged" + std::to_string(&c - cases);
    testkit::WriteFile(Dir + "/" + name + ".PIC", c.Bytes);
    testkit::RunResult tool = Tool("globrix-pic2png", {name + ".PIC"});
    EXPECT_EQ(tool.ExitCode, 1);
    EXPECT_NE(tool.Stderr.find("screen " + std::to_string(c.Screens + 1)), std::string::npos) << tool.Stderr;
    EXPECT_EQ(testkit::FileExists(Dir + "/" + name + "-1.png"), c.Screens >= 1);
    EXPECT_FALSE(testkit::FileExists(Dir + "/" + name + "-2.png"));
  }
}

TEST_F(PicturesE2E, HardcopyStreamFollowsTheScreenAndTheConfiguration) {
  struct {
    const char* Config;
    const char* PortFile;
    int Passes;
  } const cases[] = {
      {nullptr, "LPT1.PRN", 1},
      {"OVP 3\r\nPRN 2\r\n", "second.prn", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.PortFile);
    // The file stays in Dir for later cases, so the case without a configuration has to come
    // first.
    if (c.Config) testkit::WriteFile(Dir + "/GLOBRIX.CNF", c.Config);
    Run({"--adapter", "ega", "--printer", "2=second.prn", "--keys", "HQy"});
    Image shot = Png(Dir + "/shot.png");
    ASSERT_EQ(shot.Width, 640);
    ASSERT_EQ(shot.Height, 350);
    std::string stream = testkit::ReadFile(Dir + "/" + c.PortFile);
    // A pass is 5 bytes of header, 640 columns and a CR, 646 in all; a band adds one LF. With 4
    // bytes before and 2 after the 44 bands, one pass gives 28474 bytes and three give 85322.
    ASSERT_EQ(stream.size(), 4u + 44u * (646u * unsigned(c.Passes) + 1u) + 2u);
    EXPECT_TRUE(stream == ExpectedStream(shot, c.Passes));
    EXPECT_EQ(CountOf(Messages(), "Please, check the printer!"), 0);
  }
  // Port 2 was given another file name, so its default file must not appear.
  EXPECT_FALSE(testkit::FileExists(Dir + "/LPT2.PRN"));
}

TEST_F(PicturesE2E, PrinterPreviewShowsTheScreen) {
  Run({"--adapter", "ega", "--keys", "HQy"});
  testkit::RunResult tool = Tool("globrix-prn2png", {"LPT1.PRN", "page.png"});
  ASSERT_EQ(tool.ExitCode, 0) << tool.Stderr;
  Image shot = Png(Dir + "/shot.png");
  Image page = Png(Dir + "/page.png");
  // The line feed after ESC "3" moves the paper 8 pin rows before the first
  // band; the last band has two pins below the screen.
  const int feed = 8;
  ASSERT_EQ(page.Width, 640);
  ASSERT_EQ(page.Height, feed + 352);
  int inked = 0;
  for (int y = 0; y < page.Height; ++y) {
    for (int x = 0; x < page.Width; ++x) {
      bool dot = page.At(x, y) == 0x000000;
      // The range tests come before At, so the feed rows and the two rows below the screen count
      // as unlit without being read from the screenshot.
      bool lit = y >= feed && y - feed < shot.Height && shot.At(x, y - feed) != 0;
      ASSERT_EQ(dot, lit) << "at " << x << "," << y;
      inked += dot;
    }
  }
  // An empty page would match an empty screen; this shows that something was printed.
  EXPECT_GT(inked, 1000);
}

TEST_F(PicturesE2E, PrinterPreviewAddsOverprintedPasses) {
  // Two columns, printed twice over after CR, then a second band 8 pins lower.
  const std::string stream(
      "\x1b\x33\x18\x1b\x2a\x06\x02\x00\x80\x00\x0d\x1b\x2a\x06\x02\x00\x01\x40\x0a"
      "\x1b\x2a\x06\x01\x00\x10\x0a\x1b\x32",
      29);
  testkit::WriteFile(Dir + "/two.prn", stream);
  testkit::RunResult tool = Tool("globrix-prn2png", {"two.prn", "two.png"});
  ASSERT_EQ(tool.ExitCode, 0) << tool.Stderr;
  Image page = Png(Dir + "/two.png");
  ASSERT_EQ(page.Width, 2);
  ASSERT_EQ(page.Height, 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 2; ++x) {
      // In column 0, 80h of the first pass gives row 0 and 01h of the second gives row 7. 40h
      // gives row 1 in column 1. 10h is pin 3 of the second band, row 8 + 3 = 11. No line feed
      // precedes the first band, so nothing is shifted.
      bool dot = (x == 0 && (y == 0 || y == 7 || y == 11)) || (x == 1 && y == 1);
      EXPECT_EQ(page.At(x, y), dot ? 0x000000u : 0xFFFFFFu) << "at " << x << "," << y;
    }
  }
}

TEST_F(PicturesE2E, PrinterPreviewRefusesAnUnknownEscape) {
  testkit::WriteFile(Dir + "/odd.prn",
                     std::string("\x1b\x33\x18\x1b\x2a\x06\x02\x00\xff\x81\x0d\x0a\x1b\x7e\x01", 15));
  testkit::RunResult tool = Tool("globrix-prn2png", {"odd.prn", "odd.png"});
  EXPECT_EQ(tool.ExitCode, 1);
  // The offset is that of the ESC byte: 3 bytes of line spacing, 5 of image header, 2 columns, CR
  // and LF come before it.
  EXPECT_NE(tool.Stderr.find("ESC 7Eh at offset 12"), std::string::npos) << tool.Stderr;
}

TEST_F(PicturesE2E, AFullDiskKeepsTheSavedScreensReadable) {
  // Room for one screen but not for two: the first S succeeds, and the other two fail.
  ScopedEnv fault("GLOBRIX_FAULT_WRITE_AFTER", "200000");
  Run({"--keys", "SS\\eS\\eQy"}, 1);
  EXPECT_EQ(CountOf(Messages(), "Some I/O error occurred - save may have gone awry!"), 2);
  // A failed save must leave no part of its strips behind, or the viewer would stop at them.
  EXPECT_EQ(StripsFollowing(testkit::ReadFile(Dir + "/SCREEN.PIC")), (std::vector<int>{2, 1, 0}));
  testkit::RunResult tool = Tool("globrix-pic2png", {"SCREEN.PIC", "kept"});
  EXPECT_EQ(tool.ExitCode, 0) << tool.Stderr;
  EXPECT_TRUE(SamePixels(Png(Dir + "/kept-1.png"), Png(Dir + "/shot.png")));
}

TEST_F(PicturesE2E, PrinterThatFailsIsAskedAboutAndGivenUp) {
  struct {
    const char* After;
    const char* Keys;
    size_t Sent;
    int Questions;
  } const cases[] = {
      {"0", "HQQy", 0, 1},         // off-line at the start: nothing at all
      {"1000", "HQQQy", 1000, 2},  // Q at the byte, Q at the closing check
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.After);
    // Output left by the case before could be taken for that of this one.
    std::remove((Dir + "/LPT1.PRN").c_str());
    std::remove((Dir + "/transcript.txt").c_str());
    ScopedEnv fault("GLOBRIX_PRINTER_FAIL_AFTER", c.After);
    Run({"--keys", c.Keys}, 1);
    EXPECT_EQ(testkit::ReadFile(Dir + "/LPT1.PRN").size(), c.Sent);
    EXPECT_EQ(CountOf(Messages(), "Please, check the printer!"), c.Questions);
    // The quit question comes last, so giving up the hardcopy led back to normal key handling.
    EXPECT_EQ(Messages().back(), "Do you really want to quit?");
  }
}

TEST_F(PicturesE2E, PictureNamesResolveThroughDirectoriesAndDrives) {
  std::string work = Dir + "/work";
  ASSERT_EQ(system(("mkdir -p " + work + "/pics " + Dir + "/adrive").c_str()), 0);
  testkit::WriteFile(work + "/GLOBRIX.CNF", "PIC PICS\\\r\n");
  // Started in work and not through Run, so that ".." leads to Dir. In the keys, "\\r" is Enter
  // and a doubled backslash stands for one.
  testkit::RunResult r = testkit::RunGlobrix(
      {"--drive", "A=" + Dir + "/adrive", "--keys", "Nworld\\rSNa:world\\rSN..\\\\world\\rSN\\rSQy"}, work);
  EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
  // The plain name goes into the configured directory, found although its case differs, and gets
  // the extension .PIC. The name with a drive goes to that drive's directory instead.
  EXPECT_EQ(StripsFollowing(testkit::ReadFile(work + "/pics/WORLD.PIC")), (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(StripsFollowing(testkit::ReadFile(Dir + "/adrive/WORLD.PIC")), (std::vector<int>{2, 1, 0}));
  // An empty answer keeps ..\WORLD open: it gets the last two screens.
  EXPECT_EQ(StripsFollowing(testkit::ReadFile(Dir + "/WORLD")), (std::vector<int>{2, 1, 0, 2, 1, 0}));
}

}  // namespace
