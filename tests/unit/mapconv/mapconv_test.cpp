// The map converter: its readers and filters, and the three formats it
// writes, checked by reading them back through the viewer's own map reader.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "control/settings.h"
#include "mapconv.h"
#include "mapdata/map_reader.h"
#include "projection/mercator.h"
#include "projection/orthographic.h"
#include "projection/projection.h"
#include "projection/projection_state.h"
#include "screen/screen_state.h"
#include "testkit/screen.h"
#include "testkit/testkit.h"

namespace {

// Takes the points by value and moves them into the line, so a braced list at the call becomes a
// GeoLine without a second copy of the vector.
GeoLine Line(std::vector<GeoPoint> points) { return GeoLine{std::move(points)}; }

// Fills in the input counts that a reader would have left. Both are taken before the move, because
// lines says nothing reliable about its old size once it has been moved from. Empty and one-point
// lines count as read too, so a test can hand them in and watch them being dropped later.
GeoData DataOf(std::vector<GeoLine> lines) {
  GeoData data;
  for (const GeoLine& l : lines) data.PointsIn += long(l.Points.size());
  data.LinesIn = long(lines.size());
  data.Lines = std::move(lines);
  return data;
}

// The bounds are what the viewer's reader reports for the file, not something computed from
// Points. The two may differ on purpose: an off-map lead point of a compact file turns up in
// Points but must not widen the bounds.
struct ReadBack {
  float West = 0, South = 0, East = 0, North = 0;
  std::vector<MapPoint> Points;
};

// Gives each test a scratch directory of its own as the working directory. Maps can then be opened
// by bare name in this process, and the converter can be run there as a separate program on
// relative paths.
class MapconvTest : public testkit::VgaScreenTest<> {
 protected:
  void SetUp() override {
    InitProjectionState();
    Settings.Interactive = false;
    // EncodeAndRead opens its map by bare name, so the list of map directories is emptied and the
    // file is looked for in the working directory set below.
    Settings.MapDirCount = 0;
#ifdef GLOBRIX_OGR_MODULE
    SetOgrModulePath(GLOBRIX_OGR_MODULE);
#endif
    Dir = testkit::MakeTempDir("mapconv");
    // With an empty Dir, paths such as Dir + "/in.txt" would point at the root of the file system.
    // A fatal failure in SetUp makes GoogleTest skip the test body, so nothing gets written there.
    ASSERT_FALSE(Dir.empty());
    ASSERT_EQ(chdir(Dir.c_str()), 0);
  }
  // The working directory belongs to the whole process, so it is moved out of Dir before Dir is
  // removed; otherwise the next test would begin in a directory that no longer exists.
  void TearDown() override {
    if (chdir("/") != 0) std::perror("chdir");  // the test kit removes Dir
  }

  // Encodes data, writes NAME with the format's extension and reads it back
  // through the viewer's reader with the given projection in force.
  ReadBack EncodeAndRead(MapFormat format, const GeoData& data, EncodeSummary& summary,
                         ProjectionKind projection = Mercator) {
    std::string bytes, error;
    ReadBack back;
    // EXPECT rather than ASSERT, as ASSERT returns without a value and so works only in void
    // functions. After a failure the steps below still run, and later failures of the same test
    // may be mere consequences of this one.
    EXPECT_TRUE(EncodeMap(format, data, bytes, summary, error)) << error;
    std::string name = std::string("MAP") + FormatExtension(format);
    testkit::WriteFile(Dir + "/" + name, bytes);
    // The projection state is set up afresh and the wanted projection chosen before the file is
    // opened, so that the whole reading, bounds included, happens under one projection.
    InitProjectionState();
    SetProjection(projection);
    EXPECT_TRUE(OpenMapFile(String255(name)));
    ReadMapBounds(back.West, back.South, back.East, back.North);
    // The end shows only after a read: the call that meets it sets EndOfData and yields no point,
    // hence the test between reading and storing. The limit of 100000 reads turns a reader that
    // never reports the end into a failed test instead of a hang.
    for (int guard = 0; guard < 100000; guard++) {
      MapPoint point = {};
      ReadMapPoint(point);
      if (Settings.MapReader.EndOfData) break;
      back.Points.push_back(point);
    }
    CloseMapFile();
    return back;
  }

  // Each call overwrites in.txt, so the cases of a table can share the name as long as they run
  // one after the other.
  bool ReadGmt(const std::string& text, GeoData& data, std::string& error) {
    std::string path = Dir + "/in.txt";
    testkit::WriteFile(path, text);
    return ReadGmtText(path, data, error);
  }

  std::string Dir;
};

// Lets floats be compared bit for bit, which is stricter than ==: 0.0 and -0.0 differ here. memcpy
// is the well-defined way to get at the bits; reading the float through a uint32_t pointer would
// break the aliasing rules.
uint32_t Bits(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, 4);
  return bits;
}

// --- GMT text ---

TEST_F(MapconvTest, GmtTextSplitsSegmentsAndSkipsComments) {
  // Three things end a segment in this text: a line starting with ">", a blank line and a NaN
  // pair. The ">" right after the comment has no points before it and must not produce an empty
  // line, and the NaN pair is not counted as a point, which leaves four lines of two points and
  // PointsIn at 8.
  GeoData data;
  std::string error;
  ASSERT_TRUE(
      ReadGmt("# a comment\n> Shore Bin # 0, Level 1\n10\t20\n11 21 extra\n"
              ">\n-5,-6\r\n-7,-8\r\n\n30 40\n31 41\nNaN NaN\n50 60\n51 61\n",
              data, error))
      << error;
  ASSERT_EQ(data.Lines.size(), 4u);
  std::vector<size_t> sizes;
  for (const GeoLine& l : data.Lines) sizes.push_back(l.Points.size());
  EXPECT_EQ(sizes, (std::vector<size_t>{2, 2, 2, 2}));
  // These spot checks each cover one form of input: a third column that is ignored, commas between
  // the numbers, a carriage return after the latitude, and the first point after the NaN pair.
  EXPECT_DOUBLE_EQ(data.Lines[0].Points[1].Lon, 11);
  EXPECT_DOUBLE_EQ(data.Lines[0].Points[1].Lat, 21);
  EXPECT_DOUBLE_EQ(data.Lines[1].Points[0].Lon, -5);
  EXPECT_DOUBLE_EQ(data.Lines[1].Points[1].Lat, -8);
  EXPECT_DOUBLE_EQ(data.Lines[3].Points[0].Lon, 50);
  EXPECT_EQ(data.PointsIn, 8);
  EXPECT_EQ(data.LinesIn, 4);
}

TEST_F(MapconvTest, DamagedGmtTextIsRefusedNamingTheLine) {
  struct Case {
    // The binary case is built with an explicit length. From the literal alone the string would
    // end at the first NUL, just after "10 20\n", and the case would hold nothing but good text.
    std::string Text;
    std::string Expected;  // part of the message
  } cases[] = {
      {"10 20\nabc def\n", "line 2"},
      {"10\n", "line 1: expected longitude and latitude"},
      {"10 20x\n", "line 1"},
      {"> seg\n10 95\n", "line 2: latitude"},
      {"5000000 10\n", "longitude"},
      {"inf 10\n", "line 1"},
      {std::string("10 20\n\0\x01\x02 binary\n", 18), "binary data"},
  };
  for (const Case& c : cases) {
    GeoData data;
    std::string error;
    EXPECT_FALSE(ReadGmt(c.Text, data, error)) << c.Expected;
    EXPECT_NE(error.find(c.Expected), std::string::npos) << "got: " << error;
  }
}

// --- filters ---

TEST_F(MapconvTest, WindowBreaksLinesWhereTheyLeaveIt) {
  // (50, 10) and (-10, 5) lie outside, so the line falls into (0, 0)-(10, 10) and (20, 20)-(30,
  // 30). No point is made up on the window's edge: the first part ends at (10, 10), not where the
  // step to (50, 10) passes longitude 30.
  GeoData data = DataOf({Line({{0, 0}, {10, 10}, {50, 10}, {20, 20}, {30, 30}, {-10, 5}})});
  GeoWindow window;
  window.On = true;
  window.West = 0;
  window.East = 30;
  window.South = 0;
  window.North = 30;
  ClipToWindow(data, window);
  ASSERT_EQ(data.Lines.size(), 2u);
  EXPECT_EQ(data.Lines[0].Points.size(), 2u);  // limits count as inside
  ASSERT_EQ(data.Lines[1].Points.size(), 2u);
  EXPECT_DOUBLE_EQ(data.Lines[1].Points[0].Lon, 20);
  EXPECT_DOUBLE_EQ(data.Lines[1].Points[1].Lon, 30);
}

// Every segment of every line steps at most 180 degrees of longitude.
void ExpectNoSegmentAcrossTheMap(const GeoData& data, const std::string& where) {
  // The inner loop compares a point with the one before it and starts at 1, so lines of no or one
  // point pass without being indexed.
  for (const GeoLine& line : data.Lines)
    for (size_t i = 1; i < line.Points.size(); i++)
      EXPECT_LE(std::fabs(line.Points[i].Lon - line.Points[i - 1].Lon), 180.0) << where << ": segment " << i;
}

// Compares lines point by point, in order. The size checks are fatal to keep the loops from
// indexing past a shorter result, but they leave only this helper; the calling test carries on.
// Latitudes get a margin of 1e-6 because interpolated ones such as 67.8333333 stand rounded in the
// tables.
void ExpectLines(const GeoData& data, const std::vector<std::vector<GeoPoint>>& expected,
                 const std::string& name) {
  ASSERT_EQ(data.Lines.size(), expected.size()) << name;
  for (size_t l = 0; l < expected.size(); l++) {
    ASSERT_EQ(data.Lines[l].Points.size(), expected[l].size()) << name << ", line " << l;
    for (size_t i = 0; i < expected[l].size(); i++) {
      EXPECT_DOUBLE_EQ(data.Lines[l].Points[i].Lon, expected[l][i].Lon) << name << " " << l << "/" << i;
      EXPECT_NEAR(data.Lines[l].Points[i].Lat, expected[l][i].Lat, 1e-6) << name << " " << l << "/" << i;
    }
  }
}

// A step of more than 180 degrees of longitude is taken to go the short way, across the
// antimeridian. The latitude there is interpolated: from (178, 0) to (-174, 8) is 8 degrees
// eastwards, the edge comes after 2 of them, so the latitude is 8 * 2 / 8 = 2. The point is
// written twice, as 180 closing one line and as -180 opening the next.
TEST_F(MapconvTest, LinesAcrossTheAntimeridianAreSplitOnBothEdges) {
  using Points = std::vector<GeoPoint>;
  struct Case {
    const char* Name;
    Points In;
    std::vector<Points> Out;  // the lines afterwards
    long Splits;              // steps across the antimeridian
  } cases[] = {
      {"eastwards",
       {{170, 50}, {179, 51}, {-179, 53}, {-170, 54}},
       {{{170, 50}, {179, 51}, {180, 52}}, {{-180, 52}, {-179, 53}, {-170, 54}}},
       1},
      {"westwards", {{-175, -10}, {175, -20}}, {{{-175, -10}, {-180, -15}}, {{180, -15}, {175, -20}}}, 1},
      {"off centre", {{178, 0}, {-174, 8}}, {{{178, 0}, {180, 2}}, {{-180, 2}, {-174, 8}}}, 1},
      // Natural Earth's stitched rings step from one edge to the other.
      {"edge to edge",
       {{179, -16}, {180, -16.5}, {-180, -16.5}, {-179.5, -17}},
       {{{179, -16}, {180, -16.5}}, {{-180, -16.5}, {-179.5, -17}}},
       1},
      {"there and back",
       {{175, 65}, {-175, 66}, {-170, 67}, {178, 68}},
       {{{175, 65}, {180, 65.5}},
        {{-180, 65.5}, {-175, 66}, {-170, 67}, {-180, 67.8333333}},
        {{180, 67.8333333}, {178, 68}}},
       2},
      {"a long way round is no crossing", {{-170, 0}, {0, 0}, {170, 0}}, {{{-170, 0}, {0, 0}, {170, 0}}}, 0},
      // A ring that starts on the edge leaves no single point behind.
      {"starting on the edge",
       {{180, -20}, {-180, -20}, {-179, -21}, {-180, -22}, {180, -22}},
       {{{-180, -20}, {-179, -21}, {-180, -22}}},
       2},
  };
  for (const Case& c : cases) {
    GeoData data = DataOf({Line(c.In)});
    SplitAtAntimeridian(data);
    ExpectNoSegmentAcrossTheMap(data, c.Name);
    // This counts crossings, not resulting lines. The ring that starts on the edge crosses twice,
    // yet one line comes out, as the single points cut off at its start and end are dropped.
    EXPECT_EQ(data.AntimeridianSplits, c.Splits) << c.Name;
    ExpectLines(data, c.Out, c.Name);
    // A seam at -180 is the antimeridian itself: the same lines.
    GeoData shifted = DataOf({Line(c.In)});
    // A second copy of the input is used because SplitAtAntimeridian has already changed the first
    // one in place.
    ShiftLongitudes(shifted, -180);
    ExpectLines(shifted, c.Out, std::string(c.Name) + " (shifted to -180)");
  }
}

// Longitudes are moved by whole turns into West to West + 360, and lines are cut where they pass
// the seam. With West at 0, (-10, 0) becomes 350 and the step to (10, 10) meets the seam halfway,
// at latitude 5: one line ends at (360, 5) and the next begins at (0, 5).
TEST_F(MapconvTest, ShiftedLongitudesLieFromTheSeamOnAndLinesSplitThere) {
  using Points = std::vector<GeoPoint>;
  struct Case {
    const char* Name;
    // The longitude of the seam, which is also the lowest longitude in the result. With 100, a
    // point at 90 lies below it and becomes 450, while 110 stays; the line between them is cut at
    // 460, written again as 100.
    double West;
    Points In;
    // A point exactly on the seam may be West or West + 360, and its neighbours decide. Coming
    // from -1, which becomes 359, the points at 0 become 360; going on to 1 they stay 0. Choosing
    // one value for all of them would throw a segment across the whole map.
    std::vector<Points> Out;
    long Splits;
  } cases[] = {
      {"across 180, no seam there",
       0,
       {{170, 0}, {179, 1}, {-170, 10}},
       {{{170, 0}, {179, 1}, {190, 10}}},
       0},
      {"across the seam at 0", 0, {{-10, 0}, {10, 10}}, {{{350, 0}, {360, 5}}, {{0, 5}, {10, 10}}}, 1},
      {"westwards across the seam",
       20,
       {{30, -10}, {10, -20}},
       {{{30, -10}, {20, -15}}, {{380, -15}, {370, -20}}},
       1},
      // A border along the seam stays with the lines it joins.
      {"along the seam",
       0,
       {{-1, 0}, {0, 0}, {0, 10}, {-1, 10}},
       {{{359, 0}, {360, 0}, {360, 10}, {359, 10}}},
       0},
      {"starting along the seam", 0, {{0, 0}, {0, 10}, {1, 10}}, {{{0, 0}, {0, 10}, {1, 10}}}, 0},
      // A ring round the pole, as Antarctica's, is cut once at the seam.
      {"round the pole",
       0,
       {{-180, -80}, {-90, -80}, {0, -80}, {90, -80}, {180, -80}},
       {{{180, -80}, {270, -80}, {360, -80}}, {{0, -80}, {90, -80}, {180, -80}}},
       1},
      {"data from 0 to 360 brought to -180",
       -180,
       {{170, 0}, {190, 2}},
       {{{170, 0}, {180, 1}}, {{-180, 1}, {-170, 2}}},
       1},
      {"a single point", 0, {{-10, 5}}, {{{350, 5}}}, 0},
      {"Pacific seam", 100, {{90, 0}, {110, 0}}, {{{450, 0}, {460, 0}}, {{100, 0}, {110, 0}}}, 1},
  };
  for (const Case& c : cases) {
    GeoData data = DataOf({Line(c.In)});
    ShiftLongitudes(data, c.West);
    // ShiftLongitudes keeps a count of its own, SeamSplits, and leaves AntimeridianSplits at 0
    // even when the seam is at -180, as one of the cases has it.
    EXPECT_EQ(data.SeamSplits, c.Splits) << c.Name;
    EXPECT_EQ(data.AntimeridianSplits, 0) << c.Name;
    ExpectLines(data, c.Out, c.Name);
    for (const GeoLine& line : data.Lines)
      for (size_t i = 0; i < line.Points.size(); i++) {
        // Both ends of the range are allowed, since a cut line touches the seam once at West and
        // once at West + 360.
        EXPECT_GE(line.Points[i].Lon, c.West) << c.Name;
        EXPECT_LE(line.Points[i].Lon, c.West + 360) << c.Name;
        if (i > 0) {
          EXPECT_LE(std::fabs(line.Points[i].Lon - line.Points[i - 1].Lon), 180.0) << c.Name;
        }
      }
  }
}

// The farthest point from the chord between two kept points is kept if it lies beyond the
// tolerance, and both halves are then treated alike. At 0.5 the bump (3, 1) goes in first; (2,
// -0.1) is then 2.3 / sqrt(10) = 0.73 from the chord (0, 0)-(3, 1) and stays; (1, 0.1) is 0.15 and
// (4, 0.1) is 0.36 from their chords, so both go.
TEST_F(MapconvTest, DouglasPeuckerKeepsOnlyPointsBeyondTheTolerance) {
  // A straight line with wiggles of 0.1 and one bump of 1 degree.
  std::vector<GeoPoint> base = {{0, 0}, {1, 0.1}, {2, -0.1}, {3, 1.0}, {4, 0.1}, {5, 0}};
  struct Case {
    double Tolerance;
    // Longitudes are enough to tell which points were kept, because no two points of base share
    // one.
    std::vector<double> KeptLons;
  } cases[] = {
      {0.0, {0, 1, 2, 3, 4, 5}}, {0.05, {0, 1, 2, 3, 4, 5}},
      {0.5, {0, 2, 3, 5}},  // (2, -0.1) is 0.73 from the chord to the bump
      {0.8, {0, 3, 5}},          {2.0, {0, 5}},
  };
  for (const Case& c : cases) {
    // SimplifyLine works in place, so each tolerance starts from a fresh copy of base.
    std::vector<GeoPoint> points = base;
    SimplifyLine(points, c.Tolerance);
    std::vector<double> lons;
    for (const GeoPoint& p : points) lons.push_back(p.Lon);
    EXPECT_EQ(lons, c.KeptLons) << "tolerance " << c.Tolerance;
  }
  // A closed ring keeps its far side: the chord between its ends is a point.
  std::vector<GeoPoint> ring = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  SimplifyLine(ring, 0.1);
  // Two coinciding ends alone would draw no outline, so at least one point away from them has to
  // remain. Distance to the chord has to mean distance to that one point here, as the chord has no
  // length.
  EXPECT_GE(ring.size(), 3u);
  EXPECT_DOUBLE_EQ(ring.front().Lon, ring.back().Lon);
}

// --- full records ---

TEST_F(MapconvTest, FullRecordsCarryTheReadersDerivedFieldsAndBounds) {
  // The latitudes of 86 and -89.5 lie beyond the 85 degrees where the Mercator ordinate changes
  // its rule, and the one-point line checks that a dropped line leaves no record behind.
  GeoData data = DataOf({Line({{-10.25, 35.5}, {5.125, 50.75}, {179.9, 86.0}}),
                         Line({{-170.5, -89.5}, {20.0, -45.3}}), Line({{7, 7}})});
  EncodeSummary summary;
  ReadBack back = EncodeAndRead(MapFormat::Mp3, data, summary, None);
  EXPECT_EQ(summary.LinesOut, 2);  // the one-point line is dropped
  ASSERT_EQ(back.Points.size(), 5u);
  // The bounds can be compared exactly with single-precision literals, as narrowing the same
  // decimal value to float gives the same bits.
  EXPECT_EQ(back.West, -170.5f);
  EXPECT_EQ(back.East, 179.9f);
  EXPECT_EQ(back.South, -89.5f);
  EXPECT_EQ(back.North, 86.0f);
  InitProjectionState();  // exact values, no fast table
  // Lists the expected points in file order, leaving out lines shorter than two points as the
  // encoder does. The first line has three points, so line starts are due at indexes 0 and 3.
  std::vector<GeoPoint> flat;
  for (const GeoLine& l : data.Lines)
    if (l.Points.size() >= 2) flat.insert(flat.end(), l.Points.begin(), l.Points.end());
  for (size_t i = 0; i < flat.size(); i++) {
    const MapPoint& p = back.Points[i];
    // The coordinates are narrowed to float before anything is derived from them. The records hold
    // floats, and the derived fields can agree to the last bit only if both sides start from the
    // same rounded values.
    float lon = float(flat[i].Lon), lat = float(flat[i].Lat);
    float x = 0, y = 0, z = 0;
    ToSphere(lon, lat, x, y, z);
    EXPECT_EQ(p.StartsLine != 0, i == 0 || i == 3) << i;
    EXPECT_EQ(Bits(p.Lon), Bits(lon)) << i;
    EXPECT_EQ(Bits(p.Lat), Bits(lat)) << i;
    EXPECT_EQ(Bits(p.MercatorY), Bits(MercatorOrdinate(lat))) << i;
    EXPECT_EQ(Bits(p.SphereX), Bits(x)) << i;
    EXPECT_EQ(Bits(p.SphereY), Bits(y)) << i;
    EXPECT_EQ(Bits(p.SphereZ), Bits(z)) << i;
  }
  // Beyond 85 degrees the ordinate is the latitude itself, as the reader has it.
  EXPECT_EQ(float(back.Points[2].MercatorY), 86.0f);
}

// One line has a single point and the other none, so neither can be drawn. Every encoder has to
// fail with a message here instead of producing a map without records.
TEST_F(MapconvTest, NoLineLeftIsAnErrorForEveryFormat) {
  GeoData data = DataOf({Line({{1, 1}}), Line({})});
  for (MapFormat format : {MapFormat::Mp3, MapFormat::Mp0, MapFormat::Mp1}) {
    std::string bytes, error;
    EncodeSummary summary;
    EXPECT_FALSE(EncodeMap(format, data, bytes, summary, error));
    EXPECT_NE(error.find("nothing to write"), std::string::npos) << error;
  }
}

// --- compact records ---

TEST_F(MapconvTest, CompactLinesStartingSouthAreTurnedRoundOrLedInOffTheMap) {
  // The three lines take the three ways open to a compact line, chosen by the latitudes of its
  // ends: turned round if it starts south but ends north of the equator, given a lead point if
  // both ends are south, and left alone if it starts at 0 or above.
  GeoData data = DataOf({
      Line({{10, -20}, {11, -5}, {12, 15}}),       // ends north: turned round
      Line({{130, -30}, {140, -35}, {150, -25}}),  // all south: off-map lead
      Line({{1, 0.0}, {2, -1}}),                   // starts on the equator: as it is
  });
  EncodeSummary summary;
  ReadBack back = EncodeAndRead(MapFormat::Mp0, data, summary);
  EXPECT_EQ(summary.ReversedLines, 1);
  EXPECT_EQ(summary.OffMapStarts, 1);
  // 3 + 3 + 2 points come from the data, while nine are read back below; the ninth is the lead
  // point.
  EXPECT_EQ(summary.PointsOut, 8);  // the off-map point is not counted
  struct Expected {
    bool Starts;
    // The lead point is the largest pair the format can hold. 327.67 degrees are 32767 hundredths,
    // the maximum of a signed 16-bit word, and 127.67 degrees are 12767, which the line-start
    // marker of 20000 brings to 32767 as well.
    float Lon, Lat;
  } expected[] = {
      {true, 12, 15},    {false, 11, -5},   {false, 10, -20}, {true, 327.67f, 127.67f}, {false, 130, -30},
      {false, 140, -35}, {false, 150, -25}, {true, 1, 0},     {false, 2, -1},
  };
  ASSERT_EQ(back.Points.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); i++) {
    EXPECT_EQ(back.Points[i].StartsLine != 0, expected[i].Starts) << i;
    EXPECT_NEAR(back.Points[i].Lon, expected[i].Lon, 1e-4) << i;
    EXPECT_NEAR(back.Points[i].Lat, expected[i].Lat, 1e-4) << i;
  }
  // The off-map point lies outside the viewer's default window and far
  // beyond Mercator's 85 degrees, so it is never drawn.
  EXPECT_GT(float(back.Points[3].Lon), 200.0f);
  EXPECT_GT(float(back.Points[3].Lat), 85.0f);
  // Bounds are those of the real points only.
  EXPECT_NEAR(back.West, 1, 1e-4);
  // A lead point counted by mistake would show here, as East would become 327.67 and North 127.67.
  EXPECT_NEAR(back.East, 150, 1e-4);
  EXPECT_NEAR(back.South, -35, 1e-4);
  EXPECT_NEAR(back.North, 15, 1e-4);
}

// Coordinates are stored in hundredths of a degree, and the summary reports the largest shift of
// any longitude or latitude. In the second case 10.004 moves by 0.004 and 21.001 by 0.001, so
// 0.004 is reported; -3.3349 goes to -3.33 and moves by 0.0049.
TEST_F(MapconvTest, CompactRoundingErrorIsTheLargestChangeOfACoordinate) {
  struct Case {
    std::vector<GeoPoint> Points;
    double Error;
  } cases[] = {
      {{{10, 20}, {11, 21}}, 0.0},
      {{{10.004, 20}, {11, 21.001}}, 0.004},
      {{{0.125, 20}, {11, 21}}, 0.005},  // ties to even: 12, not 13
      {{{-3.3349, 45}, {-3.0, 46.00}}, 0.0049},
  };
  for (const Case& c : cases) {
    EncodeSummary summary;
    std::string bytes, error;
    ASSERT_TRUE(EncodeMp0(DataOf({Line(c.Points)}), bytes, summary, error)) << error;
    EXPECT_NEAR(summary.MaxRoundingError, c.Error, 2e-6) << c.Points[0].Lon;
  }
  std::string bytes, error;
  EncodeSummary summary;
  ASSERT_TRUE(EncodeMp0(DataOf({Line({{0.125, 0.135}, {1, 1}})}), bytes, summary, error));
  // The first point's longitude and latitude are the 16-bit words at offsets 8 and 10, so 12 bytes
  // must be there before they are read.
  ASSERT_GE(bytes.size(), 12u);
  // Puts a little-endian signed word together. The bytes pass through uint8_t because char may be
  // signed, and a byte of 0x80 or more would then be extended with ones and spoil the high half.
  auto word = [&](size_t at) { return int16_t(uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8)); };
  EXPECT_EQ(word(8), 12);           // 12.5 hundredths go to the even 12
  EXPECT_EQ(word(10), 20000 + 14);  // 13.5 go to 14, plus the line-start marker
}

// 330 degrees would be 33000 hundredths, more than the 32767 a signed 16-bit word can hold.
// Longitudes like this arise when data is shifted to a seam such as 0, and wrapping them silently
// would put the line somewhere else.
TEST_F(MapconvTest, CompactFormatRefusesLongitudesItCannotHold) {
  std::string bytes, error;
  EncodeSummary summary;
  EXPECT_FALSE(EncodeMp0(DataOf({Line({{330, 10}, {331, 11}})}), bytes, summary, error));
  EXPECT_NE(error.find("longitude"), std::string::npos) << error;
}

// 1.001 rounds to 1.00, the same as the point before it, so the first line keeps two of its three
// points. The second line is left with one point after rounding and disappears, which is why one
// line with two points is read back.
TEST_F(MapconvTest, CompactPointsThatRoundOntoTheirPredecessorGo) {
  EncodeSummary summary;
  ReadBack back = EncodeAndRead(
      MapFormat::Mp0, DataOf({Line({{1, 1}, {1.001, 1.001}, {2, 2}}), Line({{5, 5}, {5.001, 5}})}), summary);
  EXPECT_EQ(summary.LinesOut, 1);
  EXPECT_EQ(back.Points.size(), 2u);
}

// --- text lines ---

TEST_F(MapconvTest, TextLinesReadBackAsTheSameSingles) {
  // Text has to carry enough digits to give back the same float; nine significant ones are enough
  // for any single. The values cover tiny, negative and near-limit coordinates. The first line
  // starts south of the equator and still comes back in its own order, unlike in the compact
  // format.
  GeoData data = DataOf({Line({{12.345678901, -0.000123456}, {179.99999, 89.99999}}),
                         Line({{-0.1, 1e-7}, {-359.5, -45.000001}, {0, 0}})});
  EncodeSummary summary;
  ReadBack back = EncodeAndRead(MapFormat::Mp1, data, summary, None);
  ASSERT_EQ(back.Points.size(), 5u);
  // i runs on across lines because the points read back form one flat list, while k starts again
  // with each line and so marks where a line start is due.
  size_t i = 0;
  for (size_t l = 0; l < data.Lines.size(); l++) {
    for (size_t k = 0; k < data.Lines[l].Points.size(); k++, i++) {
      EXPECT_EQ(back.Points[i].StartsLine != 0, k == 0) << i;
      EXPECT_EQ(Bits(back.Points[i].Lon), Bits(float(data.Lines[l].Points[k].Lon))) << i;
      EXPECT_EQ(Bits(back.Points[i].Lat), Bits(float(data.Lines[l].Points[k].Lat))) << i;
    }
  }
}

// --- list files ---

TEST_F(MapconvTest, ListFileGetsTheMapBeforeEndAndReplacesAnOlderLine) {
  // The first call finds no list file and creates one, with a carriage return and line feed after
  // the entry. The number after the name is the colour; -1 means none, and the name is then
  // written alone.
  std::string list = Dir + "/WORLD.LST";
  std::string error;
  ASSERT_TRUE(AddToListFile(list, "COAST.MP3", 3, error)) << error;
  EXPECT_EQ(testkit::ReadFile(list), "COAST.MP3 3\r\n");
  // COAST.MP3 must find its older entry although that is in lower case, and replace it where it
  // stands. BORDER.MP3 is new and goes just before END, and what follows END is carried over
  // unchanged.
  testkit::WriteFile(list, "; maps\r\ncoast.mp3 5\r\nRIVERS\r\nEND\r\nOLD 2\r\n");
  ASSERT_TRUE(AddToListFile(list, "BORDER.MP3", -1, error)) << error;
  ASSERT_TRUE(AddToListFile(list, "COAST.MP3", 11, error)) << error;
  EXPECT_EQ(testkit::ReadFile(list), "; maps\r\nCOAST.MP3 11\r\nRIVERS\r\nBORDER.MP3\r\nEND\r\nOLD 2\r\n");
}

// --- the program ---

struct ToolRun {
  int ExitCode;
  std::string Out, Err;
};

// Runs the real program in cwd and keeps its exit code and both streams. The TimedOut flag of the
// result is not passed on, so a test that has to tell a hang from a failure calls RunProgram
// itself.
ToolRun RunMapconv(const std::vector<std::string>& args, const std::string& cwd) {
  testkit::RunResult r = testkit::RunProgram(testkit::ToolPath("globrix-mapconv"), args, cwd, 60);
  return ToolRun{r.ExitCode, r.Stdout, r.Stderr};
}

// Lists a directory through ls. -A includes hidden names, so a temporary file starting with a dot
// would be noticed, and ls sorts its output, so results can be compared as whole vectors.
std::vector<std::string> FilesIn(const std::string& dir) {
  testkit::RunResult r = testkit::RunProgram("/bin/ls", {"-A", dir}, dir, 10);
  std::vector<std::string> names;
  size_t start = 0;
  while (start < r.Stdout.size()) {
    size_t end = r.Stdout.find('\n', start);
    // A last name without a newline is taken up to the end of the text; start then moves past the
    // size and the loop ends.
    if (end == std::string::npos) end = r.Stdout.size();
    if (end > start) names.push_back(r.Stdout.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// Covers input that is empty, has no points, breaks off midway, is not of its format at all, or
// does not exist. In each case the program has to fail before it touches the output.
TEST_F(MapconvTest, DamagedOrEmptyInputLeavesTheOldMapUntouched) {
  struct Case {
    std::string Input, Bytes, Expected;
  } cases[] = {
      {"empty.txt", "", "no lines in the input"},
      {"comments.txt", "# nothing\n>\n", "no lines in the input"},
      {"bad.txt", "10 20\n11 21\n12 x\n", "line 3"},
      {"bad.geojson", "{\"type\": \"FeatureCollection\", \"features\": [ {\"type\": ", "bad.geojson"},
      {"empty.geojson", "", "empty.geojson"},
      {"junk.shp", std::string(200, '\x7f'), "junk.shp"},
      {"missing.shp", "", "cannot open"},
  };
  for (const Case& c : cases) {
    // A directory per case keeps the file count below exact: the input and OUT.MP3 make two, and a
    // missing input leaves one. A half-written temporary file would raise the count.
    std::string dir = testkit::MakeTempDir("mapconv-bad");
    if (c.Input != "missing.shp") testkit::WriteFile(dir + "/" + c.Input, c.Bytes);
    testkit::WriteFile(dir + "/OUT.MP3", "old map");
    ToolRun run = RunMapconv({c.Input, "-o", "OUT.MP3"}, dir);
    EXPECT_NE(run.ExitCode, 0) << c.Input;
    EXPECT_NE(run.Err.find(c.Expected), std::string::npos) << c.Input << ": " << run.Err;
    EXPECT_EQ(testkit::ReadFile(dir + "/OUT.MP3"), "old map") << c.Input;
    std::vector<std::string> files = FilesIn(dir);
    EXPECT_EQ(files.size(), c.Input == "missing.shp" ? 1u : 2u) << c.Input;  // no leftovers
  }
}

// Replacing an output by renaming a new file over it would turn the link into a plain file and
// leave REAL.MP0 with the old map. The second run writes the same input to an ordinary name and
// supplies the bytes to compare with.
TEST_F(MapconvTest, ASymbolicLinkOutputStaysALinkAndTheFileItNamesGetsTheMap) {
  testkit::WriteFile(Dir + "/in.txt", "> a\n10 20\n11 21\n12 22\n");
  ASSERT_EQ(mkdir((Dir + "/maps").c_str(), 0755), 0);
  testkit::WriteFile(Dir + "/maps/REAL.MP0", "old map");
  ASSERT_EQ(symlink("maps/REAL.MP0", (Dir + "/link.MP0").c_str()), 0);
  ToolRun run = RunMapconv({"in.txt", "-f", "MP0", "-o", "link.MP0"}, Dir);
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  ToolRun direct = RunMapconv({"in.txt", "-f", "MP0", "-o", "DIRECT.MP0"}, Dir);
  ASSERT_EQ(direct.ExitCode, 0) << direct.Err;

  struct stat info {};
  // lstat looks at the link itself; stat would follow it and report the regular file behind it.
  ASSERT_EQ(lstat((Dir + "/link.MP0").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  // readlink adds no terminating NUL, so the buffer starts zeroed and its last byte is withheld.
  // "maps/REAL.MP0" has 13 characters, the count readlink must return.
  char to[64] = {};
  EXPECT_EQ(readlink((Dir + "/link.MP0").c_str(), to, sizeof to - 1), 13);
  EXPECT_STREQ(to, "maps/REAL.MP0");
  std::string map = testkit::ReadFile(Dir + "/maps/REAL.MP0");
  EXPECT_NE(map, "old map");
  EXPECT_EQ(map, testkit::ReadFile(Dir + "/DIRECT.MP0"));
  EXPECT_EQ(FilesIn(Dir + "/maps"), std::vector<std::string>{"REAL.MP0"});  // written beside it
  EXPECT_EQ(FilesIn(Dir), (std::vector<std::string>{"DIRECT.MP0", "in.txt", "link.MP0", "maps"}));
}

TEST_F(MapconvTest, ACharacterDeviceOutputIsStillThatDeviceAfterwards) {
  // A null device of our own in the scratch directory, never one in /dev.
  std::string device = Dir + "/fake.MP0";
  // A device node is made because a converter that renamed a file over its output would destroy
  // it, and the system's own null device must not be put at risk. Making one usually needs root,
  // so the test is skipped where that is refused.
  if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "cannot make a device node here (needs root): " << std::strerror(errno);
  testkit::WriteFile(Dir + "/in.txt", "> a\n10 20\n11 21\n");
  ToolRun run = RunMapconv({"in.txt", "-f", "MP0", "-o", "fake.MP0"}, Dir);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  struct stat info {};
  ASSERT_EQ(lstat(device.c_str(), &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  // The device number is compared as well, so a different character device in the same place would
  // not pass.
  EXPECT_EQ(info.st_rdev, makedev(1, 3));
  EXPECT_EQ(FilesIn(Dir), (std::vector<std::string>{"fake.MP0", "in.txt"}));
}

// Line a starts south and ends north, so it is turned round; line b has one point and is dropped,
// which gives 1 of 2 lines and 3 of 4 points. The error of 0.004 comes from 10.004 being stored as
// 10.00. The output is named OUT, and the extension follows from -f.
TEST_F(MapconvTest, SummaryCountsLinesAndPointsAndTheRoundingError) {
  testkit::WriteFile(Dir + "/in.txt", "> a\n10.004 -20\n11 -5\n12 15\n> b\n1 1\n");
  ToolRun run = RunMapconv({"in.txt", "-f", "MP0", "-o", "OUT"}, Dir);
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_TRUE(testkit::FileExists(Dir + "/OUT.MP0"));
  EXPECT_NE(run.Out.find("OUT.MP0: 1 lines, 3 points written (read 2 lines, 4 points)"), std::string::npos)
      << run.Out;
  EXPECT_NE(run.Out.find("1 lines turned round, 0 lines led in off the map; largest rounding "
                         "error 0.004000 degrees"),
            std::string::npos)
      << run.Out;
}

TEST_F(MapconvTest, SummarySaysWhyLinesWereDropped) {
  // a: crosses the antimeridian; b: one point; c: outside the window;
  // d: rounds onto one point in hundredths.
  testkit::WriteFile(Dir + "/in.txt",
                     "> a\n170 10\n-170 12\n> b\n5 5\n> c\n-100 -60\n-90 -61\n"
                     "> d\n20.001 20\n20.002 20\n> e\n10 10\n11 11\n");
  // Three lines remain: the two halves of a, cut at latitude 11, and e. Line c lies south of the
  // window's -50, b has one point, and both points of d become 20.00, so each reason for dropping
  // a line occurs exactly once.
  ToolRun run = RunMapconv({"in.txt", "-R", "-180/180/-50/50", "-f", "MP0", "-o", "OUT"}, Dir);
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  for (const char* reason : {"1 splits where lines cross the antimeridian",
                             "dropped: 1 lines outside the window", "dropped: 1 lines of a single point",
                             "dropped: 1 lines shorter than two points after rounding", "OUT.MP0: 3 lines"})
    EXPECT_NE(run.Out.find(reason), std::string::npos) << reason << " in:\n" << run.Out;
}

TEST_F(MapconvTest, ColoursAboveFifteenAreWrittenWithAWarning) {
  testkit::WriteFile(Dir + "/in.txt", "1 1\n2 2\n");
  // 15 and 16 lie on either side of the limit. All three runs share one list file, where the entry
  // for OUT.MP3 is replaced each time, so the file holds a single line with the latest colour. -q
  // does not silence the warning.
  for (int colour : {15, 16, 255}) {
    ToolRun run =
        RunMapconv({"-q", "in.txt", "-o", "OUT.MP3", "-l", "L.LST", "-c", std::to_string(colour)}, Dir);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    bool warned = run.Err.find("warning: colour " + std::to_string(colour) +
                               " is above 15; the viewer ignores it") != std::string::npos;
    EXPECT_EQ(warned, colour > 15) << colour << ": " << run.Err;
    EXPECT_EQ(testkit::ReadFile(Dir + "/L.LST"), "OUT.MP3 " + std::to_string(colour) + "\r\n");
  }
}

// Comparing names would miss most of these cases: a detour through sub/.., a symbolic link and a
// hard link all reach roads.txt under another name. The list file is held to the same rule, as it
// is written too.
TEST_F(MapconvTest, TheOutputIsNeverOneOfTheInputs) {
  const std::string roads = "> road\n1 1\n2 2\n";
  const std::string list = "ROADS.MP3 3\r\n";
  struct Case {
    const char* Name;
    std::vector<std::string> Args;
  } cases[] = {
      {"same name", {"-o", "roads.txt", "roads.txt"}},
      {"another path", {"roads.txt", "-o", "./sub/../roads.txt"}},
      {"symbolic link", {"alias.txt", "-o", "roads.txt"}},
      {"hard link", {"roads.txt", "--output=hard.txt"}},
      {"second input", {"other.txt", "roads.txt", "-o", "roads.txt"}},
      {"list file is an input", {"roads.txt", "list.txt", "-o", "OUT.MP3", "-l", "list.txt"}},
      {"list file is the output", {"roads.txt", "-o", "OUT.LST", "-l", "OUT.LST"}},
  };
  for (const Case& c : cases) {
    std::string dir = testkit::MakeTempDir("mapconv-self");
    testkit::WriteFile(dir + "/roads.txt", roads);
    testkit::WriteFile(dir + "/other.txt", roads);
    testkit::WriteFile(dir + "/list.txt", list);
    testkit::WriteFile(dir + "/OUT.LST", list);
    // sub has to exist, since the path ./sub/../roads.txt is resolved through it. The links are
    // made after roads.txt, because ln cannot make a hard link to a file that is not there.
    ASSERT_EQ(std::system(("cd '" + dir +
                           "' && mkdir sub && ln -s roads.txt alias.txt && "
                           "ln roads.txt hard.txt")
                              .c_str()),
              0);
    // Taken after the links are made, so that any later difference is the converter's doing.
    std::vector<std::string> before = FilesIn(dir);
    ToolRun run = RunMapconv(c.Args, dir);
    // Exit code 2 and the pointer to --help mark a mistake in the arguments, as opposed to 1 for a
    // conversion that fails.
    EXPECT_EQ(run.ExitCode, 2) << c.Name << ": " << run.Err;
    EXPECT_NE(run.Err.find("Try 'globrix-mapconv --help'"), std::string::npos) << c.Name;
    EXPECT_EQ(testkit::ReadFile(dir + "/roads.txt"), roads) << c.Name;
    EXPECT_EQ(testkit::ReadFile(dir + "/list.txt"), list) << c.Name;
    EXPECT_EQ(testkit::ReadFile(dir + "/OUT.LST"), list) << c.Name;
    EXPECT_EQ(FilesIn(dir), before) << c.Name << ": nothing made or removed";
  }
}

TEST_F(MapconvTest, TheListFileIsReadWithinALimit) {
  testkit::WriteFile(Dir + "/in.txt", "1 1\n2 2\n");
  std::string line = "MAP.MP3 3\r\n";
  std::string atLimit;
  while (atLimit.size() + line.size() <= ListFileLimit) atLimit += line;
  // Whole entries rarely fill the limit exactly, so the rest is padded with semicolons, which form
  // a comment line. At 1048576 bytes, 95325 entries of 11 bytes leave one byte to fill.
  atLimit += std::string(ListFileLimit - atLimit.size(), ';');
  struct Case {
    const char* Name;
    // /dev/zero delivers bytes without end and reports no useful size, so the limit has to be
    // applied to what is actually read. An entry beginning with "/" is taken as a path; the
    // generated lists begin with "M".
    std::string List;  // the list file, or a path to use instead
    bool Taken;
  } cases[] = {
      {"at the limit", atLimit, true},
      {"one byte more", atLimit + ";", false},
      {"endless", "/dev/zero", false},
  };
  for (const Case& c : cases) {
    std::string list = Dir + "/L.LST";
    if (c.List[0] == '/')
      list = c.List;
    else
      testkit::WriteFile(list, c.List);
    // A map left by an earlier case would make the existence checks below meaningless.
    std::remove((Dir + "/OUT.MP3").c_str());
    ToolRun run = RunMapconv({"-q", "in.txt", "-o", "OUT.MP3", "-l", list}, Dir);
    if (c.Taken) {
      EXPECT_EQ(run.ExitCode, 0) << c.Name << ": " << run.Err;
      EXPECT_TRUE(testkit::FileExists(Dir + "/OUT.MP3")) << c.Name;
    } else {
      EXPECT_EQ(run.ExitCode, 1) << c.Name;
      EXPECT_NE(run.Err.find("larger than 1048576 bytes"), std::string::npos) << c.Name << ": " << run.Err;
      // The map must not appear when its list file is refused, which means that the list is read
      // before the map is put in place.
      EXPECT_FALSE(testkit::FileExists(Dir + "/OUT.MP3")) << c.Name << ": nothing is written";
    }
  }
}

TEST_F(MapconvTest, ALongConversionShowsProgressOnATerminalOnly) {
  std::string points;
  // 70000 points are enough to pass the count of 65536 at which the expected message appears. They
  // form one segment that is still open then, hence "0 lines" in the message.
  for (int i = 0; i < 70000; i++)
    points += std::to_string(i % 360 - 180) + " " + std::to_string(i % 90) + "\n";
  testkit::WriteFile(Dir + "/points.txt", points);
  // Progress is due at once, as for a conversion that has run long.
  std::string convert = "GLOBRIX_PROGRESS_AFTER_MS=0 '" + testkit::ToolPath("globrix-mapconv") +
                        "' -q - -o OUT.MP3 <points.txt";
  // script(1) gives the converter a terminal; only its stderr reaches it.
  testkit::RunResult terminal =
      testkit::RunProgram("/usr/bin/script", {"-qec", convert + " 2>&1 >/dev/null", "/dev/null"}, Dir, 60);
  // The -e option makes script hand on the converter's exit code, so this check is about the
  // converter. In the command, 2>&1 comes before >/dev/null on purpose: the other way round,
  // stderr would follow stdout into /dev/null.
  ASSERT_EQ(terminal.ExitCode, 0) << terminal.Stdout;
  EXPECT_NE(terminal.Stdout.find("globrix-mapconv: reading: 0 lines, 65536 points"), std::string::npos)
      << terminal.Stdout;
  // The same command, again with progress due at once, but with stderr as a pipe. Nothing may be
  // printed now, which keeps logs and scripts free of progress text.
  testkit::RunResult piped = testkit::RunProgram("/bin/sh", {"-c", convert}, Dir, 60);
  ASSERT_EQ(piped.ExitCode, 0) << piped.Stderr;
  EXPECT_EQ(piped.Stderr, "");
  EXPECT_EQ(piped.Stdout, "");
}

// command -v succeeds only if the shell finds the program, and system returns 0 just for a
// successful command.
bool HaveOgr2Ogr() { return std::system("command -v ogr2ogr >/dev/null 2>&1") == 0; }

// Four parts with 3 + 2 + 3 + 2 = 10 points. The coordinates are multiples of an eighth and so
// exact in binary, which lets results be compared without rounding getting in the way. The last
// feature crosses the antimeridian and brings the splitting into play.
const char* const LinesGeoJson = R"({"type": "FeatureCollection", "features": [
 {"type": "Feature", "properties": {"name": "a"},
  "geometry": {"type": "LineString", "coordinates": [[-10.5, 40.25], [-9.75, 41.125], [-8.0, 42.0]]}},
 {"type": "Feature", "properties": {"name": "b"},
  "geometry": {"type": "MultiLineString", "coordinates": [[[100.0, -10.0], [101.5, -11.25]],
                                                          [[102.0, -12.0], [103.0, -13.0], [104.5, -12.5]]]}},
 {"type": "Feature", "properties": {"name": "c"},
  "geometry": {"type": "LineString", "coordinates": [[179.5, 60.0], [-179.5, 61.0]]}}
]})";

TEST_F(MapconvTest, GeoJsonAndShapefileOfTheSameLinesGiveTheSameMapFiles) {
  if (!OgrAvailable()) GTEST_SKIP() << "built without GDAL";
  if (!HaveOgr2Ogr()) GTEST_SKIP() << "ogr2ogr not installed";
  testkit::WriteFile(Dir + "/lines.geojson", LinesGeoJson);
  testkit::RunResult made =
      testkit::RunProgram("/bin/sh", {"-c", "ogr2ogr -f 'ESRI Shapefile' lines.shp lines.geojson"}, Dir, 60);
  ASSERT_EQ(made.ExitCode, 0) << made.Stderr;
  for (const char* format : {"MP3", "MP0", "MP1"}) {
    std::string ext = std::string(".") + format;
    ToolRun a = RunMapconv({"lines.geojson", "-o", std::string("J") + ext}, Dir);
    ToolRun b = RunMapconv({"lines.shp", "-o", std::string("S") + ext}, Dir);
    ASSERT_EQ(a.ExitCode, 0) << a.Err;
    ASSERT_EQ(b.ExitCode, 0) << b.Err;
    std::string fromJson = testkit::ReadFile(Dir + "/J" + ext);
    // Two empty strings would be equal as well, so the comparison proves something only once one
    // side is known to have content.
    EXPECT_FALSE(fromJson.empty());
    EXPECT_EQ(fromJson, testkit::ReadFile(Dir + "/S" + ext)) << format;
  }
  // Four parts: the line, the two parts of the multi-line, the last line.
  EncodeSummary summary;
  GeoData data;
  std::string error;
  ASSERT_TRUE(ReadOgrData(Dir + "/lines.shp", "", data, error)) << error;
  EXPECT_EQ(data.Lines.size(), 4u);
  // Ten points in four lines also shows that reading leaves the line across the antimeridian
  // whole; cutting it is a later step.
  EXPECT_EQ(data.PointsIn, 10);
}

TEST_F(MapconvTest, PolygonRingsAndMultiPartsEachBecomeALine) {
  if (!OgrAvailable()) GTEST_SKIP() << "built without GDAL";
  testkit::WriteFile(Dir + "/shapes.geojson", R"({"type": "FeatureCollection", "features": [
 {"type": "Feature", "properties": {}, "geometry": {"type": "MultiPolygon", "coordinates": [
   [[[0, 0], [10, 0], [10, 10], [0, 10], [0, 0]], [[2, 2], [2, 4], [4, 4], [2, 2]]],
   [[[20, 20], [25, 20], [25, 25], [20, 20]]]]}},
 {"type": "Feature", "properties": {}, "geometry": {"type": "GeometryCollection", "geometries": [
   {"type": "Point", "coordinates": [5, 5]},
   {"type": "LineString", "coordinates": [[30, 30], [31, 31]]}]}},
 {"type": "Feature", "properties": {}, "geometry": null}
]})");
  GeoData data;
  std::string error;
  ASSERT_TRUE(ReadOgrData(Dir + "/shapes.geojson", "", data, error)) << error;
  std::vector<size_t> sizes;
  for (const GeoLine& l : data.Lines) sizes.push_back(l.Points.size());
  // In order: the outer ring of the first polygon, its hole, the ring of the second polygon and
  // the line from the collection. The point in the collection makes no line and is counted in
  // SkippedGeometries instead.
  EXPECT_EQ(sizes, (std::vector<size_t>{5, 4, 4, 2}));
  EXPECT_EQ(data.SkippedGeometries, 1);
  EXPECT_EQ(data.UnreadableRecords, 1);  // the feature without a geometry
  // Rings stay closed, so the drawn outline is closed too.
  EXPECT_DOUBLE_EQ(data.Lines[1].Points.front().Lon, data.Lines[1].Points.back().Lon);
  // The hole's second point is (2, 4), so a latitude of 4 shows that longitude and latitude have
  // not changed places on the way through GDAL.
  EXPECT_DOUBLE_EQ(data.Lines[1].Points[1].Lat, 4);
}

// The same lines are stored in Web Mercator metres and must come back as degrees. Going there and
// back costs a little precision, so they are compared within 1e-7 degrees, about a centimetre on
// the ground.
TEST_F(MapconvTest, ProjectedLayersComeBackToLongitudeAndLatitude) {
  if (!OgrAvailable()) GTEST_SKIP() << "built without GDAL";
  if (!HaveOgr2Ogr()) GTEST_SKIP() << "ogr2ogr not installed";
  testkit::WriteFile(Dir + "/lines.geojson", LinesGeoJson);
  testkit::RunResult made = testkit::RunProgram(
      "/bin/sh", {"-c", "ogr2ogr -f GPKG -t_srs EPSG:3857 merc.gpkg lines.geojson"}, Dir, 60);
  ASSERT_EQ(made.ExitCode, 0) << made.Stderr;
  GeoData projected, plain;
  std::string error;
  ASSERT_TRUE(ReadOgrData(Dir + "/merc.gpkg", "", projected, error)) << error;
  ASSERT_TRUE(ReadOgrData(Dir + "/lines.geojson", "", plain, error)) << error;
  ASSERT_EQ(projected.Lines.size(), plain.Lines.size());
  for (size_t l = 0; l < plain.Lines.size(); l++) {
    ASSERT_EQ(projected.Lines[l].Points.size(), plain.Lines[l].Points.size());
    for (size_t k = 0; k < plain.Lines[l].Points.size(); k++) {
      EXPECT_NEAR(projected.Lines[l].Points[k].Lon, plain.Lines[l].Points[k].Lon, 1e-7);
      EXPECT_NEAR(projected.Lines[l].Points[k].Lat, plain.Lines[l].Points[k].Lat, 1e-7);
    }
  }
}

// A projected coordinate far beyond any real one once kept GDAL's
// transformation busy for ever; such an input is refused at once, and the
// old map stays.
TEST_F(MapconvTest, HugeProjectedCoordinatesAreRefusedAtOnce) {
  if (!OgrAvailable()) GTEST_SKIP() << "built without GDAL";
  struct Case {
    // The refusals cover both axes, both signs and a height of 1e30, so the third coordinate is
    // checked too. The last two cases, with values up to 1e7 metres, are ordinary for this
    // projection and keep the limit of 1e9 from being drawn too tightly.
    const char* Coordinates;
    bool Refused;
  } cases[] = {
      {"[[0,0],[1e30,0]]", true},           {"[[0,0],[0,1e19]]", true},
      {"[[0,0],[1e17,0]]", true},           {"[[-2e9,0],[0,0]]", true},
      {"[[0,0],[1e300,1e300]]", true},      {"[[0,0,1e30],[1,1,0]]", true},
      {"[[0,0],[1000000,1000000]]", false}, {"[[-1e7,1e7],[1e7,-1e7]]", false},
  };
  for (const Case& c : cases) {
    testkit::WriteFile(Dir + "/merc.geojson",
                       std::string(R"({"type":"FeatureCollection","crs":{"type":"name","properties":)"
                                   R"({"name":"urn:ogc:def:crs:EPSG::3857"}},"features":[{"type":"Feature",)"
                                   R"("properties":{},"geometry":{"type":"LineString","coordinates":)") +
                           c.Coordinates + "}}]}");
    // Written anew for each case, so that "old map" afterwards proves that this very run left the
    // file alone.
    testkit::WriteFile(Dir + "/OUT.MP3", "old map");
    testkit::RunResult run = testkit::RunProgram(testkit::ToolPath("globrix-mapconv"),
                                                 {"merc.geojson", "-o", "OUT.MP3"}, Dir, 120);
    // Checked first and fatally, because the exit code and messages of a program that had to be
    // stopped say nothing about how it judged the input.
    ASSERT_FALSE(run.TimedOut) << c.Coordinates;
    if (c.Refused) {
      EXPECT_EQ(run.ExitCode, 1) << c.Coordinates;
      EXPECT_NE(
          run.Stderr.find("globrix-mapconv: merc.geojson (layer merc): feature 0 has a coordinate that is "
                          "not finite or beyond 1e9"),
          std::string::npos)
          << c.Coordinates << ": " << run.Stderr;
      EXPECT_EQ(testkit::ReadFile(Dir + "/OUT.MP3"), "old map") << c.Coordinates;
    } else {
      EXPECT_EQ(run.ExitCode, 0) << c.Coordinates << ": " << run.Stderr;
      EXPECT_NE(run.Stdout.find("OUT.MP3: 1 lines, 2 points written"), std::string::npos) << run.Stdout;
    }
  }
}

// The casts matter: uint8_t prevents sign extension, and uint32_t before the shift keeps a byte of
// 0x80 or more from overflowing an int when moved up by 24 bits. The caller must see to it that
// four bytes are there.
uint32_t BigEndian32(const std::string& bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
         uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

// A Shapefile record whose shape cannot be read is counted with the other
// reasons for dropped lines, not lost without a word.
TEST_F(MapconvTest, UnreadableShapefileRecordsAreCountedInTheSummary) {
  if (!OgrAvailable()) GTEST_SKIP() << "built without GDAL";
  if (!HaveOgr2Ogr()) GTEST_SKIP() << "ogr2ogr not installed";
  std::string json = R"({"type":"FeatureCollection","features":[)";
  // Builds 20 separate lines of two points, one for each longitude from 0 to 19, so the whole file
  // gives 20 lines and 40 points.
  for (int i = 0; i < 20; i++)
    json += std::string(i > 0 ? "," : "") + R"({"type":"Feature","properties":{},"geometry":{"type":)" +
            R"("LineString","coordinates":[[)" + std::to_string(i) + ",0],[" + std::to_string(i) + ",1]]}}";
  testkit::WriteFile(Dir + "/lines.geojson", json + "]}");
  testkit::RunResult made =
      testkit::RunProgram("/bin/sh", {"-c", "ogr2ogr -f 'ESRI Shapefile' lines.shp lines.geojson"}, Dir, 60);
  ASSERT_EQ(made.ExitCode, 0) << made.Stderr;
  // A run on the undamaged file comes first. It shows that "dropped" is absent from a clean
  // summary, so the message further down can be put down to the damage.
  ToolRun whole = RunMapconv({"lines.shp", "-o", "WHOLE.MP3"}, Dir);
  ASSERT_EQ(whole.ExitCode, 0) << whole.Err;
  EXPECT_EQ(whole.Out.find("dropped"), std::string::npos) << whole.Out;
  // Records 5 and 12 get a shape type that does not exist: the index gives
  // each record's offset in 16-bit words, the type follows its 8-byte header.
  std::string shp = testkit::ReadFile(Dir + "/lines.shp"), shx = testkit::ReadFile(Dir + "/lines.shx");
  // The index is a 100-byte header followed by 8 bytes per record. Checking its exact size
  // confirms that there are 20 records and that the reads below stay inside it.
  ASSERT_EQ(shx.size(), 100u + 8 * 20);
  for (int record : {5, 12}) {
    // An offset of 50 words, which is where the first record after the 100-byte header begins,
    // gives 50 * 2 + 8 = 108 as the place of its shape type.
    size_t type = size_t(BigEndian32(shx, 100 + 8 * size_t(record))) * 2 + 8;
    ASSERT_LT(type + 4, shp.size());
    // The explicit length keeps the three NUL bytes, so four bytes replace four. A shorter string
    // would move everything behind it, and the offsets in the index would no longer fit.
    shp.replace(type, 4, std::string("\x4d\0\0\0", 4));
  }
  testkit::WriteFile(Dir + "/lines.shp", shp);
  ToolRun run = RunMapconv({"lines.shp", "-o", "OUT.MP3"}, Dir);
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  // Two records of 20 are lost with two points each, leaving 18 lines and 36 points. The run still
  // succeeds: damaged records are reported in the summary and do not stop the conversion.
  EXPECT_NE(run.Out.find("OUT.MP3: 18 lines, 36 points written"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("  dropped: 2 records without a geometry that can be read\n"), std::string::npos)
      << run.Out;
}

}  // namespace
