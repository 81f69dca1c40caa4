// A graphics screen, a fresh projection state and a temporary current
// directory for the map data tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "control/settings.h"
#include "mapdata/grid_border.h"
#include "platform/graph.h"
#include "platform/keyboard_internal.h"
#include "platform/transcript.h"
#include "projection/projection.h"
#include "projection/projection_state.h"
#include "screen/screen_state.h"
#include "testkit/maps.h"
#include "testkit/screen.h"
#include "testkit/testkit.h"
#include "testkit/transcript.h"

class MapdataTest : public testkit::VgaScreenTest<> {
 protected:
  void SetUp() override {
    ResetKeyboard();
    InitProjectionState();
    Settings.Interactive = false;
    Settings.PromptShown = false;
    Settings.Interrupted = false;
    Settings.MapDirCount = 0;
    Settings.ListDir.Clear();
    Settings.SingleMapFile = false;
    Settings.GridOn = false;
    Settings.BorderColour = 15;
    Settings.GridColour = -15;
    Settings.LonGridInterval = 20;
    Settings.LatGridInterval = 20;
    Screen.DrawColour = Screen.MaxColour;
    Dir = testkit::MakeTempDir("mapdata");
    ASSERT_FALSE(Dir.empty());
    ASSERT_EQ(chdir(Dir.c_str()), 0);
    TranscriptPath = Dir + "/transcript.txt";
    ASSERT_TRUE(TranscriptOpen(TranscriptPath));
    ClearScreen();
  }

  void TearDown() override {
    TranscriptClose();
    if (chdir("/") != 0) std::perror("chdir");  // the test kit removes Dir
  }

  static void ClearScreen() {
    SetViewPort(0, 0, Screen.MaxX, Screen.MaxY, true);
    ClearDevice();
  }

  // A projection, its centre and a window, without the screen scales.
  static void Select(ProjectionKind kind, MapWindow window, float midLon = 0, float midLat = 0) {
    Projection.Window = window;
    Projection.MidLongitude = midLon;
    Projection.MidLatitude = midLat;
    SetProjection(kind);
  }

  // Selects and sets the screen scales from the window; the border in
  // colour 0 leaves the screen black.
  static void Frame(ProjectionKind kind, MapWindow window, float midLon = 0, float midLat = 0) {
    Select(kind, window, midLon, midLat);
    ScaleAndDrawBorder(0);
    ClearScreen();
  }

  // Messages put on the message line so far, in order.
  std::vector<std::string> Messages() {
    TranscriptClose();
    std::vector<std::string> messages = testkit::LinesOfKind(testkit::ReadLines(TranscriptPath), "message");
    TranscriptOpen(TranscriptPath);
    return messages;
  }

  bool SawMessage(const std::string& text) { return testkit::HasLine(Messages(), text); }

  std::string Dir;
  std::string TranscriptPath;
};

// A small deterministic generator, so that every run sees the same files.
struct FixtureRandom {
  uint32_t State;
  uint32_t Next() {
    State = State * 1664525u + 1013904223u;
    return State >> 8;
  }
  double Between(double low, double high) { return low + (high - low) * (Next() % 1000000) / 999999.0; }
};

// One window in each projection, for the tests that compare two roads of
// drawing over every view.
struct ViewCase {
  ProjectionKind Kind;
  MapWindow Window;
  float MidLon, MidLat;
};

inline const ViewCase EveryView[] = {
    {None, {-200, 200, -80, 80}, 0, 0},           {Mercator, {-150, 170, -85, 85}, 0, 0},
    {Orthographic, {-180, 180, -90, 90}, 20, 40}, {Lambert, {-60, 90, 10, 80}, 15, 45},
    {AzimuthalNorth, {-180, 180, 0, 90}, 0, 0},   {AzimuthalSouth, {-120, 150, -90, -5}, 0, 0},
};
