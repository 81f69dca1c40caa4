// The map reader on arbitrary bytes. The first byte chooses the format
// (".MP3", ".MP0", ".MP1") and the projection; the rest is the file. Every
// point is read until EndOfData (at most MaxPoints), projected and joined on
// a small screen; then the file is drawn once more through DrawMapFile.
#include <cmath>

#include "control/settings.h"
#include "fuzz_kit.h"
#include "mapdata/grid_border.h"
#include "mapdata/map_drawing.h"
#include "mapdata/map_reader.h"
#include "platform/graph.h"
#include "projection/projection.h"
#include "projection/window.h"
#include "screen/screen_state.h"

namespace {

constexpr long MaxPoints = 200000;

const char* const Names[3] = {"FUZZ.MP3", "FUZZ.MP0", "FUZZ.MP1"};

void ChooseProjection(uint8_t choice) {
  InitProjectionState();
  Projection.Window = MapWindow{-180, 180, -90, 90};
  Projection.MidLongitude = float((choice >> 2) % 4 * 45);
  Projection.MidLatitude = float((choice >> 4) % 3 * 30);
  SetProjection(ProjectionKind(choice % 6));
  ScaleAndDrawBorder(15);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzkit::StartScreen(CGA);
  if (size < 1) return 0;
  fuzzkit::ScratchDirectory scratch;
  const char* name = Names[data[0] % 3];
  Settings.Interactive = false;
  Settings.Interrupted = false;
  Settings.MapDirCount = 0;
  ChooseProjection(uint8_t(data[0] / 3));
  fuzzkit::WriteScratchFile(name, data + 1, size - 1);

  fuzzkit::Require(OpenMapFile(name), "a map file that exists did not open");
  float west = 0, south = 0, east = 0, north = 0;
  ReadMapBounds(west, south, east, north);
  MapPoint point = {};
  int16_t prevX = 0, prevY = 0;
  long points = 0;
  for (ReadMapPoint(point); !Settings.MapReader.EndOfData && points < MaxPoints; ReadMapPoint(point)) {
    ++points;
    float x = 0, y = 0;
    ProjectPoint(point.Lon, point.Lat, x, y);
    int16_t sx = ScreenX(x), sy = ScreenY(y);
    if (point.StartsLine == 0) Line(prevX, prevY, sx, sy);
    prevX = sx;
    prevY = sy;
  }
  fuzzkit::Require(points < MaxPoints, "more points than the file can hold");
  CloseMapFile();

  DrawMapFile(name, true);
  return 0;
}
