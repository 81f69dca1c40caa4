// globrix-trigtable: writes the fast trig table file TRIG3.BIN, two records
// of 9001 little-endian singles for 0 to 90 degrees in steps of 0.01: first
// the Mercator ordinates, then the sines.
//
// The Mercator entries come from the viewer's own exact MercatorOrdinate, so
// drawing with and without the table agrees to the table's resolution; above
// 85 degrees that function returns the latitude itself, and so does the table.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

#include "platform/file_replace.h"
#include "projection/mercator.h"
#include "projection/projection_state.h"
#include "tool_options.h"

namespace {

struct TableFile {
  float Mercator[TrigTableEntries];
  float Sine[TrigTableEntries];
};

TableFile Tables;

void FillTables() {
  InitProjectionState();  // exact computation, the stored constants
  for (int i = 0; i < TrigTableEntries; ++i) {
    Tables.Mercator[i] = MercatorOrdinate(float(i / 100.0));
    // Near 90 degrees the cosine of the complement is the more accurate form.
    const double radians = i * (std::numbers::pi / 18000);
    Tables.Sine[i] = float(i <= 4500 ? std::sin(radians) : std::cos(std::numbers::pi / 2 - radians));
  }
  Tables.Sine[0] = 0;
  Tables.Sine[TrigTableEntries - 1] = 1;
}

void PutSingles(const float* values, unsigned char* out) {
  for (int i = 0; i < TrigTableEntries; ++i) {
    uint32_t bits;
    std::memcpy(&bits, &values[i], sizeof bits);
    for (int k = 0; k < 4; ++k) *out++ = uint8_t(bits >> (8 * k));
  }
}

}  // namespace

int main(int argc, char** argv) {
  IgnoreFileSizeSignal();
  const char* usage =
      "Usage: globrix-trigtable [FILE]   (default TRIG3.BIN)\n"
      "Writes the fast trig table of the GLOBRIX viewer. The table is written\n"
      "whole under a temporary name, so a failure keeps the old one.\n"
      "\n"
      "  -h, --help     this text\n"
      "  -V, --version  the version\n"
      "\n"
      "Exit codes: 0 written, 1 it could not be written, 2 a wrong call.\n";
  int code = ParseToolOptions(argc, argv, "globrix-trigtable", usage);
  if (code >= 0) return code;
  int operands = argc - optind;
  if (operands > 1 || (operands == 1 && argv[optind][0] == '\0')) return ToolUsageError(usage);
  const char* name = operands == 1 ? argv[optind] : "TRIG3.BIN";
  FillTables();
  static unsigned char bytes[2 * 4 * TrigTableEntries];
  PutSingles(Tables.Mercator, bytes);
  PutSingles(Tables.Sine, bytes + 4 * TrigTableEntries);
  // Written whole under a temporary name, so that a failure keeps the old table.
  std::string error;
  if (!ReplaceFileContents(name, bytes, sizeof bytes, error)) {
    std::fprintf(stderr, "globrix-trigtable: cannot write %s: %s\n", name, error.c_str());
    return 1;
  }
  return 0;
}
