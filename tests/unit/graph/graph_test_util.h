// Small helpers of the graphics library tests: start a mode, look at pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/graph.h"
#include "platform/graph_internal.h"

namespace graphtest {

inline void StartMode(int16_t driver, int16_t mode) {
  int16_t d = driver, m = mode;
  InitGraph(d, m, "");
  ASSERT_EQ(GraphResult(), grOk) << "driver " << driver << " mode " << mode;
  ASSERT_EQ(d, driver);
  ASSERT_EQ(m, mode);
}

// The whole screen, one colour number per pixel.
inline std::vector<uint8_t> Snapshot() {
  FramebufferView fb = GraphFramebuffer();
  return std::vector<uint8_t>(fb.Pixels, fb.Pixels + size_t(fb.Width) * size_t(fb.Height));
}

inline uint8_t At(int x, int y) {
  FramebufferView fb = GraphFramebuffer();
  return fb.Pixels[size_t(y) * size_t(fb.Width) + size_t(x)];
}

// Pixels not 0 inside the absolute rectangle (corners included).
inline int CountSet(int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += At(x, y) != 0;
  return n;
}

inline int CountSetAll() {
  FramebufferView fb = GraphFramebuffer();
  return CountSet(0, 0, fb.Width - 1, fb.Height - 1);
}

}  // namespace graphtest
