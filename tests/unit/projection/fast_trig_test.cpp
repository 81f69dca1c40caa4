// The fast trig table: lookups, loading from TRIG3.BIN, giving it back, and
// the globrix-trigtable tool that writes the file.
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/heap.h"
#include "projection/mercator.h"
#include "projection/orthographic.h"
#include "projection/projection.h"
#include "testkit/testkit.h"
#include "trapped.h"

namespace {

class FastTrigTest : public Trapped {
 protected:
  void SetUp() override {
    Trapped::SetUp();
    LoadTrigTable(BuiltTrigTable());
    ASSERT_TRUE(Projection.FastTrig) << BuiltTrigTable();
  }
  float S(int i) const { return Projection.SineTable[i]; }
  float M(int i) const { return Projection.MercatorTable[i]; }
};

TEST_F(FastTrigTest, SineAndCosineQuadrants) {
  struct Row {
    float Degrees;
    float Sin, Cos;  // expected table entries
  } rows[] = {
      {90.004f, S(9000), S(0)},     {90.006f, S(8999), -S(1)}, {180, S(0), -S(9000)},
      {-180, S(0), -S(9000)},       {540, S(0), -S(9000)},     {-90, -S(9000), S(0)},
      {-179.996f, -S(0), -S(9000)}, {0.004f, S(0), S(9000)},   {0.006f, S(1), S(8999)},
      {30, S(3000), S(6000)},       {-30, -S(3000), S(6000)},  {150, S(3000), -S(6000)},
      {-150, -S(3000), -S(6000)},   {390, S(3000), S(6000)},   {-330, S(3000), S(6000)},
      {0.125f, S(12), S(8988)},     {0.375f, S(38), S(8962)},  // ties go to the even index
  };
  for (const Row& r : rows) {
    EXPECT_EQ(FastSin(r.Degrees), r.Sin) << r.Degrees;
    EXPECT_EQ(FastCos(r.Degrees), r.Cos) << r.Degrees;
  }
  EXPECT_EQ(S(0), 0.0f);
  EXPECT_EQ(S(9000), 1.0f);
  EXPECT_EQ(FastSin(-90), -1.0f);
  EXPECT_EQ(FastCos(180), -1.0f);
}

TEST_F(FastTrigTest, HugeAnglesReduceWithoutLooping) {
  // One turn at a time would never end for these; they reduce at once.
  EXPECT_EQ(FastSin(3600000.0f + 30), FastSin(30));
  EXPECT_EQ(FastCos(-7200090.0f), FastCos(-90));
  for (float a : {1e20f, -1e30f, std::numeric_limits<float>::max()}) {
    const float s = FastSin(a), c = FastCos(a);
    EXPECT_TRUE(s >= -1 && s <= 1 && c >= -1 && c <= 1) << a;
  }
  EXPECT_TRUE(std::isnan(FastSin(std::numeric_limits<float>::infinity())));
  EXPECT_TRUE(std::isnan(FastCos(std::numeric_limits<float>::quiet_NaN())));
}

TEST_F(FastTrigTest, MercatorLookups) {
  EXPECT_EQ(FastMercator(0.004f), M(0));
  EXPECT_EQ(FastMercator(0.006f), M(1));
  EXPECT_EQ(FastMercator(-45.123f), -M(4512));
  EXPECT_EQ(FastMercator(90.004f), M(9000));
  // Past the table's end the latitude passes unchanged, as beyond 85 degrees.
  for (float lat : {90.006f, -90.006f, 1000.0f, -1e30f, std::numeric_limits<float>::infinity()})
    EXPECT_EQ(FastMercator(lat), lat);
  EXPECT_TRUE(std::isnan(FastMercator(std::numeric_limits<float>::quiet_NaN())));
}

// The table above 85 degrees holds the latitude itself, as the exact ordinate
// returns it, and below it the exact ordinates: both ways of drawing agree.
TEST_F(FastTrigTest, TableAgreesWithTheExactComputation) {
  float tableValues[16];
  const float lats[] = {-89.5f, -86, -85, -60.01f, -12.34f, 0, 0.01f, 45, 84.99f, 85, 85.01f, 88, 90};
  for (size_t k = 0; k < std::size(lats); ++k) tableValues[k] = MercatorOrdinate(lats[k]);
  Projection.FastTrig = false;
  // Whole hundredths north of the equator read back the very value; south
  // of it the table's mirror image, which differs from the exact ordinate by
  // the rounding of QuarterPi to a single.
  for (size_t k = 0; k < std::size(lats); ++k) {
    if (lats[k] >= 0)
      EXPECT_EQ(tableValues[k], MercatorOrdinate(lats[k])) << lats[k];
    else
      ExpectClose(tableValues[k], MercatorOrdinate(lats[k]), 2e-6, std::to_string(lats[k]));
  }
  Projection.FastTrig = true;
  for (int i = 8501; i <= 9000; i += 7) EXPECT_EQ(M(i), float(i / 100.0)) << i;

  // Sphere points differ from the exact ones by at most the step of 0.01 degree.
  for (float lon = -200; lon <= 200; lon += 7.3f)
    for (float lat = -90; lat <= 90; lat += 6.1f) {
      float fx, fy, fz, ex, ey, ez;
      ToSphere(lon, lat, fx, fy, fz);
      Projection.FastTrig = false;
      ToSphere(lon, lat, ex, ey, ez);
      Projection.FastTrig = true;
      const double apart = std::sqrt((fx - ex) * (fx - ex) + (fy - ey) * (fy - ey) + (fz - ez) * (fz - ez));
      EXPECT_LE(apart, 0.0051 * 0.0174533 * 1.5) << lon << ", " << lat;
    }
}

TEST(IntSignTest, Table) {
  const int16_t values[] = {0, 1, -1, 99, -99, 32767, -32768};
  const int16_t signs[] = {0, 1, -1, 1, -1, 1, -1};
  for (size_t i = 0; i < std::size(values); ++i) EXPECT_EQ(IntSign(values[i]), signs[i]) << values[i];
  const int16_t maxColour = 15, gridColour = -99;
  EXPECT_EQ(int16_t(IntSign(gridColour) * maxColour), -15);
}

class TrigLoadTest : public Trapped {
 protected:
  void SetUp() override {
    Trapped::SetUp();
    Dir = testkit::MakeTempDir("trigload");
    Good = testkit::ReadFile(BuiltTrigTable());
    ASSERT_EQ(Good.size(), 72008u);
    BlocksBefore = HeapBlocksInUse();
  }
  void TearDown() override {
    Trapped::TearDown();
    SetHeapBudget(600u * 1024u);
    EXPECT_TRUE(HeapCheck());
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    testkit::WriteFile(Dir + "/" + name, bytes);
    return Dir + "/" + name;
  }
  std::string Dir, Good;
  uint32_t BlocksBefore = 0;
};

TEST_F(TrigLoadTest, FilesThatGiveNoTable) {
  struct Row {
    const char* What;
    std::string Path;
  } rows[] = {
      {"missing", Dir + "/NOSUCH.BIN"},
      {"empty", Write("EMPTY.BIN", "")},
      {"one record", Write("ONE.BIN", Good.substr(0, 36004))},
      {"one byte short", Write("SHORT.BIN", Good.substr(0, 72007))},
      {"a directory", Dir},
  };
  for (const Row& r : rows) {
    LoadTrigTable(r.Path);
    EXPECT_FALSE(Projection.FastTrig) << r.What;
    EXPECT_EQ(Projection.MercatorTable, nullptr) << r.What;
    EXPECT_EQ(Projection.SineTable, nullptr) << r.What;
    EXPECT_EQ(HeapBlocksInUse(), BlocksBefore) << r.What << ": blocks given back";
  }
}

// The file is used as it is; values that are no finite numbers come out of
// the lookups as they are, for their users to leave undrawn.
TEST_F(TrigLoadTest, NonFiniteEntriesAreUsedAsTheyAre) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Row {
    const char* What;
    int Offset;  // of the entry in the file
    float Value;
  } rows[] = {
      {"Mercator ordinate of 90 degrees infinite", 4 * 9000, inf},
      {"Mercator entry NaN", 4 * 4500, nan},
      {"sine entry NaN", 36004 + 4 * 100, nan},
  };
  for (const Row& r : rows) {
    std::string bytes = Good;
    std::memcpy(&bytes[size_t(r.Offset)], &r.Value, 4);
    LoadTrigTable(Write("TRIG3.BIN", bytes));
    ASSERT_TRUE(Projection.FastTrig) << r.What;
    EXPECT_EQ(std::memcmp(Projection.MercatorTable, bytes.data(), 36004), 0) << r.What;
    EXPECT_EQ(std::memcmp(Projection.SineTable, bytes.data() + 36004, 36004), 0) << r.What;
    FreeTrigTable();
    EXPECT_EQ(HeapBlocksInUse(), BlocksBefore) << r.What;
  }
  std::string bytes = Good;
  std::memcpy(&bytes[4 * 9000], &inf, 4);
  LoadTrigTable(Write("TRIG3.BIN", bytes));
  ASSERT_TRUE(Projection.FastTrig);
  EXPECT_EQ(FastMercator(90), inf);
  EXPECT_EQ(FastMercator(-90), -inf);
  EXPECT_EQ(FastMercator(45), Projection.MercatorTable[4500]);
  FreeTrigTable();
}

TEST_F(TrigLoadTest, LongerFileAndLowerCaseNameLoad) {
  Write("trig3.bin", Good + "trailing bytes are ignored");
  LoadTrigTable(Dir + "/TRIG3.BIN");
  ASSERT_TRUE(Projection.FastTrig);
  EXPECT_EQ(HeapBlocksInUse(), BlocksBefore + 2);
  EXPECT_EQ(std::memcmp(Projection.MercatorTable, Good.data(), 36004), 0);
  EXPECT_EQ(std::memcmp(Projection.SineTable, Good.data() + 36004, 36004), 0);
  FreeTrigTable();
  EXPECT_FALSE(Projection.FastTrig);
  EXPECT_EQ(Projection.SineTable, nullptr);
  EXPECT_EQ(HeapBlocksInUse(), BlocksBefore);
  FreeTrigTable();  // nothing held: nothing happens
  EXPECT_EQ(HeapBlocksInUse(), BlocksBefore);
}

TEST_F(TrigLoadTest, TooLittleMemory) {
  const std::string path = Write("TRIG3.BIN", Good);
  const uint32_t used = 600u * 1024u - MemAvail();
  // Room for neither table, then for only the first: nothing is kept.
  for (uint32_t room : {100u, 36004u + 100u}) {
    SetHeapBudget(used + room);
    LoadTrigTable(path);
    EXPECT_FALSE(Projection.FastTrig) << room;
    EXPECT_EQ(HeapBlocksInUse(), BlocksBefore) << room;
  }
  SetHeapBudget(used + 2 * 36004u);
  LoadTrigTable(path);
  EXPECT_TRUE(Projection.FastTrig);
}

TEST(TrigTableToolTest, WritesTheTablesTheViewerReads) {
  const std::string dir = testkit::MakeTempDir("trigtool");
  const testkit::RunResult run =
      testkit::RunProgram(testkit::ToolPath("globrix-trigtable"), {"OUT.BIN"}, dir);
  ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
  const std::string bytes = testkit::ReadFile(dir + "/OUT.BIN");
  ASSERT_EQ(bytes.size(), 72008u);
  EXPECT_EQ(bytes, testkit::ReadFile(BuiltTrigTable())) << "the build's TRIG3.BIN is the tool's output";
  auto entry = [&](int record, int i) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data()) + record * 36004 + 4 * i;
    const uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
  };
  InitProjectionState();
  EXPECT_EQ(entry(0, 8500), MercatorOrdinate(85));
  EXPECT_EQ(entry(0, 4512), MercatorOrdinate(45.12f));
  EXPECT_EQ(entry(0, 8501), 85.01f);
  EXPECT_EQ(entry(0, 9000), 90.0f);
  EXPECT_EQ(entry(1, 0), 0.0f);
  EXPECT_EQ(entry(1, 9000), 1.0f);
  EXPECT_NEAR(entry(1, 3000), 0.5f, 1e-7f);
  EXPECT_NEAR(entry(1, 1), 1.7453292e-4f, 1e-11f);
  const testkit::RunResult bad =
      testkit::RunProgram(testkit::ToolPath("globrix-trigtable"), {dir + "/no/such/dir/T.BIN"}, dir);
  EXPECT_NE(bad.ExitCode, 0);
}

}  // namespace
