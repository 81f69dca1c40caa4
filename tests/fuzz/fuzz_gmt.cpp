// The converter's GMT text reader on arbitrary bytes, then its filters
// (the antimeridian split or a shift to another seam) and the three
// encoders on what it read: a refusal names the file, and every
// point that is kept lies in degrees.
#include <cmath>
#include <string>

#include "fuzz_kit.h"
#include "mapconv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzkit::ScratchDirectory scratch;
  fuzzkit::WriteScratchFile("in.txt", data, size);
  GeoData geo;
  std::string error;
  if (!ReadGmtText("in.txt", geo, error)) {
    fuzzkit::Require(error.rfind("in.txt: ", 0) == 0, "a refusal that does not name the file");
    return 0;
  }
  long points = 0;
  for (const GeoLine& line : geo.Lines) {
    fuzzkit::Require(!line.Points.empty(), "an empty line kept");
    for (const GeoPoint& p : line.Points) {
      fuzzkit::Require(std::isfinite(p.Lon) && std::isfinite(p.Lat) && std::fabs(p.Lat) <= 90 &&
                           std::fabs(p.Lon) <= LongitudeLimit,
                       "a point outside the degrees");
      ++points;
    }
  }
  fuzzkit::Require(points == geo.PointsIn && long(geo.Lines.size()) == geo.LinesIn,
                   "counts that do not add up");
  // The second byte's high bits choose a seam for --shift, or none.
  const int seam = size > 1 ? data[1] >> 2 : 0;
  if (seam == 0) {
    SplitAtAntimeridian(geo);
  } else {
    const double west = -180.0 + double(seam - 1) * 6.0;
    ShiftLongitudes(geo, west);
    for (const GeoLine& line : geo.Lines)
      for (size_t i = 0; i < line.Points.size(); i++) {
        fuzzkit::Require(line.Points[i].Lon >= west && line.Points[i].Lon <= west + 360.0,
                         "a shifted longitude outside its range");
        fuzzkit::Require(i == 0 || std::fabs(line.Points[i].Lon - line.Points[i - 1].Lon) <= 180.0,
                         "a shifted line that steps across the map");
      }
  }
  GeoWindow window;
  window.On = size > 0 && data[0] % 2 == 0;
  window.West = -30, window.East = 60, window.South = -10, window.North = 70;
  ClipToWindow(geo, window);
  SimplifyLines(geo, size > 1 ? data[1] % 4 * 0.25 : 0.0);
  DropShortLines(geo);
  for (MapFormat format : {MapFormat::Mp3, MapFormat::Mp0, MapFormat::Mp1}) {
    std::string bytes;
    EncodeSummary summary;
    bool encoded = EncodeMap(format, geo, bytes, summary, error);
    fuzzkit::Require(encoded != bytes.empty(), "bytes written exactly when encoded");
    fuzzkit::Require(encoded || !error.empty(), "not encoded, without a message");
    fuzzkit::Require(!encoded || summary.LinesOut <= long(geo.Lines.size()), "more lines out than in");
  }
  return 0;
}
