// The projection state, the choice of projection, the Lambert set-up and
// the guards that keep odd midpoints and plane points from faulting.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "projection/azimuthal.h"
#include "projection/lambert.h"
#include "projection/mercator.h"
#include "projection/orthographic.h"
#include "projection/projection.h"
#include "projection/single.h"
#include "trapped.h"

namespace {

using ProjectionStateTest = Trapped;
using LambertTest = Trapped;
using InverseGuardTest = Trapped;
using ForwardGuardTest = Trapped;

// The extremes below go in as midpoints, ordinates and plane points while the fixture's traps are
// armed, so a test can fail by a wrong value or by a fault on the way. The tests share one
// Projection state: they store a midpoint or window, call SetProjection to derive the constants,
// and only then project.
constexpr float Infinity = std::numeric_limits<float>::infinity();
constexpr float Largest = std::numeric_limits<float>::max();
const float NaN = std::numeric_limits<float>::quiet_NaN();

TEST_F(ProjectionStateTest, DefaultsAndStoredConstants) {
  // Both fields are moved off their defaults first, so the checks show that the reset really
  // writes them.
  Projection.FastTrig = true;
  Projection.Projection = Lambert;
  InitProjectionState();
  EXPECT_FALSE(Projection.FastTrig);
  EXPECT_EQ(Projection.Projection, Mercator);
  // The constants are compared exactly, so a value one bit away from the stored single fails.
  EXPECT_EQ(Projection.DegToRad, 0.0174532924f);
  EXPECT_EQ(Projection.HalfPi, 1.57079637f);
  EXPECT_EQ(Projection.QuarterPi, 0.785398185f);
  EXPECT_EQ(Projection.HalfDegToRad, 0.00872664619f);
  EXPECT_EQ(Projection.MidLongitude, 0.0f);
  EXPECT_EQ(Projection.MidLatitude, 0.0f);
  EXPECT_EQ(Projection.Window.West, -200.0f);
  EXPECT_EQ(Projection.Window.East, 200.0f);
  EXPECT_EQ(Projection.Window.South, -80.0f);
  EXPECT_EQ(Projection.Window.North, 80.0f);
  EXPECT_EQ(Projection.XScale, 1.0f);
  EXPECT_EQ(Projection.YScale, 1.0f);
}

// The pole is the one towards which the window reaches farther, whatever kind was asked for:
// -81..80 leans south, -10..30 north, and a tie goes north.
TEST_F(ProjectionStateTest, AzimuthalPoleFollowsTheWindow) {
  struct Row {
    ProjectionKind Asked;
    float South, North;
    ProjectionKind Chosen;
  } rows[] = {
      {AzimuthalNorth, -80, 80, AzimuthalNorth},
      {AzimuthalSouth, -80, 80, AzimuthalNorth},  // symmetric: north
      {AzimuthalNorth, -81, 80, AzimuthalSouth},
      {AzimuthalSouth, -10, 30, AzimuthalNorth},
      {AzimuthalNorth, -90, -20, AzimuthalSouth},
  };
  for (const Row& row : rows) {
    Projection.Window.South = row.South;
    Projection.Window.North = row.North;
    // Set anew for each row because choosing an azimuthal kind zeroes the midpoint, which is
    // checked below.
    Projection.MidLongitude = 33;
    Projection.MidLatitude = -12;
    SetProjection(row.Asked);
    EXPECT_EQ(Projection.Projection, row.Chosen) << row.South << ".." << row.North;
    EXPECT_EQ(Projection.MidLongitude, 0.0f);
    EXPECT_EQ(Projection.MidLatitude, 0.0f);
  }
}

TEST_F(ProjectionStateTest, UnknownKindWritesNothing) {
  // The value 9 lies outside the six kinds. The outputs start as 7 to 10, so any write to them
  // would show.
  SetProjection(ProjectionKind(9));
  float x = 7, y = 8, lon = 9, lat = 10;
  ProjectPoint(10, 20, x, y);
  InverseProject(0.1f, 0.2f, lon, lat);
  EXPECT_EQ(x, 7.0f);
  EXPECT_EQ(y, 8.0f);
  EXPECT_EQ(lon, 9.0f);
  EXPECT_EQ(lat, 10.0f);
}

TEST_F(ProjectionStateTest, OrthographicInverseMatrixIsTheTranspose) {
  Projection.MidLongitude = -75;
  Projection.MidLatitude = 40;
  SetProjection(Orthographic);
  // The inverse of a rotation is its transpose, so the elements must match exactly, without a
  // tolerance.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(Projection.InverseViewMatrix[i][j], Projection.ViewMatrix[j][i]);
  EXPECT_EQ(Projection.InverseViewMatrix[2][1], 0.0f);
}

TEST_F(ProjectionStateTest, NonFiniteMidpointIsReset) {
  Projection.MidLongitude = Infinity;
  Projection.MidLatitude = NaN;
  // The sine of an infinite angle would raise the invalid trap, so the midpoint has to be replaced
  // before any trigonometry. With the midpoint at 0, 0 that point faces the viewer, hence the
  // depth of exactly 1.
  SetProjection(Orthographic);
  EXPECT_EQ(Projection.MidLongitude, 0.0f);
  EXPECT_EQ(Projection.MidLatitude, 0.0f);
  float x, y;
  ProjectPoint(0, 0, x, y);
  EXPECT_EQ(Projection.Depth, 1.0f);
}

TEST_F(LambertTest, ConstantsAtFortyFive) {
  Projection.MidLatitude = 45;
  SetProjection(Lambert);
  // The cone constant n is the sine of the midpoint latitude. F is tan(45) / tan(22.5)^n = 1 /
  // 0.41421^0.70711, about 1.86493.
  EXPECT_EQ(ConeConstant(), 0.70710677f);
  ExpectClose(ConeScale(), 1.8649331, 2e-7, "F");
  // The product is formed in double and rounded once; multiplying in singles could differ in the
  // last bit.
  EXPECT_EQ(ConeFactor(), float(double(0.70710677f) * 0.0174532924f));
}

// With n and F both negative, a higher latitude makes the radius more negative and y = -rho *
// cos(theta) larger, so north stays up. On the midpoint's own meridian theta is zero, and x with
// it.
TEST_F(LambertTest, SouthernConeKeepsNorthUp) {
  Projection.MidLongitude = -60;
  Projection.MidLatitude = -40;
  SetProjection(Lambert);
  EXPECT_LT(ConeConstant(), 0.0f);
  EXPECT_LT(ConeScale(), 0.0f);
  float previous = -Largest;
  for (float lat = -85; lat <= 85; lat += 5) {
    float x, y;
    ProjectPoint(-60, lat, x, y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_GT(y, previous) << lat;
    previous = y;
  }
}

// Midpoints at or next to the equator and the poles and beyond: the cone's
// parallel is held within 0.01..89.99 degrees, so the constants stay usable
// and points still go there and back, less precisely the smaller n is.
TEST_F(LambertTest, DegenerateMidpointsStillProject) {
  const float midpoints[] = {0.0f,  -0.0f,     1e-7f,    -3e-5f, 0.5f,    -90.0f,
                             90.0f, 90.00001f, -89.999f, 135.0f, -1000.0f};
  for (float mid : midpoints) {
    Projection.MidLongitude = 20;
    Projection.MidLatitude = mid;
    SetProjection(Lambert);
    const std::string where = "midpoint " + std::to_string(mid);
    ASSERT_TRUE(std::isfinite(ConeScale())) << where;
    // The smallest parallel allowed, 0.01 degrees, has a sine of about 1.745e-4, just above this
    // bound.
    ASSERT_GE(std::fabs(ConeConstant()), 1.7e-4f) << where;
    // The sign of a zero counts as well: -0.0 gets a southern cone and 0.0 a northern one.
    EXPECT_EQ(std::signbit(ConeConstant()), std::signbit(mid)) << where;
    for (float lat : {-60.0f, 0.0f, 60.0f}) {
      float x, y, lon, back;
      ProjectPoint(50, lat, x, y);
      InverseProject(x, y, lon, back);
      // At the smallest n, 1.745e-4, this allows about 0.057 degrees; from n = 0.01 upwards the
      // floor of 0.001 applies.
      const double tolerance = std::max(0.001, 1e-5 / std::fabs(ConeConstant()));
      ExpectClose(back, lat, tolerance, where + " lat");
      ExpectClose(lon, 50, 0.001, where + " lon");
    }
  }
}

// Only a hair next to the equator changes the midpoint's parallel: the cone
// of any other midpoint is its own, as the formulas give it.
TEST_F(LambertTest, SmallMidpointLatitudesKeepTheirCone) {
  // Midpoints of 0.004 and 0.0 are both raised to the parallel 0.01, and 89.995 is lowered to
  // 89.99. The others keep their own latitude.
  struct Case {
    float Mid;        // midpoint latitude
    double Parallel;  // the standard parallel the cone touches
  } cases[] = {{0.5f, 0.5},  {-0.5f, -0.5},  {0.05f, 0.05}, {0.01f, 0.01}, {0.004f, 0.01},
               {0.0f, 0.01}, {-0.0f, -0.01}, {1.0f, 1.0},   {45.0f, 45.0}, {89.995f, 89.99}};
  for (const Case& c : cases) {
    Projection.MidLongitude = 0;
    Projection.MidLatitude = c.Mid;
    SetProjection(Lambert);
    const std::string where = "midpoint " + std::to_string(c.Mid);
    // The reference cone is computed in double from the colatitude chi0, independently of the
    // constants that SetProjection stores.
    const double phi0 = c.Parallel * std::numbers::pi / 180, chi0 = std::numbers::pi / 2 - phi0;
    const double n = std::sin(phi0), f = std::tan(chi0) / std::pow(std::tan(chi0 / 2), n);
    // chi0 is held as a single, and F = cot(phi0) grows that rounding by 1 / phi0.
    const double relative = 1e-5 + 3e-7 / std::fabs(phi0);
    ExpectClose(ConeConstant(), n, 1e-6 * std::fabs(n) + 1e-7, where + " n");
    ExpectClose(ConeScale(), f, relative * std::fabs(f), where + " F");
    for (float lat : {-60.0f, 0.0f, 30.0f, 80.0f}) {
      float x, y;
      ProjectPoint(100, lat, x, y);
      const double chi = std::numbers::pi / 2 - lat * std::numbers::pi / 180;
      // The longitude 100 is also the distance from the midpoint meridian, which is 0 here. The
      // tolerances below scale with rho, not with x or y, since either of those can be near zero
      // while the radius is large.
      const double rho = f * std::pow(std::tan(chi / 2), n), theta = n * 100 * std::numbers::pi / 180;
      ExpectClose(x, rho * std::sin(theta), relative * std::fabs(rho), where + " x");
      ExpectClose(y, -rho * std::cos(theta), relative * std::fabs(rho), where + " y");
    }
  }
}

// Beyond 180/n degrees from the midpoint meridian the cone angle passes the
// side of the apex opposite the midpoint; the inverse solves the angle over
// the full circle there.
TEST_F(LambertTest, FarSideOfTheApexComesBack) {
  const float midpoints[] = {45, -40};
  for (float mid : midpoints) {
    Projection.MidLongitude = 10;
    Projection.MidLatitude = mid;
    SetProjection(Lambert);
    // For midpoint 45 the span is 179 / 0.70711, about 253 degrees. Nine tenths of it gives a cone
    // angle of 161 degrees, whose cosine is negative, so y changes sign.
    const float span = 179.0f / std::fabs(ConeConstant());
    for (float lon : {10 + 0.9f * span, 10 - 0.9f * span, 10 + span}) {
      float x, y, backLon, backLat;
      ProjectPoint(lon, 30, x, y);
      EXPECT_EQ(std::signbit(y), std::signbit(mid)) << "beyond the apex for " << mid;
      InverseProject(x, y, backLon, backLat);
      // Compared without wrapping: a longitude such as 10 + 253 = 263 must come back as it went
      // in, not as -97.
      ExpectClose(backLon, lon, 0.001, "lon");
      ExpectClose(backLat, 30, 0.001, "lat");
    }
  }
}

TEST_F(LambertTest, ExtremeOrdinatesStayWithinSingles) {
  Projection.MidLatitude = 89.99f;  // n next to 1: exp(n * 90) exceeds the single range
  SetProjection(Lambert);
  const float ordinates[] = {-90, 90, -Largest, Largest, -Infinity, Infinity};
  for (float mercatorY : ordinates) {
    float x, y;
    // The ordinate goes in directly, because infinite values and the largest singles are not
    // reached from ordinary latitudes.
    LambertFromMercator(100, mercatorY, x, y);
    EXPECT_TRUE(std::isfinite(x) && std::isfinite(y)) << mercatorY;
  }
  float x, y;
  ProjectPoint(0, -90, x, y);
  EXPECT_TRUE(std::isfinite(y));
  // On a northern cone the south pole lies farthest from the apex, so the ordinate runs to a huge
  // negative number but must remain finite.
  EXPECT_LT(y, -1e20f);  // far off any map
}

TEST_F(InverseGuardTest, HugeAndInfinitePlanePointsGiveAnswers) {
  const ProjectionKind kinds[] = {Orthographic, Lambert, AzimuthalNorth, AzimuthalSouth};
  const float values[] = {0, 1e-6f, -2, 2, 1e30f, -Largest, Infinity, -Infinity};
  for (ProjectionKind kind : kinds) {
    // Stored again for every kind, since the azimuthal ones set the midpoint back to zero.
    Projection.MidLatitude = 30;
    SetProjection(kind);
    for (float x : values)
      for (float y : values) {
        // An inverse that leaves either output unwritten keeps the NaN and fails the check below.
        float lon = NaN, lat = NaN;
        InverseProject(x, y, lon, lat);
        EXPECT_TRUE(std::isfinite(lon) && std::isfinite(lat)) << int(kind) << " at " << x << ", " << y;
        EXPECT_LE(std::fabs(lat), 90.0f) << int(kind) << " at " << x << ", " << y;
      }
  }
}

TEST_F(InverseGuardTest, NaNPlanePointsRaiseNothing) {
  const ProjectionKind kinds[] = {None, Mercator, Orthographic, Lambert, AzimuthalNorth, AzimuthalSouth};
  for (ProjectionKind kind : kinds) {
    Projection.MidLatitude = 30;
    SetProjection(kind);
    float lon, lat;
    // A quiet NaN passes through arithmetic without a signal, but an ordered comparison such as <
    // raises the invalid exception and would trap. Each coordinate is tried alone, and the results
    // are left unchecked.
    InverseProject(NaN, 0.5f, lon, lat);
    InverseProject(0.5f, NaN, lon, lat);
    SUCCEED();  // the traps would have stopped the test
  }
}

TEST_F(ForwardGuardTest, NonFiniteGeographicPointsRaiseNothing) {
  const ProjectionKind kinds[] = {Orthographic, Lambert, AzimuthalNorth, AzimuthalSouth};
  const float odd[] = {NaN, Infinity, -Infinity};
  // The pass without the table has to come first: once loaded, the table stays in use until
  // TearDown frees it.
  for (bool fast : {false, true}) {
    if (fast) {
      LoadTrigTable(BuiltTrigTable());
      ASSERT_TRUE(Projection.FastTrig);
    }
    for (ProjectionKind kind : kinds) {
      Projection.MidLatitude = 30;
      SetProjection(kind);
      for (float v : odd) {
        float x, y;
        ProjectPoint(v, 10, x, y);
        EXPECT_TRUE(std::isnan(x) && std::isnan(y)) << int(kind);
        ProjectPoint(10, v, x, y);
        // An infinite latitude is an ordinate beyond the map, which the cone
        // puts at the apex or far away.
        if (kind == Lambert && !std::isnan(v))
          EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
        else
          EXPECT_TRUE(std::isnan(x) && std::isnan(y)) << int(kind);
      }
    }
    float x, y, depth;
    // The loop ends on an azimuthal kind, which zeroed the midpoint, so this view is centred on 0,
    // 0.
    SetProjection(Orthographic);
    RotateToView(Infinity, 0, 0, x, y, depth);
    EXPECT_TRUE(std::isnan(depth));
    RotateToView(Largest, Largest, Largest, x, y, depth);
    EXPECT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(depth));
  }
}

TEST(FromSphereTest, Directions) {
  // A plain TEST has no fixture to prepare the state, so the stored constants are set here; the
  // traps are not armed by this test.
  InitProjectionState();
  // The vectors need not have unit length: (-3, 3, 4.2426407) has a horizontal length of sqrt(18),
  // equal to its Z, giving latitude 45. Components of 1e-6 count as zero, so (0, 1e-6, 0) gives
  // longitude 0 instead of 90.
  struct Row {
    float X, Y, Z, Lon, Lat;
  } rows[] = {
      {-1, 0, 0, 180, 0},
      {1, 0, 0, 0, 0},
      {0, 0, 1, 0, 90},
      {0, 0, -1, 0, -90},
      {0, 1, 0, 90, 0},
      {0, -1, 0, -90, 0},
      {-1, -1e-3f, 0, -179.94270f, 0},
      {0, 0, 0, 0, 0},
      {2, 2, 0, 45, 0},
      {-3, 3, 4.2426407f, 135, 45},
      {1e-6f, 0, 5, 0, 90},
      {0, 1e-6f, 0, 0, 0},
  };
  for (const Row& r : rows) {
    float lon, lat;
    FromSphere(r.X, r.Y, r.Z, lon, lat);
    const std::string where =
        '(' + std::to_string(r.X) + ", " + std::to_string(r.Y) + ", " + std::to_string(r.Z) + ")";
    ExpectClose(lon, r.Lon, 1e-4, where + " lon");
    ExpectClose(lat, r.Lat, 1e-4, where + " lat");
  }
}

TEST(SignTolerantTest, Table) {
  // The dead zone reaches to 1e-5 on both sides: 9.99e-6 still counts as zero and 1.001e-5 as
  // positive. A NaN also gives 0.
  struct Row {
    float Value;
    int Sign;
  } rows[] = {{0, 0},         {-0.0f, 0},     {9.99e-6f, 0},
              {-9.99e-6f, 0}, {1.001e-5f, 1}, {-1.001e-5f, -1},
              {3, 1},         {-3, -1},       {std::numeric_limits<float>::infinity(), 1}};
  for (const Row& r : rows) EXPECT_EQ(SignTolerant(r.Value), r.Sign) << r.Value;
  EXPECT_EQ(SignTolerant(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(MercatorTest, OrdinateAndLatitude) {
  InitProjectionState();
  // ln(tan(45 + 85/2)) = ln(22.904), about 3.1313. Latitudes beyond 85 are returned unchanged, and
  // 85.00001 is already past that limit.
  ExpectClose(MercatorOrdinate(85), 3.1313013, 1e-6, "85");
  EXPECT_EQ(MercatorOrdinate(85.5f), 85.5f);
  EXPECT_EQ(MercatorOrdinate(-90), -90.0f);
  EXPECT_EQ(MercatorOrdinate(85.00001f), 85.00001f);
  // QuarterPi as a single is a little above pi/4.
  ExpectClose(MercatorOrdinate(0), 0, 1e-7, "0");
  ExpectClose(MercatorLatitude(3.1313026f), 85.0, 1e-4, "3.1313026");
  // The inverse mirrors this rule: ordinates beyond 85 either way are taken as latitudes and
  // handed back as they are.
  EXPECT_EQ(MercatorLatitude(86), 86.0f);
  EXPECT_EQ(MercatorLatitude(-86), -86.0f);
  // Ordinates between 3.14 and 85 are no real ones but still have a latitude.
  const float y = MercatorLatitude(85);
  EXPECT_TRUE(y > 89.9f && y <= 90.0f) << y;
}

}  // namespace
