// Forward, inverse and round-trip cases of all six projections, read from
// the tables beside this file (*.cases; the format is described at the top
// of documented.cases and roundtrip.cases).
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "projection/projection.h"
#include "trapped.h"

namespace {

// One case line together with the settings that apply to it. ReadCases keeps a running context
// that setting lines alter and copies it into each case; the fixture's SetUp moves those settings
// into the shared Projection state, and Holds parses Text by its first word. The midpoint and
// window have to be stored before SetProjection runs, because it derives its constants from them.
struct TableCase {
  std::string File;  // table file name
  int Line = 0;      // line of the case
  std::string Text;  // the case line itself
  ProjectionKind Kind = None;
  float MidLongitude = 0;
  float MidLatitude = 0;
  bool Fast = false;  // forward projection through TRIG3.BIN
  double PlaneTolerance = 1e-5;
  double DegreeTolerance = 1e-4;
};

// The position in the list is cast straight to the enumerator, so the names must stay in the order
// of the enumerators' values. An unknown name records a failure and yields None, which lets the
// reading go on.
ProjectionKind KindNamed(const std::string& name) {
  const char* names[] = {"None", "Mercator", "Orthographic", "Lambert", "AzimuthalNorth", "AzimuthalSouth"};
  for (int i = 0; i < 6; ++i)
    if (name == names[i]) return ProjectionKind(i);
  ADD_FAILURE() << "unknown projection " << name;
  return None;
}

std::vector<TableCase> ReadCases(const std::string& file) {
  std::vector<TableCase> cases;
  std::ifstream in(std::string(GLOBRIX_SOURCE_DIR) + "/tests/unit/projection/" + file);
  if (!in) {
    ADD_FAILURE() << "cannot read " << file;
    return cases;
  }
  // Settings stay in force until a later line of the same kind replaces them, and each file starts
  // again from the defaults.
  TableCase context;
  context.File = file;
  std::string line;
  // Blank and comment lines are counted too, so the number is the case's real place in the file.
  for (int number = 1; std::getline(in, line); ++number) {
    std::istringstream words(line);
    std::string word;
    if (!(words >> word) || word[0] == '#') continue;
    if (word == "projection") {
      std::string kind;
      words >> kind >> context.MidLongitude >> context.MidLatitude;
      context.Kind = KindNamed(kind);
    } else if (word == "tolerance") {
      words >> context.PlaneTolerance >> context.DegreeTolerance;
    } else if (word == "fast") {
      words >> word;
      // Any word other than "on" switches the fast table off.
      context.Fast = word == "on";
    } else {
      // Every other first word is taken as a case, so a misspelt setting comes out as an unknown
      // case in Holds.
      TableCase c = context;
      c.Line = number;
      c.Text = line;
      cases.push_back(c);
    }
  }
  return cases;
}

// Names the case in failure reports instead of dumping its bytes.
void PrintTo(const TableCase& c, std::ostream* out) { *out << c.File << ":" << c.Line; }

std::string CaseName(const ::testing::TestParamInfo<TableCase>& info) {
  std::string name = info.param.File.substr(0, info.param.File.find('.'));
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name + "_line" + std::to_string(info.param.Line);
}

class ProjectionTable : public Trapped, public ::testing::WithParamInterface<TableCase> {
 protected:
  void SetUp() override {
    // The base set-up comes first because it resets the Projection state and would wipe out the
    // settings and table flag stored below.
    Trapped::SetUp();
    const TableCase& c = GetParam();
    if (c.Fast) {
      LoadTrigTable(BuiltTrigTable());
      ASSERT_TRUE(Projection.FastTrig) << "TRIG3.BIN missing or damaged: " << BuiltTrigTable();
    }
    Projection.MidLongitude = c.MidLongitude;
    Projection.MidLatitude = c.MidLatitude;
    // The azimuthal kinds take their pole from the window.
    Projection.Window.South = c.Kind == AzimuthalSouth ? -90.0f : -80.0f;
    SetProjection(c.Kind);
    // SetProjection may choose another pole than the one asked for. With North still at its
    // default 80, a South of -90 gives the south pole and -80, being symmetric, the north.
    ASSERT_EQ(Projection.Projection, c.Kind);
  }
  std::string Where() const {
    return GetParam().File + ":" + std::to_string(GetParam().Line) + ": " + GetParam().Text;
  }
};

TEST_P(ProjectionTable, Holds) {
  const TableCase& c = GetParam();
  std::istringstream words(c.Text);
  std::string op;
  words >> op;
  if (op == "forward") {
    // Starting from NaN makes a projection that writes nothing fail in ExpectClose.
    float lon, lat, x = NAN, y = NAN;
    double ex, ey, depth;
    ASSERT_TRUE(words >> lon >> lat >> ex >> ey) << Where();
    // A marker value: if the case has no depth column, it must still be there after the
    // projection.
    Projection.Depth = 123;
    ProjectPoint(lon, lat, x, y);
    ExpectClose(x, ex, c.PlaneTolerance, Where() + " x");
    ExpectClose(y, ey, c.PlaneTolerance, Where() + " y");
    if (words >> depth)
      ExpectClose(Projection.Depth, depth, c.PlaneTolerance, Where() + " depth");
    else
      EXPECT_EQ(Projection.Depth, 123.0f) << Where() << ": Depth is only the orthographic projection's";
  } else if (op == "inverse") {
    float x, y, lon = NAN, lat = NAN;
    // Read as text because a case may say "any" where the longitude is not to be checked.
    std::string elon;
    double elat, depth;
    ASSERT_TRUE(words >> x >> y >> elon >> elat) << Where();
    InverseProject(x, y, lon, lat);
    if (elon != "any") ExpectClose(lon, std::stod(elon), c.DegreeTolerance, Where() + " lon");
    ExpectClose(lat, elat, c.DegreeTolerance, Where() + " lat");
    if (words >> depth) ExpectClose(Projection.Depth, depth, c.PlaneTolerance, Where() + " depth");
  } else if (op == "roundtrip") {
    double west, east, south, north, step, tolerance;
    ASSERT_TRUE(words >> west >> east >> south >> north >> step >> tolerance) << Where();
    int checked = 0;
    // The slack keeps the last grid line despite accumulated rounding: three steps of 0.1 add up
    // to slightly more than 0.3.
    for (double plat = south; plat <= north + 1e-9; plat += step) {
      for (double plon = west; plon <= east + 1e-9; plon += step) {
        const float lon = float(plon), lat = float(plat);
        float x, y, backLon, backLat;
        ProjectPoint(lon, lat, x, y);
        // Only the front of the globe, away from the limb where the inverse
        // is ill-conditioned, belongs to the orthographic region.
        if (c.Kind == Orthographic && Projection.Depth < 0.2f) continue;
        InverseProject(x, y, backLon, backLat);
        const std::string at = Where() + " at (" + std::to_string(lon) + ", " + std::to_string(lat) + ")";
        ExpectClose(backLat, lat, tolerance, at + " lat");
        // Away from the poles the longitude comes back too; the azimuthal and
        // orthographic inverses give it within -180..180.
        if (std::fabs(lat) < 89.9) {
          // The difference is taken from the rounded single that was projected, so rounding of the
          // grid itself is not counted. For 190 coming back as -170 it is -360, which the
          // remainder turns into 0.
          double dlon = double(backLon) - lon;
          if (c.Kind == Orthographic || c.Kind == AzimuthalNorth || c.Kind == AzimuthalSouth)
            dlon = std::remainder(dlon, 360.0);
          ExpectClose(dlon, 0, tolerance, at + " lon");
        }
        ++checked;
      }
    }
    // Keeps a case from passing on an empty range or with nearly all its points skipped.
    EXPECT_GT(checked, 20) << Where();
  } else {
    FAIL() << Where() << ": unknown case";
  }
}

INSTANTIATE_TEST_SUITE_P(Documented, ProjectionTable, ::testing::ValuesIn(ReadCases("documented.cases")),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(ProjOracle, ProjectionTable, ::testing::ValuesIn(ReadCases("proj_oracle.cases")),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(RoundTrip, ProjectionTable, ::testing::ValuesIn(ReadCases("roundtrip.cases")),
                         CaseName);

}  // namespace
