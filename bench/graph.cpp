// The graphics library's hot paths: the short lines of map drawing, lines
// that need clipping, and the picture strips around text screens.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/graph.h"
#include "platform/graph_internal.h"

namespace {

void StartVga() {
  int16_t driver = VGA, mode = 2;
  InitGraph(driver, mode, "");
}

// Map lines join neighbouring points: a few pixels each, inside the screen.
void ShortLines(benchmark::State& state) {
  StartVga();
  uint32_t seed = 1;
  int x = 320, y = 240;
  for (auto _ : state) {
    seed = seed * 1664525u + 1013904223u;
    int nx = 20 + int((uint32_t(x) + (seed >> 28) - 7) % 600);
    int ny = 20 + int((uint32_t(y) + (seed >> 24 & 15) - 7) % 440);
    Line(x, y, nx, ny);
    x = nx;
    y = ny;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ShortLines);

// Lines that start or end far off the screen.
void ClippedLines(benchmark::State& state) {
  StartVga();
  int i = 0;
  for (auto _ : state) {
    ++i;
    Line(-5000 + (i & 1023), -300, 7000 - (i & 511), 900 + (i & 255));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ClippedLines);

// Keeping and bringing back a third of a 640x480 screen.
void StripRoundTrip(benchmark::State& state) {
  StartVga();
  std::vector<uint8_t> block(ImageSize(0, 0, 213, 479));
  for (auto _ : state) {
    GetImage(0, 0, 213, 479, block.data());
    PutImage(0, 0, block.data(), NormalPut);
  }
}
BENCHMARK(StripRoundTrip);

}  // namespace
