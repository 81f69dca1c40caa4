// Synthetic map files for the benchmarks: lines that cross the world from
// west to east with a gentle wave, in each of the three formats.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "mapdata/map_types.h"
#include "projection/mercator.h"
#include "projection/orthographic.h"
#include "projection/projection_state.h"

namespace benchmaps {

// Point j of line i of a map of lines lines of perLine points each.
inline void WorldPoint(int i, int j, int lines, int perLine, double& lon, double& lat) {
  lon = -179.9 + 359.8 * j / (perLine - 1);
  lat = -84.0 + 168.0 * (i + 0.5) / lines + 1.5 * std::sin(j * 0.05 + i);
}

inline void Put(std::FILE* f, const void* data, size_t n) {
  if (std::fwrite(data, 1, n, f) != n) std::perror("fwrite");
}

// Writes path in the format its kind names; returns the number of points.
inline long WriteWorldMap(const std::string& path, MapFileKind kind, int lines, int perLine) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  InitProjectionState();  // the derived fields use its constants (DegToRad)
  if (kind == FullRecords) {
    uint8_t header[25] = {};
    float bounds[4] = {-180, -90, 180, 90};
    std::memcpy(header + 1, bounds, sizeof bounds);
    Put(f, header, sizeof header);
  } else if (kind == CompactRecords) {
    int16_t bounds[4] = {-18000, -9000, 18000, 9000};
    Put(f, bounds, sizeof bounds);
  }
  for (int i = 0; i < lines; ++i) {
    for (int j = 0; j < perLine; ++j) {
      double lon = 0, lat = 0;
      WorldPoint(i, j, lines, perLine, lon, lat);
      if (kind == FullRecords) {
        MapPoint p = {};
        p.StartsLine = j == 0;
        p.Lon = float(lon);
        p.Lat = float(lat);
        p.MercatorY = MercatorOrdinate(p.Lat);
        float x = 0, y = 0, z = 0;
        ToSphere(p.Lon, p.Lat, x, y, z);
        p.SphereX = x;
        p.SphereY = y;
        p.SphereZ = z;
        Put(f, &p, sizeof p);
      } else if (kind == CompactRecords) {
        int16_t record[2] = {int16_t(std::lround(lon * 100)), int16_t(std::lround(lat * 100))};
        // A start south of the equator reads as a continuation; it costs the same.
        if (j == 0) record[1] = int16_t(record[1] + 20000);
        Put(f, record, sizeof record);
      } else {
        if (j == 0 && i > 0) std::fputs("\r\n", f);
        std::fprintf(f, "%.2f %.2f\r\n", lat, lon);
      }
    }
  }
  std::fclose(f);
  return long(lines) * perLine;
}

}  // namespace benchmaps
