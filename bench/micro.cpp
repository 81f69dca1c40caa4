// The per-point work of map drawing, one piece at a time: ProjectPoint in
// each projection with exact and with table trig, KeyPressed as polled after
// every point, and ReadMapPoint for each of the three file formats.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_maps.h"
#include "control/settings.h"
#include "mapdata/map_reader.h"
#include "platform/graph.h"
#include "platform/graph_internal.h"
#include "platform/keyboard.h"
#include "platform/keyboard_internal.h"
#include "projection/fast_trig.h"
#include "projection/projection.h"
#include "screen/graphics_setup.h"

namespace {

struct LonLat {
  float Lon, Lat;
};

// Points spread over the window of each projection's benchmark.
std::vector<LonLat> SamplePoints(float south, float north) {
  std::vector<LonLat> points;
  for (int i = 0; i < 4096; ++i) {
    float lon = float(-179.0 + 358.0 * ((i * 37) % 4096) / 4096.0);
    float lat = float(south + (north - south) * ((i * 61) % 4096 + 0.5) / 4096.0);
    points.push_back({lon, lat});
  }
  return points;
}

void SelectProjection(ProjectionKind kind, bool fastTrig) {
  InitProjectionState();
  FreeTrigTable();
  if (fastTrig) {
    LoadTrigTable(GLOBRIX_BUILD_DIR "/TRIG3.BIN");
  }
  float south = kind == AzimuthalNorth ? 0.0f : -85.0f;
  float north = kind == AzimuthalSouth ? 0.0f : 85.0f;
  Projection.Window = MapWindow{-180, 180, south, north};
  Projection.MidLongitude = 10;
  Projection.MidLatitude = 45;
  SetProjection(kind);
}

void ProjectPoints(benchmark::State& state, ProjectionKind kind, bool fastTrig) {
  SelectProjection(kind, fastTrig);
  if (fastTrig && !Projection.FastTrig) {
    state.SkipWithError("TRIG3.BIN did not load");
    return;
  }
  std::vector<LonLat> points = SamplePoints(Projection.Window.South, Projection.Window.North);
  size_t i = 0;
  for (auto _ : state) {
    float x = 0, y = 0;
    const LonLat& p = points[i++ & 4095];
    ProjectPoint(p.Lon, p.Lat, x, y);
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
  }
  state.SetItemsProcessed(state.iterations());
  FreeTrigTable();
}

#define PROJECT_BENCH(kind)                                    \
  BENCHMARK_CAPTURE(ProjectPoints, kind##_exact, kind, false); \
  BENCHMARK_CAPTURE(ProjectPoints, kind##_table, kind, true)
PROJECT_BENCH(None);
PROJECT_BENCH(Mercator);
PROJECT_BENCH(Orthographic);
PROJECT_BENCH(Lambert);
PROJECT_BENCH(AzimuthalNorth);
PROJECT_BENCH(AzimuthalSouth);

// Headless, with no key waiting: the poll that drawing makes after each point.
void PollKeyboard(benchmark::State& state) {
  ResetKeyboard();
  for (auto _ : state) benchmark::DoNotOptimize(KeyPressed());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PollKeyboard);

// A scratch directory with a 100 000-point map in each format.
const std::string& MapDir() {
  static std::string dir;
  if (!dir.empty()) return dir;
  char pattern[] = "/tmp/globrix-bench-maps-XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::abort();
  dir = pattern;
  std::atexit([] { std::filesystem::remove_all(MapDir()); });
  benchmaps::WriteWorldMap(dir + "/BENCH.MP3", FullRecords, 100, 1000);
  benchmaps::WriteWorldMap(dir + "/BENCH.MP0", CompactRecords, 100, 1000);
  benchmaps::WriteWorldMap(dir + "/BENCH.MP1", TextLines, 100, 1000);
  return dir;
}

// Reads the whole file once per iteration; items are points.
void ReadPoints(benchmark::State& state, const char* name, ProjectionKind kind) {
  std::string path = MapDir() + "/" + name;
  SelectProjection(kind, false);
  long points = 0;
  for (auto _ : state) {
    if (!OpenMapFile(path.c_str())) {
      state.SkipWithError("map file did not open");
      return;
    }
    float w, s, e, n;
    ReadMapBounds(w, s, e, n);
    MapPoint point = {};
    for (ReadMapPoint(point); !Settings.MapReader.EndOfData; ReadMapPoint(point)) ++points;
    CloseMapFile();
  }
  state.SetItemsProcessed(points);
}
// The compact and text formats compute the derived fields of the projection.
BENCHMARK_CAPTURE(ReadPoints, MP3, "BENCH.MP3", Orthographic)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadPoints, MP0_none, "BENCH.MP0", None)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadPoints, MP0_orthographic, "BENCH.MP0", Orthographic)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadPoints, MP1_none, "BENCH.MP1", None)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadPoints, MP1_orthographic, "BENCH.MP1", Orthographic)->Unit(benchmark::kMillisecond);

}  // namespace
