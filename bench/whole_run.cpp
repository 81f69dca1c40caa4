// Whole runs of the real program: a headless batch run (command file on the
// command line, ending in Q) that draws a synthetic world map of a million
// points in one projection. Reports the time per run and points per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "batch_run.h"
#include "bench_maps.h"

namespace {

constexpr int Lines = 1000;
constexpr int PerLine = 1000;

struct Setup {
  std::string Dir;
  long Points = 0;
};

// The map, its list file and the trig table, made once in a scratch directory.
const Setup& World() {
  static Setup setup;
  if (!setup.Dir.empty()) return setup;
  char pattern[] = "/tmp/globrix-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::abort();
  setup.Dir = pattern;
  std::atexit([] { std::filesystem::remove_all(World().Dir); });
  setup.Points = benchmaps::WriteWorldMap(setup.Dir + "/WORLD.MP3", FullRecords, Lines, PerLine);
  std::FILE* list = std::fopen((setup.Dir + "/WORLD.LST").c_str(), "wb");
  std::fputs("WORLD.MP3 15\r\n", list);
  std::fclose(list);
  std::string copy = "cp '" GLOBRIX_BUILD_DIR "/TRIG3.BIN' '" + setup.Dir + "/'";
  if (std::system(copy.c_str()) != 0) std::fprintf(stderr, "no TRIG3.BIN: exact trig\n");
  return setup;
}

void WholeRun(benchmark::State& state, const char* projectionLine, const char* name) {
  const Setup& world = World();
  std::string file = std::string(name) + ".CMD";
  std::FILE* cmd = std::fopen((world.Dir + "/" + file).c_str(), "wb");
  std::fprintf(cmd, "%s\r\nL WORLD\r\nD\r\nQ\r\n", projectionLine);
  std::fclose(cmd);
  for (auto _ : state) {
    if (benchmaps::RunBatch(world.Dir, file) != 0) state.SkipWithError("the batch run failed");
  }
  state.counters["points/s"] =
      benchmark::Counter(double(world.Points), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK_CAPTURE(WholeRun, None, "Z -90 -180 90 180\r\nP N", "NONE")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(WholeRun, Mercator, "Z -85 -180 85 180\r\nP M", "MERC")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(WholeRun, Orthographic, "Z -90 -180 90 180\r\nP O 40 10", "ORTHO")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(WholeRun, Lambert, "Z 10 -180 85 180\r\nP L 45 0", "LAMB")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(WholeRun, AzimuthalNorth, "Z 0 -180 90 180\r\nP A", "AZN")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(WholeRun, AzimuthalSouth, "Z -90 -180 0 180\r\nP A", "AZS")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
