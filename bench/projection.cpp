// ProjectPoint per kind, exact and through the fast trig table (TRIG3.BIN in
// the current directory, as the viewer loads it; run from the build
// directory).
#include <benchmark/benchmark.h>

#include "projection/fast_trig.h"
#include "projection/projection.h"

namespace {

void ProjectGrid(benchmark::State& state) {
  InitProjectionState();
  const bool fast = state.range(1) != 0;
  if (fast) {
    LoadTrigTable("TRIG3.BIN");
    if (!Projection.FastTrig) {
      state.SkipWithError("TRIG3.BIN not found in the current directory");
      return;
    }
  }
  Projection.MidLongitude = 10;
  Projection.MidLatitude = 45;
  SetProjection(ProjectionKind(state.range(0)));
  float sum = 0;
  for (auto _ : state) {
    for (float lat = -80; lat <= 80; lat += 10)
      for (float lon = -180; lon < 180; lon += 10) {
        float x = 0, y = 0;
        ProjectPoint(lon, lat, x, y);
        sum += x + y;
      }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * 17 * 36);
  FreeTrigTable();
}

BENCHMARK(ProjectGrid)->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}})->ArgNames({"kind", "fast"});

}  // namespace
