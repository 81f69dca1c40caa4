// The converter's GDAL/OGR reader on arbitrary bytes, through files in
// GDAL's memory (/vsimem/): the first byte chooses GeoJSON, TopoJSON or a
// Shapefile. For a Shapefile, the next two bytes give the length of the .shp
// part and the rest is its .shx index. Every run ends, and every point kept
// lies in degrees.
#include <cpl_vsi.h>

#include <cmath>
#include <string>

#include "fuzz_kit.h"
#include "mapconv.h"
#include "ogr_module.h"

namespace {

void PutMemoryFile(const char* path, const uint8_t* data, size_t size) {
  // GDAL takes its own copy (no ownership passed), so the input stays ours.
  VSILFILE* file = VSIFileFromMemBuffer(path, const_cast<GByte*>(data), vsi_l_offset(size), FALSE);
  fuzzkit::Require(file != nullptr, "no memory file");
  VSIFCloseL(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string path;
  switch (data[0] % 3) {
    case 0:
      path = "/vsimem/fuzz.geojson";
      PutMemoryFile(path.c_str(), data + 1, size - 1);
      break;
    case 1:
      path = "/vsimem/fuzz.topojson";
      PutMemoryFile(path.c_str(), data + 1, size - 1);
      break;
    default: {
      if (size < 3) return 0;
      size_t shp = size_t(data[1]) | size_t(data[2]) << 8;
      if (shp > size - 3) shp = size - 3;
      path = "/vsimem/fuzz.shp";
      PutMemoryFile(path.c_str(), data + 3, shp);
      PutMemoryFile("/vsimem/fuzz.shx", data + 3 + shp, size - 3 - shp);
      break;
    }
  }
  GeoData geo;
  std::string error;
  bool read = ReadOgrDirect(path, "", geo, error, nullptr);
  VSIUnlink("/vsimem/fuzz.geojson");
  VSIUnlink("/vsimem/fuzz.topojson");
  VSIUnlink("/vsimem/fuzz.shp");
  VSIUnlink("/vsimem/fuzz.shx");
  if (!read) {
    fuzzkit::Require(error.rfind(path, 0) == 0, "a refusal that does not name the input");
    return 0;
  }
  long points = 0;
  for (const GeoLine& line : geo.Lines)
    for (const GeoPoint& p : line.Points) {
      fuzzkit::Require(std::isfinite(p.Lon) && std::isfinite(p.Lat) && std::fabs(p.Lat) <= 90 &&
                           std::fabs(p.Lon) <= LongitudeLimit,
                       "a point outside the degrees");
      ++points;
    }
  fuzzkit::Require(points == geo.PointsIn, "counts that do not add up");
  return 0;
}
