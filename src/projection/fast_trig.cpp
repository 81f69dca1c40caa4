// The fast trig table: two heap blocks filled from TRIG3.BIN, looked up at
// the nearest 0.01 degree without interpolation.
#include "projection/fast_trig.h"

#include <cmath>

#include "platform/dos_files.h"
#include "platform/heap.h"
#include "projection/projection_state.h"
#include "projection/single.h"

static_assert(TrigTableBytes == TrigTableEntries * int32_t(sizeof(float)), "a table is one file record");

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

int16_t IntSign(int16_t value) { return int16_t(value > 0 ? 1 : value < 0 ? -1 : 0); }
