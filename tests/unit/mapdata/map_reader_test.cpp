// The map reader: the three formats, the block reading and the file search.
#include <fenv.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "control/settings.h"
#include "mapdata/map_reader.h"
#include "mapdata_fixture.h"
#include "platform/dos_files_ops.h"
#include "platform/heap.h"
#include "projection/mercator.h"
#include "projection/orthographic.h"
#include "projection/projection.h"

// Host allocations made by this test program, so that a test can tell
// that a stretch of code made none.
static unsigned long HostAllocations = 0;
// The replacements pair malloc with free themselves; GCC cannot see that
// through the inlined new-expressions of the test.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  // Counted before the allocation is tried, so a request that fails shows up too. The array forms
  // of new call this one by default and are counted with it.
  HostAllocations++;
  // malloc may return null for zero bytes, while operator new has to give a valid pointer for
  // every size, so a request for 0 bytes asks for 1.
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
// Both the plain and the sized delete are replaced, because either may be called for a block that
// came from malloc above.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace {

using testkit::FixturePoint;

// Runs the reader through its whole cycle of open, bounds, points and close. MapSearchTest builds
// on it and adds a map directory.
class MapReaderTest : public MapdataTest {
 protected:
  // Has no initial values: the fields mean something only after ReadMapBounds has filled them in.
  struct Bounds {
    float West, South, East, North;
  };

  // Opens name, reads its bounds and all its points.
  bool ReadAll(const std::string& name, Bounds& bounds, std::vector<MapPoint>& points) {
    // Cleared before the open, so a file that can't be opened leaves no points of an earlier call
    // behind.
    points.clear();
    if (!OpenMapFile(String255(name))) return false;
    ReadMapBounds(bounds.West, bounds.South, bounds.East, bounds.North);
    for (;;) {
      // Zeroed anew for each record, so a field the reader does not set can't carry over from the
      // previous point.
      MapPoint point = {};
      ReadMapPoint(point);
      // The end is known only after a read that found nothing more, so the flag is tested between
      // reading and storing. Storing first would add one false point at the end.
      if (Settings.MapReader.EndOfData) break;
      points.push_back(point);
      // Keeps a reader that never sets EndOfData from looping forever. The result is still true,
      // and the point counts checked by the callers then fail.
      if (points.size() > 100000) break;
    }
    CloseMapFile();
    return true;
  }
};

TEST_F(MapReaderTest, CompactExampleFileGivesBoundsAndOneLine) {
  const unsigned char bytes[] = {0x18, 0xFC, 0xAC, 0x0D, 0xB8, 0x0B, 0x70, 0x17, 0xF4, 0x01,
                                 0xA8, 0x61, 0x58, 0x02, 0xEC, 0x13, 0xBC, 0x02, 0x50, 0x14};
  // The length is passed explicitly because the array has no terminating zero.
  testkit::WriteFile(Dir + "/EXAMPLE.MP0", std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
  Bounds b;
  std::vector<MapPoint> points;
  ASSERT_TRUE(ReadAll("EXAMPLE.MP0", b, points));
  // ReadAll has closed the file by now, so this also requires CloseMapFile to leave Kind as it
  // was.
  EXPECT_EQ(Settings.MapReader.Kind, CompactRecords);
  EXPECT_FLOAT_EQ(b.West, -10);
  EXPECT_FLOAT_EQ(b.South, 35);
  EXPECT_FLOAT_EQ(b.East, 30);
  EXPECT_FLOAT_EQ(b.North, 60);
  ASSERT_EQ(points.size(), 3u);
  const float lon[] = {5, 6, 7}, lat[] = {50, 51, 52};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(points[i].StartsLine != 0, i == 0) << i;
    EXPECT_FLOAT_EQ(points[i].Lon, lon[i]) << i;
    EXPECT_FLOAT_EQ(points[i].Lat, lat[i]) << i;
  }
}

TEST_F(MapReaderTest, CompactPointWordsDecodeByTheLineStartRule) {
  struct Case {
    int A, B;
    bool Starts;
    float Lon, Lat;
  };
  // A second word of 20000 or more marks a line start and has 20000 added to the latitude in
  // hundredths: 32767 - 20000 = 12767 gives 127.67. Just below the limit, 19999 is an ordinary
  // latitude of 199.99; the reader does not check it against 90.
  const Case cases[] = {
      {0, 20000, true, 0, 0},    {0, 32767, true, 0, 127.67f}, {0, 19999, false, 0, 199.99f},
      {0, -1, false, 0, -0.01f}, {-18000, 0, false, -180, 0},  {12345, -9000, false, 123.45f, -90},
  };
  std::string bytes;
  // The bounds come first, as West, South, East and North in hundredths of a degree, and take as
  // many bytes as two points.
  testkit::PutInt16(bytes, -18000);
  testkit::PutInt16(bytes, -9000);
  testkit::PutInt16(bytes, 18000);
  testkit::PutInt16(bytes, 9000);
  for (const Case& c : cases) {
    testkit::PutInt16(bytes, c.A);
    testkit::PutInt16(bytes, c.B);
  }
  testkit::WriteFile(Dir + "/WORDS.MP0", bytes);
  Bounds b;
  std::vector<MapPoint> points;
  ASSERT_TRUE(ReadAll("WORDS.MP0", b, points));
  ASSERT_EQ(points.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); i++) {
    EXPECT_EQ(points[i].StartsLine != 0, cases[i].Starts) << "B = " << cases[i].B;
    EXPECT_FLOAT_EQ(points[i].Lon, cases[i].Lon) << "A = " << cases[i].A;
    EXPECT_FLOAT_EQ(points[i].Lat, cases[i].Lat) << "B = " << cases[i].B;
  }
}

TEST_F(MapReaderTest, CompactFileOfTwoBlocksGivesEveryPointOnce) {
  std::vector<FixturePoint> in;
  // As many points as one block has records. With the bounds taking the room of two records, the
  // file runs past the block and the last points need a second read.
  for (int i = 0; i < CompactRecordsPerBlock; i++) {
    // Latitudes stay between 0 and 17.99, since a compact line start can't have a negative one.
    // Longitudes rise by 0.01 without repeating, so a point lost or read twice at the block edge
    // shifts all later ones and is noticed.
    in.push_back({i % 97 == 0, (i % 36000) * 0.01 - 180, (i % 1800) * 0.01});
  }
  std::string bytes = testkit::Mp0Bytes(testkit::BoundsOf(in), in);
  ASSERT_EQ(bytes.size(), size_t(9252 * 4));
  bytes += "\x01\x02\x03";  // a part-record at the end is ignored
  testkit::WriteFile(Dir + "/BIG.MP0", bytes);
  Bounds b;
  std::vector<MapPoint> points;
  ASSERT_TRUE(ReadAll("BIG.MP0", b, points));
  ASSERT_EQ(points.size(), in.size());
  for (size_t i = 0; i < in.size(); i++) {
    ASSERT_EQ(points[i].StartsLine != 0, in[i].StartsLine) << i;
    ASSERT_FLOAT_EQ(points[i].Lon, float(in[i].Lon)) << i;
    ASSERT_FLOAT_EQ(points[i].Lat, float(in[i].Lat)) << i;
  }
}

TEST_F(MapReaderTest, FullRecordsAreCopiedWithTheirDerivedFields) {
  std::vector<FixturePoint> in;
  // Five points more than a block holds, so the copying has to go on across a block edge.
  for (int i = 0; i < FullRecordsPerBlock + 5; i++)
    in.push_back({i % 10 == 0, -170 + i * 0.2, -60 + i * 0.05});
  // Chosen apart from the points, so the values can only come from the header. All four are exact
  // in binary.
  testkit::FixtureBounds fb = {-175.5, -61.25, 178.75, 88.5};
  testkit::WriteFile(Dir + "/FULL.MP3", testkit::Mp3Bytes(fb, in));
  // The reader takes the derived fields from the file whatever the projection.
  Projection.Projection = None;
  Bounds b;
  std::vector<MapPoint> points;
  ASSERT_TRUE(ReadAll("FULL.MP3", b, points));
  EXPECT_EQ(Settings.MapReader.Kind, FullRecords);
  EXPECT_FLOAT_EQ(b.West, -175.5f);
  EXPECT_FLOAT_EQ(b.South, -61.25f);
  EXPECT_FLOAT_EQ(b.East, 178.75f);
  EXPECT_FLOAT_EQ(b.North, 88.5f);
  ASSERT_EQ(points.size(), in.size());
  for (size_t i = 0; i < in.size(); i++) {
    MapPoint expected = testkit::FullRecord(in[i]);
    // Compares the record byte by byte, the line start mark and the derived fields included. This
    // works because the record is packed and has no padding bytes of undefined content.
    ASSERT_EQ(std::memcmp(&points[i], &expected, sizeof expected), 0) << i;
  }
}

TEST_F(MapReaderTest, FullFileOfOnlyAHeaderHasBoundsAndNoPoint) {
  testkit::WriteFile(Dir + "/HEAD.MP3", testkit::Mp3Bytes({1, 2, 3, 4}, {}));
  Bounds b;
  std::vector<MapPoint> points;
  ASSERT_TRUE(ReadAll("HEAD.MP3", b, points));
  EXPECT_FLOAT_EQ(b.West, 1);
  EXPECT_FLOAT_EQ(b.North, 4);
  EXPECT_TRUE(points.empty());
}

TEST_F(MapReaderTest, EmptyOrShortFilesYieldNoPoint) {
  const char* names[] = {"EMPTY.MP3", "EMPTY.MP0", "EMPTY.MP1", "SHORT.MP3", "SHORT.MP0"};
  testkit::WriteFile(Dir + "/EMPTY.MP3", "");
  testkit::WriteFile(Dir + "/EMPTY.MP0", "");
  testkit::WriteFile(Dir + "/EMPTY.MP1", "");
  // One byte short of a 25-byte full record, so not even the header is complete. The compact file
  // below has 6 of the 8 bytes its bounds need.
  testkit::WriteFile(Dir + "/SHORT.MP3", std::string(24, '\x7F'));
  testkit::WriteFile(Dir + "/SHORT.MP0", std::string(6, '\x01'));
  for (const char* name : names) {
    Bounds b;
    std::vector<MapPoint> points;
    // Opening succeeds even for an empty file; the lack of data shows only when points are read.
    // The bounds are not checked here, as four of the five files do not hold any.
    ASSERT_TRUE(ReadAll(name, b, points)) << name;
    EXPECT_TRUE(points.empty()) << name;
  }
}

TEST_F(MapReaderTest, TextExampleFileGivesTwoLines) {
  // Text lines give latitude before longitude, the reverse of the compact records. Degrees may
  // carry minutes and seconds: 2:21 is 2 + 21/60 = 2.35. The empty line makes 10 20 start a new
  // line.
  testkit::WriteFile(Dir + "/TEXT.MP1",
                     "51.5 -0.12\r\n48:51:24 2:21\r\n\r\n10 20\r\n10.5 20.5\r\n-11 21\r\n");
  Bounds b;
  std::vector<MapPoint> points;
  ASSERT_TRUE(ReadAll("TEXT.MP1", b, points));
  EXPECT_EQ(Settings.MapReader.Kind, TextLines);
  // A text file holds no bounds, so the reader gives the whole globe and a window test on them
  // never leaves the file out.
  EXPECT_FLOAT_EQ(b.West, -180);
  EXPECT_FLOAT_EQ(b.South, -90);
  EXPECT_FLOAT_EQ(b.East, 180);
  EXPECT_FLOAT_EQ(b.North, 90);
  const bool starts[] = {true, false, true, false, false};
  const float lat[] = {51.5f, float(48 + 51 / 60.0 + 24 / 3600.0), 10, 10.5f, -11};
  const float lon[] = {-0.12f, 2.35f, 20, 20.5f, 21};
  ASSERT_EQ(points.size(), 5u);
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(points[i].StartsLine != 0, starts[i]) << i;
    EXPECT_NEAR(points[i].Lat, lat[i], 1e-5) << i;
    EXPECT_NEAR(points[i].Lon, lon[i], 1e-5) << i;
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(MapReaderTest, TextLinesBreakOnceForAnyRunOfEmptyLines) {
  // Leading empty lines, blank-only lines, three empty lines in a row, a
  // missing number, an ignored third word, a last line without CR LF.
  testkit::WriteFile(Dir + "/RUNS.MP1",
                     "\r\n   \r\n1 2\r\n\r\n\r\n  \r\n3 4\r\n45\r\n-10:30 5:15:36 X\r\n  7 8");
  Bounds b;
  std::vector<MapPoint> points;
  ASSERT_TRUE(ReadAll("RUNS.MP1", b, points));
  ASSERT_EQ(points.size(), 5u);
  const bool starts[] = {true, true, false, false, false};
  // The sign covers the minutes too: -10:30 is -(10 + 30/60) = -10.5, not -9.5.
  const float lat[] = {1, 3, 45, -10.5f, 7};
  const float lon[] = {2, 4, NoNumber, float(5 + 15 / 60.0 + 36 / 3600.0), 8};
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(points[i].StartsLine != 0, starts[i]) << i;
    EXPECT_NEAR(points[i].Lat, lat[i], 1e-4) << i;
    EXPECT_NEAR(points[i].Lon, lon[i], 1e-4) << i;
  }
  EXPECT_TRUE(Messages().empty());  // a missing number is silent
}

TEST_F(MapReaderTest, TextEndsAtCtrlZAndReportsBadNumbers) {
  // The literal is split after \x1A because a hex escape takes in every hex digit that follows,
  // and the 7 would become part of it.
  testkit::WriteFile(Dir + "/BAD.MP1",
                     "1 2\r\nABC 3\r\n5 6\r\n\x1A"
                     "7 8\r\n");
  Bounds b;
  std::vector<MapPoint> points;
  ASSERT_TRUE(ReadAll("BAD.MP1", b, points));
  ASSERT_EQ(points.size(), 3u);
  // A bad word spoils only its own coordinate. The longitude beside it and the line after it are
  // still read.
  EXPECT_FLOAT_EQ(points[1].Lat, NoNumber);
  EXPECT_FLOAT_EQ(points[1].Lon, 3);
  EXPECT_FLOAT_EQ(points[2].Lat, 5);
  EXPECT_TRUE(SawMessage("ERROR: real number expected"));
}

// Words beyond the single range are no numbers: 9999.9 with the message,
// never an infinity, and no floating-point flag on the way.
TEST_F(MapReaderTest, TextNumbersBeyondTheSingleRangeGiveNoNumber) {
  // In 3.4e38:1e38 both parts fit a single, but 3.4e38 + 1e38/60 is about 3.417e38, above the
  // largest single of about 3.403e38. The last line is too small instead of too large and becomes
  // 0 without a message.
  testkit::WriteFile(Dir + "/BIG.MP1",
                     "1e39 5\r\n5 -1e39\r\n3.4e38:1e38 5\r\n"
                     "99999999999999999999999999999999999999999 1\r\n1e-50 2\r\n");
  const float expected[][2] = {{NoNumber, 5}, {5, NoNumber}, {NoNumber, 5}, {NoNumber, 1}, {0, 2}};
  // Mercator and Orthographic also compute derived fields from each point, so 9999.9 has to pass
  // through those formulas without raising a flag.
  for (ProjectionKind kind : {None, Mercator, Orthographic}) {
    SetProjection(kind);
    feclearexcept(FE_ALL_EXCEPT);
    Bounds b;
    std::vector<MapPoint> points;
    ASSERT_TRUE(ReadAll("BIG.MP1", b, points));
    EXPECT_EQ(fetestexcept(FE_INVALID | FE_OVERFLOW | FE_DIVBYZERO), 0) << int(kind);
    ASSERT_EQ(points.size(), 5u);
    for (size_t i = 0; i < points.size(); i++) {
      // Copies: the packed record's floats cannot bind to references.
      const float lat = points[i].Lat, lon = points[i].Lon;
      EXPECT_EQ(lat, expected[i][0]) << i;
      EXPECT_EQ(lon, expected[i][1]) << i;
    }
  }
  int reported = 0;
  for (const std::string& m : Messages()) reported += m == "ERROR: real number expected";
  // Four of the words are out of range, and the messages of all three passes add up.
  EXPECT_EQ(reported, 3 * 4);
}

int HeapRequests = 0;
// The hook gets only the requested size, so the count is kept outside it.
ShortageAnswer CountRequest(uint32_t) {
  HeapRequests++;
  return ShortageAnswer::Fail;
}

// Points come out of the one fixed buffer: neither the budgeted heap nor the
// host is asked for memory while a file of any format is read, in any
// projection.
TEST_F(MapReaderTest, ReadingPointsAllocatesNothing) {
  std::vector<FixturePoint> points;
  for (int i = 0; i < 3000; i++) points.push_back({i % 50 == 0, (i % 360) - 180.0, (i % 170) - 85.0 + 0.25});
  for (MapFileKind kind : {FullRecords, CompactRecords, TextLines}) {
    if (kind == CompactRecords) {
      // A compact line start south of the equator can't be written: -1 degree would become 20000 -
      // 100 = 19900, which reads back as latitude 199 without a start. The full-record file is
      // already written with all its starts; the text file gets the reduced set.
      for (FixturePoint& p : points) p.StartsLine = p.StartsLine && p.Lat >= 0;
    }
    testkit::WriteMapFile(Dir, "A", kind, points);
  }
  // Shows that the replaced operator new is really in use; otherwise the equal counts below would
  // prove nothing.
  ASSERT_GT(HostAllocations, 0u) << "the counter sees the fixtures being written";
  for (ProjectionKind projection : {None, Mercator, Orthographic, Lambert}) {
    Projection.MidLatitude = 40;
    SetProjection(projection);
    for (const char* name : {"A.MP3", "A.MP0", "A.MP1"}) {
      ASSERT_TRUE(OpenMapFile(String255(name)));
      float west = 0, south = 0, east = 0, north = 0;
      ReadMapBounds(west, south, east, north);
      // Measuring begins after the open and the bounds, so only the reading of points has to do
      // without memory.
      HeapRequests = 0;
      SetShortageHook(CountRequest);
      SetAllocFailure(1);  // the next GetMem, if any, reaches the hook
      const unsigned long hostBefore = HostAllocations;
      int read = 0;
      MapPoint point = {};
      for (;;) {
        ReadMapPoint(point);
        // EndOfData is tested first, so the read that finds the end is not counted. The limit ends
        // the loop if the end never comes.
        if (Settings.MapReader.EndOfData || ++read > 5000) break;
      }
      // Taken before the hook is removed, the file closed and the results checked, so that nothing
      // those steps allocate is counted.
      const unsigned long hostAfter = HostAllocations;
      SetAllocFailure(0);
      SetShortageHook(nullptr);
      CloseMapFile();
      EXPECT_EQ(read, 3000) << name;
      EXPECT_EQ(HeapRequests, 0) << name;
      EXPECT_EQ(hostAfter, hostBefore) << name << " projection " << int(projection);
    }
  }
}

TEST_F(MapReaderTest, DerivedFieldsFollowTheProjectionInForce) {
  // Both coordinates are whole hundredths, so the compact file and the text file hold the same
  // point.
  testkit::WriteFile(Dir + "/D.MP0", testkit::Mp0Bytes({10, 20, 30, 40}, {{true, 12.34, 56.78}}));
  testkit::WriteFile(Dir + "/D.MP1", "56.78 12.34\r\n");
  const ProjectionKind kinds[] = {Mercator, Lambert, Orthographic};
  for (const char* name : {"D.MP0", "D.MP1"}) {
    for (ProjectionKind kind : kinds) {
      Projection.MidLatitude = 45;
      // Has to come before the reading, because the derived fields are worked out as each point is
      // read.
      SetProjection(kind);
      Bounds b;
      std::vector<MapPoint> points;
      ASSERT_TRUE(ReadAll(name, b, points));
      ASSERT_EQ(points.size(), 1u);
      const MapPoint& p = points[0];
      // Only the fields the projection uses are compared: the sphere coordinates for Orthographic,
      // the ordinate for Mercator and Lambert.
      if (kind == Orthographic) {
        float x = 0, y = 0, z = 0;
        ToSphere(p.Lon, p.Lat, x, y, z);
        EXPECT_FLOAT_EQ(p.SphereX, x) << name;
        EXPECT_FLOAT_EQ(p.SphereY, y) << name;
        EXPECT_FLOAT_EQ(p.SphereZ, z) << name;
      } else {
        EXPECT_FLOAT_EQ(p.MercatorY, MercatorOrdinate(p.Lat)) << name << " " << int(kind);
      }
    }
  }
}

class MapSearchTest : public MapReaderTest {
 protected:
  void SetUp() override {
    MapReaderTest::SetUp();
    ASSERT_EQ(mkdir((Dir + "/MAPS").c_str(), 0755), 0);
    // A DOS path with its closing backslash, since it is put directly before the file name. It is
    // relative, so it holds only while Dir is the current directory.
    Settings.MapDirs[0] = "MAPS\\";
    Settings.MapDirCount = 1;
  }
};

TEST_F(MapSearchTest, NameWithoutExtensionPrefersFullRecordsInAMapDirectory) {
  testkit::WriteFile(Dir + "/WORLD.MP0", testkit::Mp0Bytes({0, 0, 1, 1}, {}));
  // The better format lies in the map directory and the lesser one in the current directory.
  // Finding the MP3 shows that one extension is tried in every place before the next extension is.
  testkit::WriteFile(Dir + "/MAPS/WORLD.MP3", testkit::Mp3Bytes({0, 0, 1, 1}, {}));
  ASSERT_TRUE(OpenMapFile("WORLD"));
  EXPECT_EQ(Settings.MapReader.Kind, FullRecords);
  CloseMapFile();
  testkit::WriteFile(Dir + "/ONLY.MP1", "1 2\r\n");
  ASSERT_TRUE(OpenMapFile("ONLY"));
  EXPECT_EQ(Settings.MapReader.Kind, TextLines);
  CloseMapFile();
  // The search itself is silent about a missing map; the message comes from DrawMapFile.
  EXPECT_FALSE(OpenMapFile("NOWHERE"));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(MapSearchTest, LocateMapFileNamesTheDirectoryWhereItFoundTheFile) {
  testkit::WriteFile(Dir + "/MAPS/COAST.MP0", "");
  testkit::WriteFile(Dir + "/HERE.MP0", "");
  // The name is both input and result: on success it holds the path to open, and on failure it
  // stays unchanged.
  String255 name = "COAST.MP0";
  ASSERT_TRUE(LocateMapFile(name));
  EXPECT_EQ(name.Str(), "MAPS\\COAST.MP0");
  name = "HERE.MP0";
  ASSERT_TRUE(LocateMapFile(name));
  EXPECT_EQ(name.Str(), "HERE.MP0");
  // A name with its own drive or directory is not looked for elsewhere.
  name = "C:COAST.MP0";
  EXPECT_FALSE(LocateMapFile(name));
  name = "OTHER\\COAST.MP0";
  EXPECT_FALSE(LocateMapFile(name));
  EXPECT_EQ(name.Str(), "OTHER\\COAST.MP0");
}

// What a change made while a map file is being opened does to it.
void (*ChangeAtOpen)() = nullptr;

// A map is found by the names kept from its directory and opened before the
// directory is looked at; a change made meanwhile (here, just before the
// open) has the search run again, so that the map opened is the one the
// directory holds now, as the first format found, and never a directory.
TEST_F(MapSearchTest, AMapDirectoryChangedDuringTheSearchIsSearchedAgain) {
  constexpr int SettleMs = 50;
  SetDirectorySettleTime(SettleMs);
  struct Case {
    const char* What;
    void (*Change)();
    bool Opened;
    MapFileKind Kind;  // when opened
  };
  // Kind is compared only for cases that open, so Illegal in the last one merely fills the field.
  const Case cases[] = {
      {"nothing changed", nullptr, true, TextLines},
      {"full records made",
       [] {
         // A relative name, which lands in the directory of the case because the test has changed
         // to it. MP3 is tried before MP1, so the new file must win over the map about to be
         // opened.
         testkit::WriteFile("COAST.MP3", testkit::Mp3Bytes({0, 0, 1, 1}, {}));
       },
       true, FullRecords},
      {"the map made a directory",
       [] {
         // The file has to go first, as mkdir fails on a name that exists. With no other format
         // present, the repeated search finds nothing to open.
         unlink("coast.mp1");
         mkdir("coast.mp1", 0755);
       },
       false, Illegal},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets a fresh directory, so neither its files nor the names kept from it affect the
    // next case.
    const std::string d = Dir + "/case" + std::to_string(n++);
    ASSERT_EQ(mkdir(d.c_str(), 0755), 0);
    testkit::WriteFile(d + "/coast.mp1", "1 2\r\n");
    ASSERT_EQ(chdir(d.c_str()), 0);
    // The wait comes before the first open, so that the names read then can be kept and the second
    // open works from them.
    ASSERT_TRUE(testkit::WaitUntilSettled(d, SettleMs)) << c.What;
    ASSERT_TRUE(OpenMapFile("COAST")) << c.What;  // its names are kept from here on
    CloseMapFile();
    ChangeAtOpen = c.Change;
    FileOps.Open = [](const char* path, int flags, int mode) {
      if (ChangeAtOpen != nullptr) ChangeAtOpen();
      // Cleared after the first call, so the change happens once and the open of the repeated
      // search meets a directory at rest. The lambda can't capture anything as a plain function
      // pointer, hence the variable outside.
      ChangeAtOpen = nullptr;
      return HostFileOps.Open(path, flags, mode);
    };
    EXPECT_EQ(OpenMapFile("COAST"), c.Opened) << c.What;
    // Put back before anything else opens a file, the fixtures of the next case included.
    FileOps = HostFileOps;
    if (c.Opened) {
      EXPECT_EQ(int(Settings.MapReader.Kind), int(c.Kind)) << c.What;
      CloseMapFile();
    }
  }
  EXPECT_TRUE(Messages().empty());
  ASSERT_EQ(chdir(Dir.c_str()), 0);
  SetDirectorySettleTime(-1);
}

TEST_F(MapSearchTest, ExtensionIsFourCharactersFromTheFirstDot) {
  // Of .MP3X only the first four characters, .MP3, count, so the file is read as full records.
  testkit::WriteFile(Dir + "/WORLD.MP3X", testkit::Mp3Bytes({0, 0, 1, 1}, {{true, 0.5, 0.5}}));
  ASSERT_TRUE(OpenMapFile("WORLD.MP3X"));
  EXPECT_EQ(Settings.MapReader.Kind, FullRecords);
  CloseMapFile();
  EXPECT_TRUE(Messages().empty());

  // The first name has its first dot in the directory, which gives .MAP. The second fails because
  // the extension is compared with case, and the third has an unknown one.
  for (const char* name : {"OLD.MAP\\WORLD.MP3", "world.mp3", "WORLD.MAP"}) {
    EXPECT_FALSE(OpenMapFile(name)) << name;
    EXPECT_TRUE(SawMessage(std::string("Illegal map file extension ") + name)) << name;
  }
}

TEST_F(MapSearchTest, DottedDirectoryFailsAllThreeExtensions) {
  // The name has no extension, so each of the three is added in turn, but the first dot still
  // yields .DIR every time. Comparing the whole list also fixes the order of the tries and one
  // message for each.
  EXPECT_FALSE(OpenMapFile("OLD.DIR\\WORLD"));
  std::vector<std::string> expected = {"Illegal map file extension OLD.DIR\\WORLD.MP3",
                                       "Illegal map file extension OLD.DIR\\WORLD.MP0",
                                       "Illegal map file extension OLD.DIR\\WORLD.MP1"};
  EXPECT_EQ(Messages(), expected);
}

}  // namespace
