// The fast roads against the point-by-point ones: drawing straight from the
// block, the text lines scanned in the block and their fast number reader
// must give the same pictures, messages, points and CommandBuffer as reading
// every point through ReadMapPoint, TextReadLn and ReadNumber, for every
// projection and format, on files full of damage.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "control/arguments.h"
#include "control/settings.h"
#include "mapdata/map_drawing.h"
#include "mapdata/map_reader.h"
#include "mapdata/plain_decimal.h"
#include "mapdata_fixture.h"
#include "platform/backend.h"
#include "platform/graph_internal.h"
#include "platform/graph_vector.h"
#include "platform/keyboard_internal.h"
#include "platform/transcript.h"
#include "projection/fast_trig.h"
#include "projection/window.h"
#include "screen/console.h"
#include "screen/graphics_setup.h"

namespace {

using testkit::FixturePoint;

// Wavy lines over the whole globe and past it, some long, some of one point.
std::vector<FixturePoint> WorldLines(FixtureRandom& r) {
  std::vector<FixturePoint> points;
  for (int line = 0; line < 120; ++line) {
    double lon = r.Between(-210, 210), lat = r.Between(-95, 95);
    const int count = line % 7 == 0 ? 1 : 20 + int(r.Next() % 300);
    for (int i = 0; i < count; ++i) {
      points.push_back({i == 0 || r.Next() % 50 == 0, lon, lat});
      lon += r.Between(-3, 3);
      lat += r.Between(-2, 2);
    }
  }
  return points;
}

void PutFloatAt(std::string& bytes, size_t at, float value) { std::memcpy(&bytes[at], &value, sizeof value); }

// ".MP3" with non-finite and huge values in every field and a part-record at the end.
std::string DamagedFullRecords(const std::vector<FixturePoint>& points, FixtureRandom& r) {
  std::string bytes = testkit::Mp3Bytes({-180, -90, 180, 90}, points);
  const float values[] = {std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          3.0e38f,
                          -3.0e38f,
                          1e-40f};
  const size_t records = bytes.size() / 25;
  for (int k = 0; k < 400; ++k) {
    const size_t record = 1 + r.Next() % (records - 1);
    const size_t field = 1 + 4 * (r.Next() % 6);
    PutFloatAt(bytes, record * 25 + field, values[r.Next() % 6]);
  }
  bytes.append("\x01\x02\x03", 3);
  return bytes;
}

// Compact records start lines only at latitudes of 0 or more.
std::vector<FixturePoint> CompactStarts(std::vector<FixturePoint> points) {
  for (FixturePoint& p : points) p.StartsLine = p.StartsLine && p.Lat >= 0;
  return points;
}

// ".MP0" with records of any value and a half record at the end.
std::string DamagedCompactRecords(const std::vector<FixturePoint>& points, FixtureRandom& r) {
  std::string bytes = testkit::Mp0Bytes({-180, -90, 180, 90}, CompactStarts(points));
  for (int k = 0; k < 400; ++k) {
    const size_t record = 2 + r.Next() % (bytes.size() / 4 - 2);
    const uint32_t word = r.Next();
    std::memcpy(&bytes[record * 4], &word, 3);
  }
  bytes.append("\x7f\x7f", 2);
  return bytes;
}

// Text lines of every kind the reader meets, with LF, CR and CR LF ends, a
// CR LF split by the end of the block, lines over 255 characters, and a
// Ctrl-Z before lines that must never be read.
std::string DamagedText(const std::vector<FixturePoint>& points) {
  const char* odd[] = {"48:51:24 2:21",
                       "-10:30 5:15:36 X",
                       "1.5E1 2e0",
                       "45",
                       "  +5   -0  ",
                       "-0 -0.0",
                       "12.345678901234567890123 -7.0000000000000000000000001",
                       "0.00000000000000000000000000001 3",
                       "X 5",
                       ".5 10",
                       "5. 10",
                       "1e39 5",
                       "10 20 30 40",
                       "\t10 20",
                       "1,5 20",
                       "-- 3",
                       "123456789012345678901234567890 1",
                       "9007199254740993 1"};
  std::string text;
  const char* ends[] = {"\r\n", "\n", "\r", "\r\n"};
  for (size_t i = 0; i < points.size(); ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "%.*f %.*f", int(i % 7), points[i].Lat, int((i / 3) % 9), points[i].Lon);
    if (points[i].StartsLine && i > 0) text += i % 3 == 0 ? "   \r\n" : "\r\n";
    if (i % 97 == 5)
      text += odd[(i / 97) % (sizeof odd / sizeof *odd)];
    else
      text += line;
    if (i % 211 == 7) text += " " + std::string(300, '7');  // cut at 255 characters
    text += ends[i % 4];
    // A CR as the block's last byte, its LF the next block's first.
    if (text.size() < MapBufferBytes - 1 && text.size() + 400 > MapBufferBytes) {
      text += std::string(MapBufferBytes - 1 - text.size(), ' ');
      text += "\r\n";
    }
  }
  text += "33 44";  // no line end before the Ctrl-Z
  text += char(26);
  text += "55 66\r\n";
  return text;
}

struct Outcome {
  std::vector<uint8_t> Picture;
  std::vector<std::string> Messages;
  std::string CommandBuffer;
  int ReadPos = 0;
  bool Interrupted = false;
  bool IndicatorShown = false;
};

class FastRoadsTest : public MapdataTest {
 protected:
  void TearDown() override {
    FastMapRoads = true;
    FreeTrigTable();
    MapdataTest::TearDown();
  }

  Outcome DrawOnce(const std::string& name, bool fast, const std::string& keys) {
    FastMapRoads = fast;
    ResetKeyboard();
    if (!keys.empty()) SetScriptKeys(keys);
    ClearMessage();  // an error message left up would put its old background back later
    ClearScreen();
    TranscriptClose();
    std::remove(TranscriptPath.c_str());
    TranscriptOpen(TranscriptPath);
    Settings.CommandBuffer = "D";
    Settings.ReadPos = 2;
    Settings.Interrupted = false;
    Screen.IndicatorShown = false;
    DrawMapFile(String255(name), true);
    Outcome o;
    o.Picture = testkit::Snapshot();
    o.Messages = Messages();
    o.CommandBuffer = std::string(Settings.CommandBuffer.View());
    o.ReadPos = Settings.ReadPos;
    o.Interrupted = Settings.Interrupted;
    o.IndicatorShown = Screen.IndicatorShown;
    if (Screen.IndicatorShown) BusyIndicator(IndicatorRemove);
    FastMapRoads = true;
    return o;
  }

  void ExpectSame(const std::string& name, const std::string& keys, const std::string& what) {
    const bool drawsAll = keys.empty();
    const Outcome plain = DrawOnce(name, false, keys);
    const Outcome fast = DrawOnce(name, true, keys);
    EXPECT_TRUE(plain.Picture == fast.Picture)
        << what << ": " << testkit::LitPixels(plain.Picture) << " lit point by point, "
        << testkit::LitPixels(fast.Picture) << " on the fast road";
    EXPECT_EQ(plain.Messages, fast.Messages) << what;
    EXPECT_EQ(plain.CommandBuffer, fast.CommandBuffer) << what;
    EXPECT_EQ(plain.ReadPos, fast.ReadPos) << what;
    EXPECT_EQ(plain.Interrupted, fast.Interrupted) << what;
    EXPECT_EQ(plain.IndicatorShown, fast.IndicatorShown) << what;
    if (drawsAll) {
      EXPECT_GT(testkit::LitPixels(plain.Picture), 0) << what;  // something to compare
    }
  }
};

TEST_F(FastRoadsTest, EveryProjectionAndFormatDrawsAsPointByPoint) {
  FixtureRandom r{12345};
  const std::vector<FixturePoint> points = WorldLines(r);
  testkit::WriteFile(Dir + "/WORLD.MP3", DamagedFullRecords(points, r));
  testkit::WriteFile(Dir + "/WORLD.MP0", DamagedCompactRecords(points, r));
  const std::string text = DamagedText(points);
  ASSERT_GT(text.size(), 2u * MapBufferBytes);  // the text spans three blocks
  testkit::WriteFile(Dir + "/WORLD.MP1", text);
  const char* names[] = {"WORLD.MP3", "WORLD.MP0", "WORLD.MP1"};
  for (bool table : {false, true}) {
    if (table) {
      LoadTrigTable(std::string(GLOBRIX_BUILD_DIR) + "/TRIG3.BIN");
      ASSERT_TRUE(Projection.FastTrig);
    }
    for (const ViewCase& v : EveryView) {
      Frame(v.Kind, v.Window, v.MidLon, v.MidLat);
      for (const char* name : names)
        ExpectSame(
            name, "",
            std::string(name) + " projection " + std::to_string(int(v.Kind)) + (table ? " table" : ""));
    }
  }
}

// The vector copy of the screen gets the same segments, with the same
// finer ends, from both roads.
TEST_F(FastRoadsTest, TheVectorCopyGetsTheSameSegments) {
  FixtureRandom r{4242};
  const std::vector<FixturePoint> points = WorldLines(r);
  testkit::WriteFile(Dir + "/VEC.MP3", DamagedFullRecords(points, r));
  testkit::WriteFile(Dir + "/VEC.MP0", DamagedCompactRecords(points, r));
  testkit::WriteMapFile(Dir, "VEC", TextLines, points);  // no error messages: only the lines
  StartVectorCopy();
  uint32_t rgb[16];
  GraphColours(rgb);
  auto svg = [&](const char* name, bool fast) {
    DrawOnce(name, fast, "");
    std::string error;
    EXPECT_TRUE(WriteVectorSvg(Dir + "/copy.svg", Screen.MaxX + 1, Screen.MaxY + 1, rgb, error)) << error;
    return testkit::ReadFile(Dir + "/copy.svg");
  };
  for (const ViewCase& v : EveryView) {
    Frame(v.Kind, v.Window, v.MidLon, v.MidLat);
    for (const char* name : {"VEC.MP3", "VEC.MP0", "VEC.MP1"}) {
      const std::string plain = svg(name, false), fast = svg(name, true);
      EXPECT_GT(plain.size(), 1000u) << name;  // segments were kept
      EXPECT_TRUE(plain == fast) << name << " projection " << int(v.Kind);
    }
  }
}

// Keys typed ahead stop or pause both roads at the same point, also where
// long runs of points outside a small window lie between the visible ones.
TEST_F(FastRoadsTest, KeysStopAndPauseAtTheSamePoint) {
  FixtureRandom r{777};
  const std::vector<FixturePoint> points = WorldLines(r);
  testkit::WriteMapFile(Dir, "KEYS", FullRecords, points);
  testkit::WriteMapFile(Dir, "KEYS", CompactRecords, CompactStarts(points));
  testkit::WriteMapFile(Dir, "KEYS", TextLines, points);
  const char* keys[] = {"Qy", "Qn", "xQ",
                        "\x1b"
                        "y",
                        "ab",
                        // Paused and gone on at the first points, stopped at a later one.
                        "abQy", "ababQy", "abababQy"};
  for (const MapWindow& window : {MapWindow{-200, 200, -80, 80}, MapWindow{-20, 30, 10, 40}}) {
    Frame(None, window);
    for (const char* name : {"KEYS.MP3", "KEYS.MP0", "KEYS.MP1"})
      for (const char* k : keys)
        ExpectSame(name, k, std::string(name) + " keys " + k + " west " + std::to_string(window.West));
  }
}

// Lines of many points to a pixel, and short lines that stay within one
// pixel: a segment within one pixel is left out only where the line before
// has just drawn that pixel.
TEST_F(FastRoadsTest, PointsOfOnePixelDrawAsPointByPoint) {
  std::vector<FixturePoint> points;
  for (int row = 0; row < 24; ++row) {
    const double lat = -79.5 + 6.5 * row;
    for (int i = 0; i < 2000; ++i) {
      const double lon = row % 2 ? 199.9 - 0.025 * i : -199.9 + 0.025 * i;
      points.push_back({i == 0 || i % 97 == 0 || i % 300 == 151, lon, lat + 0.001 * (i % 5)});
      if (i % 300 == 150)  // a line of three points of one pixel, off the row
        for (int k = 0; k < 3; ++k) points.push_back({k == 0, lon, lat + 3 + 0.001 * k});
    }
  }
  testkit::WriteMapFile(Dir, "DENSE", FullRecords, points);
  testkit::WriteMapFile(Dir, "DENSE", CompactRecords, CompactStarts(points));
  testkit::WriteMapFile(Dir, "DENSE", TextLines, points);
  Frame(None, {-200, 200, -80, 80});
  for (const char* name : {"DENSE.MP3", "DENSE.MP0", "DENSE.MP1"}) ExpectSame(name, "", name);
}

// Lines in the busy indicator's corner, many points to a pixel: a blink
// between two points of one pixel turns it over, and the next point must
// draw it again, also where the line ends on that pixel. Keys typed ahead
// stop or pause the drawing inside such a line at the same point on both
// roads.
TEST_F(FastRoadsTest, PointsOfOnePixelUnderTheBlinkingIndicator) {
  std::vector<FixturePoint> points;
  // Lines that crawl along the rows of the corner, a pixel every 250 points.
  for (int line = 0; line < 7; ++line) {
    const double lat = -59.9 + 0.27 * line;  // rows 478 to 471
    for (int i = 0; i < 2450; ++i) {
      const double lon = line % 2 ? 79.95 - 0.001 * i : 77.5 + 0.001 * i;  // columns 630 to 639
      points.push_back({i == 0 || i == 1777, lon, lat + 0.0001 * (i % 7)});
    }
  }
  // Lines that stay on one pixel of the corner, of many lengths.
  for (int a = 0; a < 10; ++a)
    for (int b = 0; b < 8; ++b) {
      const int count = 50 + (a * 8 + b) * 37 % 500;
      for (int i = 0; i < count; ++i)
        points.push_back({i == 0, 77.6 + 0.25 * a + 0.0005 * (i % 3), -59.85 + 0.25 * b + 0.0005 * (i % 5)});
    }
  testkit::WriteMapFile(Dir, "CORNER", FullRecords, points);
  testkit::WriteMapFile(Dir, "CORNER", CompactRecords, CompactStarts(points));
  testkit::WriteMapFile(Dir, "CORNER", TextLines, points);
  Frame(None, {-80, 80, -60, 60});
  for (const char* name : {"CORNER.MP3", "CORNER.MP0", "CORNER.MP1"})
    for (const char* keys : {"", "Qy", "Qn", "xQn", "ab"})
      ExpectSame(name, keys, std::string(name) + " keys " + keys);
}

// A display without a timer brings the key check due every so many checks,
// wherever the drawing is: in a gap, on a visible point, among the repeats
// of a pixel. The fast road stops there for the check and goes on from the
// same point, so the picture is the one drawn point by point without a
// display.
int UntimedLooks = 0;
const DisplayBackend UntimedDisplay = {
    .Name = "untimed",
    .Configured = [] { return true; },
    .Open = [](int) { return true; },
    .Close = [] {},
    .Pump = [] {},
    .Present = [] {},
    .Wait = [](int) {},
    .RaiseKeyCheckAfter = [](int) { return false; },
    .Delay = [](unsigned) {},
    .KeyWhenNoneQueued = [] { return uint8_t(27); },
    .LookForKeys =
        [] {
          ++UntimedLooks;
          return LookForTypedKeys();
        },
    .EventGapMs = 5,
    .Watched = true,
};

TEST_F(FastRoadsTest, KeyChecksDueAnywhereLeaveThePictureAlone) {
  FixtureRandom r{2468};
  const std::vector<FixturePoint> world = WorldLines(r);
  std::vector<FixturePoint> dense;  // runs of points to a pixel, of every length, lines apart
  for (int line = 0; line < 40; ++line)
    for (int spot = 0; spot < 60; ++spot)
      for (int k = 0; k <= (line + spot) % 11; ++k)
        dense.push_back(
            {spot == 0 && k == 0, -75 + 2.5 * spot + 0.0002 * k, -55 + 2.7 * line + (spot % 2) * 1.3});
  // and lines that crawl along the rows of the busy indicator's corner, where
  // a blink between two points of one pixel makes the next one draw it again
  for (int line = 0; line < 7; ++line)
    for (int i = 0; i < 2450; ++i)
      dense.push_back({i == 0 || i == 1777, line % 2 ? 79.95 - 0.001 * i : 77.5 + 0.001 * i,
                       -59.9 + 0.27 * line + 0.0001 * (i % 7)});
  struct Case {
    const char* Name;
    const std::vector<FixturePoint>* Points;
    MapWindow Window;
  };
  const Case cases[] = {
      {"WIDE", &world, {-200, 200, -80, 80}},  // mostly visible records
      {"SMALL", &world, {-20, 30, 10, 40}},    // long gaps between them
      {"DENSE", &dense, {-80, 80, -60, 60}},   // repeats and blinks
  };
  const unsigned spacings[] = {1, 2, 3, 7, 64};  // checks between two looks
  for (const Case& c : cases) {
    testkit::WriteMapFile(Dir, c.Name, FullRecords, *c.Points);
    testkit::WriteMapFile(Dir, c.Name, CompactRecords, CompactStarts(*c.Points));
    testkit::WriteMapFile(Dir, c.Name, TextLines, *c.Points);
    Frame(None, c.Window);
    for (const char* format : {".MP3", ".MP0", ".MP1"}) {
      const std::string name = std::string(c.Name) + format;
      const Outcome plain = DrawOnce(name, false, "");
      EXPECT_GT(testkit::LitPixels(plain.Picture), 0) << name;
      for (unsigned spacing : spacings) {
        const std::string what = name + " a look every " + std::to_string(spacing) + " checks";
        SetKeyChecksBetweenLooks(spacing);
        ASSERT_TRUE(StartDisplay(UntimedDisplay, 1));
        UntimedLooks = 0;
        const Outcome fast = DrawOnce(name, true, "");
        StopDisplay();
        SetKeyChecksBetweenLooks(0);
        EXPECT_GT(UntimedLooks, 1) << what;  // the checks came due during the drawing
        EXPECT_TRUE(plain.Picture == fast.Picture)
            << what << ": " << testkit::LitPixels(plain.Picture) << " lit point by point, "
            << testkit::LitPixels(fast.Picture) << " on the fast road";
        EXPECT_EQ(plain.Interrupted, fast.Interrupted) << what;
        EXPECT_EQ(plain.IndicatorShown, fast.IndicatorShown) << what;
      }
    }
  }
}

// Text lines read in one scan where the block ends inside them, on their
// CR or right after it, and lines whose numbers cross the 255th character:
// both roads give the same segments (the vector copy keeps every point's
// exact ends), picture, messages and CommandBuffer.
TEST_F(FastRoadsTest, TextLinesAtTheBlocksEndAndTheLineLimit) {
  // Points of one line, in the window, each on a pixel of its own.
  auto filler = [](int i, int zeros) {
    char line[96];
    std::snprintf(line, sizeof line, "%.2f%s %.2f\r\n", 10 + 0.37 * (i % 40), std::string(zeros, '0').c_str(),
                  20 + 0.41 * (i % 53));
    return std::string(line);
  };
  const std::string usual[] = {"12.5 7.25\r\n",
                               "12.5 7.25\r",
                               "12.5 7.25\n",
                               "12.5 7.25   \r\n",
                               "  -12.5  +7.25 \r\n",
                               "12.5 7.25\r\r\n",
                               "12.5\r\n",
                               "12.5 \r\n",
                               "12.5 7.25 8\r\n",
                               "12.5 7.25\x1a"
                               "1 2\r\n",
                               "12.5 7.2X\r\n",
                               "\r\n12.5 7.25\r\n",
                               "  \r\n\r12.5 7.25\n",
                               "12.5 7.25\t\r\n"};
  std::vector<std::string> longer;
  for (int blanks = 240; blanks <= 252; ++blanks)
    for (const char* words : {"-12.5 7.123456", "-12.5 7.1 ", "1.25 -3"})
      longer.push_back(std::string(blanks, ' ') + words + "\r\n");
  StartVectorCopy();
  uint32_t rgb[16];
  GraphColours(rgb);
  Frame(None, {-200, 200, -80, 80});
  auto compare = [&](const std::string& text, const std::string& what) {
    testkit::WriteFile(Dir + "/EDGE.MP1", text);
    Outcome outcomes[2];
    std::string copies[2];
    for (bool fast : {false, true}) {
      outcomes[fast] = DrawOnce("EDGE.MP1", fast, "");
      std::string error;
      EXPECT_TRUE(WriteVectorSvg(Dir + "/edge.svg", Screen.MaxX + 1, Screen.MaxY + 1, rgb, error)) << error;
      copies[fast] = testkit::ReadFile(Dir + "/edge.svg");
    }
    EXPECT_GT(copies[0].size(), 1000u) << what;  // segments were kept
    EXPECT_TRUE(copies[0] == copies[1]) << what;
    EXPECT_TRUE(outcomes[0].Picture == outcomes[1].Picture) << what;
    EXPECT_EQ(outcomes[0].Messages, outcomes[1].Messages) << what;
    EXPECT_EQ(outcomes[0].CommandBuffer, outcomes[1].CommandBuffer) << what;
    EXPECT_EQ(outcomes[0].ReadPos, outcomes[1].ReadPos) << what;
  };
  // Each line at every place of the block's end, from before its first
  // byte to after the line that follows it.
  for (const std::string& line : usual)
    for (size_t cut = 0; cut <= line.size() + 2; ++cut) {
      std::string text;
      int i = 0;
      const size_t at = MapBufferBytes - cut;  // where the line starts
      while (text.size() + 30 < at) text += filler(i++, 0);
      const int zeros = int(at - text.size() - filler(i, 0).size());
      text += filler(i++, zeros);
      EXPECT_EQ(text.size(), at);
      text += line + "3.5 4.5\r\n";
      while (text.size() < at + 100) text += filler(i++, 0);
      compare(text, testing::PrintToString(line) + " cut " + std::to_string(cut));
    }
  for (const std::string& line : longer) {
    std::string text;
    for (int i = 0; i < 60; ++i) text += filler(i, 0);
    text += line + filler(60, 0) + filler(61, 0);
    compare(text, testing::PrintToString(line));
  }
}

// Text lines of two numbers with random damage (a byte changed, blanks
// added, empty lines, any line end, lines near 255 characters): both roads
// give the same segments, picture, messages and CommandBuffer.
TEST_F(FastRoadsTest, DamagedTextLinesDrawAsLineByLine) {
  StartVectorCopy();
  uint32_t rgb[16];
  GraphColours(rgb);
  Frame(None, {-200, 200, -80, 80});
  const char bytes[] = "0123456789.-+ \r\n\rX\t";  // no Ctrl-Z: the whole file is read
  const char* ends[] = {"\r\n", "\n", "\r", "\r\n", "\r\n", "\r\r\n", "\n\r"};
  FixtureRandom r{2024};
  for (int file = 0; file < 100; ++file) {
    std::string text;
    while (text.size() < MapBufferBytes + 3000) {
      char line[320];
      auto blanks = [&](int least, int oneIn, int most) {
        return std::string(size_t(least) + (r.Next() % oneIn == 0 ? r.Next() % most : 0), ' ');
      };
      const std::string before = blanks(0, 4, 5), between = blanks(1, 6, 4), after = blanks(0, 5, 3);
      const int length = std::snprintf(line, sizeof line, "%s%.*f%s%.*f%s", before.c_str(), int(r.Next() % 8),
                                       r.Between(-85, 85), between.c_str(), int(r.Next() % 8),
                                       r.Between(-205, 205), after.c_str());
      std::string l(line, size_t(length));
      if (r.Next() % 50 == 0) l = std::string(230 + r.Next() % 30, ' ') + l;
      if (r.Next() % 40 == 0) l[r.Next() % l.size()] = bytes[r.Next() % (sizeof bytes - 1)];
      if (r.Next() % 30 == 0) l.clear();
      text += l + ends[r.Next() % 7];
    }
    testkit::WriteFile(Dir + "/RND.MP1", text);
    Outcome outcomes[2];
    std::string copies[2];
    for (bool fast : {false, true}) {
      outcomes[fast] = DrawOnce("RND.MP1", fast, "");
      std::string error;
      EXPECT_TRUE(WriteVectorSvg(Dir + "/rnd.svg", Screen.MaxX + 1, Screen.MaxY + 1, rgb, error)) << error;
      copies[fast] = testkit::ReadFile(Dir + "/rnd.svg");
    }
    ASSERT_GT(copies[0].size(), 1000u) << file;  // segments were kept
    ASSERT_TRUE(copies[0] == copies[1]) << file;
    ASSERT_TRUE(outcomes[0].Picture == outcomes[1].Picture) << file;
    ASSERT_EQ(outcomes[0].Messages, outcomes[1].Messages) << file;
    ASSERT_EQ(outcomes[0].CommandBuffer, outcomes[1].CommandBuffer) << file;
    ASSERT_EQ(outcomes[0].ReadPos, outcomes[1].ReadPos) << file;
  }
}

// Reading a text map leaves the CommandBuffer and ReadPos as reading it
// line by line does, and hands out the same points, whatever its lines.
TEST_F(FastRoadsTest, TextReadingLeavesTheCommandBufferAsLineByLine) {
  const char* texts[] = {"",
                         "\r\n\r\n",
                         "   \r\n",
                         "45 10",
                         "45 10\r\n\r\n",
                         "45 10\r\n   \r\n",
                         "  1   2   3  \r\nx y\r\n",
                         "1e1 2\r\n48:30 7\n",
                         "\x1a"
                         "45 10",
                         "45 10\x1a\r\n50 11",
                         "1\r2\n3\r\n\r4 5",
                         "10 20\r\n\r\n30"};
  struct Reading {
    std::vector<std::string> Points;
    std::string CommandBuffer;
    int ReadPos;
    std::vector<std::string> Messages;
  };
  auto read = [&](bool fast) {
    FastMapRoads = fast;
    ResetKeyboard();
    TranscriptClose();
    std::remove(TranscriptPath.c_str());
    TranscriptOpen(TranscriptPath);
    Settings.CommandBuffer = "L WORLD";
    Settings.ReadPos = 3;
    Reading r;
    EXPECT_TRUE(OpenMapFile("T.MP1"));
    for (;;) {
      MapPoint p = {};
      ReadMapPoint(p);
      if (Settings.MapReader.EndOfData) break;
      char text[96];
      std::snprintf(text, sizeof text, "%d %a %a", p.StartsLine, double(p.Lat), double(p.Lon));
      r.Points.push_back(text);
    }
    CloseMapFile();
    r.CommandBuffer = std::string(Settings.CommandBuffer.View());
    r.ReadPos = Settings.ReadPos;
    r.Messages = Messages();
    FastMapRoads = true;
    return r;
  };
  for (const char* text : texts) {
    testkit::WriteFile(Dir + "/T.MP1", text);
    const Reading plain = read(false), fast = read(true);
    EXPECT_EQ(plain.Points, fast.Points) << testing::PrintToString(text);
    EXPECT_EQ(plain.CommandBuffer, fast.CommandBuffer) << testing::PrintToString(text);
    EXPECT_EQ(plain.ReadPos, fast.ReadPos) << testing::PrintToString(text);
    EXPECT_EQ(plain.Messages, fast.Messages) << testing::PrintToString(text);
  }
}

// The fast number reader gives ReadNumber's value for every plain decimal
// and refuses every other word, alone or as the first word of a line.
TEST(PlainDecimal, AgreesWithReadNumber) {
  auto readNumber = [](const std::string& word) {
    Settings.CommandBuffer = std::string_view(word);
    Settings.ReadPos = 1;
    return ReadNumber();
  };
  auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  struct Row {
    const char* Word;
    bool Plain;
  };
  const Row rows[] = {
      {"0", true},
      {"-0", true},
      {"+5", true},
      {"45", true},
      {"-0.12", true},
      {"83.12947", true},
      {"179.999999", true},
      {"0.1", true},
      {"9007199254740993", true},
      {"12345678901234567890", true},
      {"0.12345678901234567890123456789", true},
      {"340282346638528859811704183484516925440", true},
      {"340282356779733661637539395458142568448", false},  // beyond the single range
      {"1e5", false},
      {"1.5E1", false},
      {"48:51", false},
      {".5", false},
      {"5.", false},
      {"-", false},
      {"+", false},
      {"1,5", false},
      {"--1", false},
      {"X", false},
      {"1-", false},
      {"5X", false},
      {"1.5Q", false},
      {"2\t", false},
  };
  for (const Row& row : rows) {
    double value = 0;
    const std::string word = row.Word;
    const bool plain = ReadPlainDecimal(word.data(), word.data() + word.size(), value);
    EXPECT_EQ(plain, row.Plain) << row.Word;
    if (plain) {
      EXPECT_TRUE(same(float(value), readNumber(word))) << row.Word;
    }
    const std::string line = word + "  7";
    double first = 0;
    const char* after = ReadPlainDecimalWord(line.data(), line.data() + line.size(), first);
    EXPECT_EQ(after, row.Plain ? line.data() + word.size() : nullptr) << row.Word;
    if (plain) {
      EXPECT_TRUE(same(float(first), float(value))) << row.Word;
    }
  }
  // Numbers as map files write them, and harder ones, at random.
  FixtureRandom r{99};
  for (int i = 0; i < 20000; ++i) {
    char word[64];
    const double v = r.Between(-200, 200) * std::pow(10.0, int(r.Next() % 9) - 4);
    std::snprintf(word, sizeof word, "%.*f", int(r.Next() % 26), v);
    double value = 0;
    ASSERT_TRUE(ReadPlainDecimal(word, word + std::strlen(word), value)) << word;
    ASSERT_TRUE(same(float(value), readNumber(word))) << word;
  }
}

}  // namespace
