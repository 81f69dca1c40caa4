// The grid of windows many intervals wide, drawn by whole headless runs of
// the real program (start-up, border, grid, quit): every multiple of the
// interval is a line, and the lines that add nothing are not drawn again.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "batch_run.h"

namespace {

const std::string& ScratchDir() {
  static std::string dir;
  if (!dir.empty()) return dir;
  char pattern[] = "/tmp/globrix-bench-grid-XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::abort();
  dir = pattern;
  std::atexit([] { std::filesystem::remove_all(ScratchDir()); });
  std::FILE* list = std::fopen((dir + "/EMPTY.LST").c_str(), "wb");
  std::fputs("END\r\n", list);
  std::fclose(list);
  return dir;
}

void WideGrid(benchmark::State& state, const char* commands, const char* name) {
  const std::string& dir = ScratchDir();
  const std::string file = std::string(name) + ".CMD";
  std::FILE* cmd = std::fopen((dir + "/" + file).c_str(), "wb");
  std::fprintf(cmd, "%s\r\nD\r\nQ\r\n", commands);
  std::fclose(cmd);
  for (auto _ : state) {
    if (benchmaps::RunBatch(dir, file) != 0) state.SkipWithError("the batch run failed");
  }
}

}  // namespace

// A small grid: the cost of the run around it.
BENCHMARK_CAPTURE(WideGrid, PlainSmall, "P N\r\nZ -80 -180 80 180\r\nG 20 20", "SMALL")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(WideGrid, Plain5333, "P N\r\nZ -4000 -4000 4000 4000\r\nG 1.5 1.5", "PLAIN")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Numbers of 9999 or more count as not given, so wide windows reach west
// and south.
BENCHMARK_CAPTURE(WideGrid, PlainMillion, "P N\r\nZ -1e6 -1e6 9000 9000\r\nG 1 1", "MILLION")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(WideGrid, PlainSixteenMillion, "P N\r\nZ -1.6e7 -1.6e7 9000 9000\r\nG 1 1", "HUGE")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(WideGrid, MercatorAdapted, "Z -89 -180 89 180\r\nA\r\nG 100 1.5", "MERC")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(WideGrid, Orthographic5333, "P O 40 10\r\nZ -89 -4000 89 4000\r\nG 1.5 1.5", "ORTHO")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(WideGrid, Lambert5333, "P L 45 0\r\nZ 10 -4000 85 4000\r\nG 1.5 1.5", "LAMB")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(WideGrid, Azimuthal5333, "P A\r\nZ 0 -4000 90 4000\r\nG 1.5 1.5", "AZN")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Windows reaching ten million degrees south and west: a few lines each way
// share a table entry or a radius with the others.
BENCHMARK_CAPTURE(WideGrid, OrthographicTenMillion, "P O 10 20\r\nZ -1e7 -1e7 80 80\r\nG 1 1", "ORTHO10M")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(WideGrid, LambertTenMillion, "P L 45 0\r\nZ -1e7 -1e7 80 80\r\nG 1 1", "LAMB10M")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(WideGrid, AzimuthalTenMillion, "P A\r\nZ -1e7 -1e7 80 80\r\nG 1 1", "AZ10M")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
