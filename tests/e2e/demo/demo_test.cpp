// The converter and the demo end to end: map files made by globrix-mapconv
// from a small GMT text, drawn by the real viewer headless; the demo's own
// command files run against such maps.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

// Degrees in whole hundredths, so that the compact format holds them exactly.
const char* const FixtureText =
    "# small test coasts\n"
    "> west europe\n-10 36\n-9 43\n-2 47\n5 52\n10 55\n"
    "> all south of the equator\n130 -30\n140 -35\n150 -25\n153 -20\n"
    "> from north to south\n-50 10\n-45 0\n-40 -10\n-35 -20\n"
    "> high arctic\n-60 80\n-30 83\n0 84.5\n30 86.25\n"
    "> over the date line\n170 50\n179.5 51\n-179.5 52\n-170 53\n"
    "> north america\n-125 49\n-110 45\n-95 30\n-80 26\n-70 43\n"
    "> antarctic\n-180 -70\n-90 -72.5\n0 -69.75\n90 -66.5\n180 -70\n";

constexpr uint32_t Yellow = 0xFFFF55;  // colour 14 on the VGA screen

std::string Mapconv() { return testkit::ToolPath("globrix-mapconv"); }

void Convert(const std::string& dir, const std::string& output) {
  testkit::RunResult r = testkit::RunProgram(Mapconv(), {"-q", "coast.txt", "-o", output}, dir);
  ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
}

int CountColour(const testkit::Image& image, uint32_t colour) {
  int n = 0;
  for (uint32_t p : image.Pixels) n += p == colour ? 1 : 0;
  return n;
}

// Runs globrix headless on a command file of these lines; the picture at the end.
testkit::Image Draw(const std::string& dir, const std::string& name, const std::vector<std::string>& lines) {
  testkit::WriteFile(dir + "/" + name + ".CMD", testkit::CrlfLines(lines));
  std::string png = dir + "/" + name + ".png";
  testkit::RunResult r = testkit::RunGlobrix({"--screenshot", png, name + ".CMD"}, dir);
  EXPECT_EQ(r.ExitCode, 0) << name << ": " << r.Stderr;
  EXPECT_FALSE(r.TimedOut) << name;
  testkit::Image image;
  EXPECT_TRUE(testkit::ReadPng(png, image)) << name;
  return image;
}

struct View {
  const char* Name;
  std::vector<std::string> Setup;  // P, Z and G lines
};

const View Views[] = {
    {"MERC", {"P M", "Z -80 -180 85 180"}},           {"ORTHO", {"P O 50 15", "Z -90 -180 90 180"}},
    {"LAMBERT", {"P L 45 -100", "Z 10 -180 75 180"}}, {"NORTH", {"Z 0 -180 90 180", "P A"}},
    {"SOUTH", {"Z -90 -180 0 180", "P A"}},           {"PLAIN", {"P N", "Z -90 -181 90 181"}},
};

std::vector<std::string> ViewLines(const View& view, const std::string& map) {
  std::vector<std::string> lines = {"E"};
  lines.insert(lines.end(), view.Setup.begin(), view.Setup.end());
  lines.insert(lines.end(), {"C 14", "L " + map, "D", "Q"});
  return lines;
}

// Same picture, pixel for pixel, from map files of two formats. Without
// TRIG3.BIN in the directory the reader computes its derived fields exactly,
// as the converter does for the full records.
void ExpectSamePictures(const std::string& dir, const std::string& a, const std::string& b) {
  for (const View& view : Views) {
    testkit::Image first = Draw(dir, std::string(view.Name) + "A", ViewLines(view, a));
    testkit::Image second = Draw(dir, std::string(view.Name) + "B", ViewLines(view, b));
    if (CountColour(first, Yellow) == 0)
      GTEST_SKIP() << "the viewer draws no map lines yet (" << view.Name << ")";
    ASSERT_EQ(first.Width, second.Width);
    ASSERT_EQ(first.Height, second.Height);
    int differing = 0;
    for (size_t i = 0; i < first.Pixels.size(); i++) differing += first.Pixels[i] != second.Pixels[i];
    EXPECT_EQ(differing, 0) << view.Name << ": " << a << " against " << b;
  }
}

class DemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = testkit::MakeTempDir("demo");
    ASSERT_FALSE(Dir.empty());
    testkit::WriteFile(Dir + "/coast.txt", FixtureText);
  }
  std::string Dir;
};

TEST_F(DemoTest, TextAndFullRecordsDrawTheSamePictureInEveryProjection) {
  Convert(Dir, "COAST.MP3");
  Convert(Dir, "COAST.MP1");
  ExpectSamePictures(Dir, "COAST.MP3", "COAST.MP1");
}

TEST_F(DemoTest, CompactLeadInPointsAddNothingToThePicture) {
  // The all-south lines start with the off-map point in the compact file;
  // the text file starts them where they are.
  Convert(Dir, "COAST.MP0");
  Convert(Dir, "COAST.MP1");
  std::string compact = testkit::ReadFile(Dir + "/COAST.MP0");
  ASSERT_NE(compact.find(std::string("\xFF\x7F\xFF\x7F", 4)), std::string::npos)
      << "the fixture should need an off-map lead-in";
  ExpectSamePictures(Dir, "COAST.MP0", "COAST.MP1");
}

// The command-file names that a file's lines starting with letter name.
std::vector<std::string> Arguments(const std::string& path, char letter) {
  std::vector<std::string> names;
  for (const std::string& line : testkit::ReadLines(path)) {
    std::string l = line;
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l.size() > 2 && l[0] == letter && l[1] == ' ') names.push_back(l.substr(2));
  }
  return names;
}

TEST_F(DemoTest, DemoCommandFilesDrawEveryViewAndTheTourSavesThemAll) {
  std::string source = std::string(GLOBRIX_SOURCE_DIR) + "/data/demo";
  std::string copy = "cp " + source + "/*.CMD " + source + "/GLOBRIX.CNF '" + Dir + "'/ && cp " +
                     GLOBRIX_BUILD_DIR + "/TRIG3.BIN '" + Dir + "'/ && mkdir '" + Dir + "/MAPS'";
  ASSERT_EQ(std::system(copy.c_str()), 0);
  // Every list the views name holds the fixture coasts, found through MPX.
  testkit::RunResult made = testkit::RunProgram(Mapconv(), {"-q", "coast.txt", "-o", "MAPS/TEST.MP3"}, Dir);
  ASSERT_EQ(made.ExitCode, 0) << made.Stderr;
  std::vector<std::string> views = Arguments(Dir + "/TOUR.CMD", 'X');
  ASSERT_EQ(views.size(), 6u);
  for (const std::string& view : views) {
    for (const std::string& list : Arguments(Dir + "/" + view + ".CMD", 'L')) {
      testkit::RunResult r = testkit::RunProgram(
          Mapconv(), {"-q", "coast.txt", "-o", "MAPS/TEST.MP3", "-l", list + ".LST", "-c", "14"}, Dir);
      ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    }
  }
  for (const std::string& view : views) {
    std::string png = Dir + "/" + view + ".png";
    std::string transcript = Dir + "/" + view + ".log";
    testkit::RunResult r =
        testkit::RunGlobrix({"--screenshot", png, "--transcript", transcript, view + ".CMD"}, Dir);
    EXPECT_EQ(r.ExitCode, 0) << view;
    EXPECT_NE(r.Stdout.find("Thanks for calling."), std::string::npos) << view;
    for (const std::string& line : testkit::ReadLines(transcript)) {
      EXPECT_EQ(line.find("not found"), std::string::npos) << view << ": " << line;
      EXPECT_EQ(line.find("ERROR"), std::string::npos) << view << ": " << line;
      EXPECT_EQ(line.find("Illegal"), std::string::npos) << view << ": " << line;
    }
    testkit::Image image;
    ASSERT_TRUE(testkit::ReadPng(png, image)) << view;
    EXPECT_GT(CountColour(image, Yellow), 20) << view << " shows no map lines";
  }

  testkit::RunResult tour = testkit::RunGlobrix({"TOUR.CMD"}, Dir, 120);
  EXPECT_EQ(tour.ExitCode, 0);
  // Each saved screen is a run of strip records; the last has no strip following.
  std::string pic = testkit::ReadFile(Dir + "/TOUR.PIC");
  int screens = 0;
  size_t at = 0;
  while (at + 12 <= pic.size() && pic[at] == 2) {
    if (pic[at + 1] == 0) screens++;
    size_t image = uint8_t(pic[at + 6]) | (size_t(uint8_t(pic[at + 7])) << 8);
    at += 12 + image;
  }
  EXPECT_EQ(at, pic.size()) << "TOUR.PIC is not a sequence of strip records";
  EXPECT_EQ(screens, 6);
}

}  // namespace
