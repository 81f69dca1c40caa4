// The graphics screen for tests that draw: its start-up as the viewer does
// it, a fixture base that keeps one screen for a whole suite, the
// framebuffer's pixels and a picture to draw over.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graph.h"
#include "platform/graph_internal.h"
#include "screen/graphics_setup.h"
#include "screen/screen_state.h"

namespace testkit {

// Graphics on the adapter in its highest mode, screen state and picture
// strips included, in the order of the viewer's start-up.
inline void StartScreen(int16_t adapter = VGA) {
  SelectAdapter(adapter);
  InitScreenState();
  StartGraphics();
}

// Every pixel of the framebuffer, row by row, one colour number each.
inline std::vector<uint8_t> Snapshot() {
  FramebufferView view = GraphFramebuffer();
  return std::vector<uint8_t>(view.Pixels, view.Pixels + size_t(view.Width) * size_t(view.Height));
}

// Pixels in any colour but 0.
inline int LitPixels(const std::vector<uint8_t>& pixels) {
  int lit = 0;
  for (uint8_t p : pixels) lit += p != 0;
  return lit;
}

// Fills the whole screen with colour(x, y), so that a test can tell what
// was drawn over it and what was put back.
template <class ColourAt>
void DrawPattern(ColourAt colour) {
  for (int y = 0; y <= Screen.MaxY; ++y)
    for (int x = 0; x <= Screen.MaxX; ++x) PutPixel(x, y, uint16_t(colour(x, y)));
}

// A fixture base whose tests share one VGA screen: started before the
// suite's first test, stopped after its last. Base is the GoogleTest class
// the fixture would derive from (a parameterised one, for instance).
template <class Base = ::testing::Test>
class VgaScreenTest : public Base {
 protected:
  static void SetUpTestSuite() { StartScreen(VGA); }
  static void TearDownTestSuite() { StopGraphics(); }
};

}  // namespace testkit
