// Map files for tests, written from a list of points in any of the three
// formats. ".MP3" records get their derived fields from the projection
// module, exactly as the reader would compute them.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mapdata/map_types.h"
#include "projection/mercator.h"
#include "projection/orthographic.h"
#include "projection/projection_state.h"
#include "testkit/testkit.h"

namespace testkit {

struct FixturePoint {
  bool StartsLine;
  double Lon;
  double Lat;
};

struct FixtureBounds {
  double West, South, East, North;
};

inline void PutFloat(std::string& bytes, float value) {
  char raw[4];
  std::memcpy(raw, &value, 4);  // the test hosts are little-endian, like the files
  bytes.append(raw, 4);
}

inline void PutInt16(std::string& bytes, int value) {
  uint16_t u = uint16_t(int16_t(value));
  bytes.push_back(char(u & 0xFF));
  bytes.push_back(char(u >> 8));
}

// Needs the projection module's constants (InitProjectionState) and the
// exact functions (FastTrig off), as the viewer has them for ".MP3" files.
inline MapPoint FullRecord(const FixturePoint& p) {
  if (Projection.DegToRad == 0 || Projection.FastTrig)
    ADD_FAILURE() << "the projection state is not initialised";
  MapPoint point = {};
  point.StartsLine = p.StartsLine ? 1 : 0;
  point.Lon = float(p.Lon);
  point.Lat = float(p.Lat);
  point.MercatorY = MercatorOrdinate(point.Lat);
  float x = 0.0f, y = 0.0f, z = 0.0f;  // the packed record's fields can't bind to references
  ToSphere(point.Lon, point.Lat, x, y, z);
  point.SphereX = x;
  point.SphereY = y;
  point.SphereZ = z;
  return point;
}

inline std::string Mp3Bytes(const FixtureBounds& b, const std::vector<FixturePoint>& points) {
  std::string bytes;
  bytes.push_back('\0');
  PutFloat(bytes, float(b.West));
  PutFloat(bytes, float(b.South));
  PutFloat(bytes, float(b.East));
  PutFloat(bytes, float(b.North));
  bytes.append(8, '\0');
  for (const FixturePoint& p : points) {
    MapPoint point = FullRecord(p);
    bytes.append(reinterpret_cast<const char*>(&point), sizeof point);
  }
  return bytes;
}

inline int Hundredths(double degrees) { return int(std::lround(degrees * 100.0)); }

// A compact record starts a line only at a latitude of 0 or more; a test
// that asks for a start further south has made a fixture the format cannot hold.
inline std::string Mp0Bytes(const FixtureBounds& b, const std::vector<FixturePoint>& points) {
  std::string bytes;
  for (const FixturePoint& p : points) {
    if (p.StartsLine && p.Lat < 0) ADD_FAILURE() << "no compact line start at latitude " << p.Lat;
  }
  PutInt16(bytes, Hundredths(b.West));
  PutInt16(bytes, Hundredths(b.South));
  PutInt16(bytes, Hundredths(b.East));
  PutInt16(bytes, Hundredths(b.North));
  for (const FixturePoint& p : points) {
    PutInt16(bytes, Hundredths(p.Lon));
    PutInt16(bytes, Hundredths(p.Lat) + (p.StartsLine ? 20000 : 0));
  }
  return bytes;
}

// Latitude then longitude, an empty line before every line start but the first.
inline std::string Mp1Text(const std::vector<FixturePoint>& points) {
  std::string text;
  bool first = true;
  for (const FixturePoint& p : points) {
    if (p.StartsLine && !first) text += "\r\n";
    char line[64];
    std::snprintf(line, sizeof line, "%.2f %.2f\r\n", p.Lat, p.Lon);
    text += line;
    first = false;
  }
  return text;
}

// Bounds that cover the points exactly.
inline FixtureBounds BoundsOf(const std::vector<FixturePoint>& points) {
  FixtureBounds b = {1e9, 1e9, -1e9, -1e9};
  for (const FixturePoint& p : points) {
    b.West = std::fmin(b.West, p.Lon);
    b.East = std::fmax(b.East, p.Lon);
    b.South = std::fmin(b.South, p.Lat);
    b.North = std::fmax(b.North, p.Lat);
  }
  return b;
}

// Writes NAME.MP3, NAME.MP0 or NAME.MP1 (by kind) into dir; returns the path.
inline std::string WriteMapFile(const std::string& dir, const std::string& name, MapFileKind kind,
                                const std::vector<FixturePoint>& points) {
  FixtureBounds b = BoundsOf(points);
  std::string path = dir + "/" + name;
  switch (kind) {
    case FullRecords:
      path += ".MP3";
      WriteFile(path, Mp3Bytes(b, points));
      break;
    case CompactRecords:
      path += ".MP0";
      WriteFile(path, Mp0Bytes(b, points));
      break;
    default:
      path += ".MP1";
      WriteFile(path, Mp1Text(points));
      break;
  }
  return path;
}

}  // namespace testkit
