// The fast trig table: two heap blocks filled from TRIG3.BIN, looked up at
// the nearest 0.01 degree without interpolation.
#include "projection/fast_trig.h"

#include <cmath>

#include "platform/dos_files.h"
#include "platform/heap.h"
#include "projection/projection_state.h"
#include "projection/single.h"

static_assert(TrigTableBytes == TrigTableEntries * int32_t(sizeof(float)), "a table is one file record");

constexpr int Quadrant = TrigTableEntries - 1;  // index of 90 degrees
constexpr int HalfTurn = 2 * Quadrant;           // index of 180 degrees

namespace {

void GiveTablesBack() {
  ProjectionState& p = Projection;
  if (p.SineTable) FreeMem(p.SineTable, TrigTableBytes);
  if (p.MercatorTable) FreeMem(p.MercatorTable, TrigTableBytes);
  p.SineTable = nullptr;
  p.MercatorTable = nullptr;
  p.FastTrig = false;
}

// Reads one whole record; a short record counts as a read error.
int16_t ReadRecord(DosFile& file, float* table) {
  int32_t got = 0;
  int16_t code = FileRead(file, table, TrigTableBytes, &got);
  if (code == IoOk && got != TrigTableBytes) code = IoDiskRead;
  return code;
}

// round(100 * degrees), ties to even, as a table index.
int TableIndex(double degrees) { return int(std::nearbyint(100 * degrees)); }

}  // namespace

void LoadTrigTable(std::string_view fileName) {
  ProjectionState& p = Projection;
  p.MercatorTable = static_cast<float*>(GetMem(TrigTableBytes));
  p.SineTable = p.MercatorTable ? static_cast<float*>(GetMem(TrigTableBytes)) : nullptr;
  if (!p.MercatorTable || !p.SineTable) {
    GiveTablesBack();
    return;
  }
  DosFile file;
  int16_t code = FileOpenOrInstalled(file, fileName);
  if (code == IoOk) {
    code = ReadRecord(file, p.MercatorTable);
    if (code == IoOk) code = ReadRecord(file, p.SineTable);
    const int16_t closeCode = FileClose(file);  // closed even after a failed read
    if (code == IoOk) code = closeCode;
  }
  // The table is used as the file holds it (the Mercator ordinate of 90
  // degrees is infinite): where a value is used, one that is no finite
  // number gives no point.
  if (code != IoOk) {
    GiveTablesBack();
    return;
  }
  p.FastTrig = true;
}

void FreeTrigTable() {
  if (Projection.FastTrig) GiveTablesBack();
}

float FastMercator(float lat) {
  const float* table = Projection.MercatorTable;
  if (std::isnan(lat)) return lat;
  const double scaled = std::nearbyint(100 * std::fabs(double(lat)));
  // Past 90 degrees the table ends; such latitudes pass unchanged, as the
  // exact ordinate does beyond 85.
  if (scaled > Quadrant) return lat;
  const float entry = table[int(scaled)];
  return lat < 0 ? -entry : entry;
}

namespace {

// Reduces by whole turns into -180 < a <= 180. Subtracting 360 from a single
// is exact for every angle where a turn still makes a difference; fmod gives
// the same result at once for large angles.
double ReduceDegrees(float a) {
  double d = a;
  if (std::fabs(d) > 720) d = std::fmod(d, 360.0);
  while (d >= 180) d -= 360;
  while (d <= -180) d += 360;
  return d;
}

}  // namespace

// With i = round(100 a) in -18000..18000, each quadrant reads the sine
// table forwards or backwards.
float FastSin(float degrees) {
  if (!std::isfinite(degrees)) return NotANumber;
  const float* s = Projection.SineTable;
  const int i = TableIndex(ReduceDegrees(degrees));
  if (i >= 0) return i <= Quadrant ? s[i] : s[HalfTurn - i];
  return i >= -Quadrant ? -s[-i] : -s[i + HalfTurn];
}

float FastCos(float degrees) {
  if (!std::isfinite(degrees)) return NotANumber;
  const float* s = Projection.SineTable;
  const int i = TableIndex(ReduceDegrees(degrees));
  if (i >= 0) return i <= Quadrant ? s[Quadrant - i] : -s[i - Quadrant];
  return i >= -Quadrant ? s[i + Quadrant] : -s[-Quadrant - i];
}

int16_t IntSign(int16_t value) { return int16_t(value > 0 ? 1 : value < 0 ? -1 : 0); }
