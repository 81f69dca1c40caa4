// The three map file formats as the viewer's reader takes them, written
// from GeoData; and list-file lines naming the maps.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "mapconv.h"
#include "mapdata/map_types.h"
#include "platform/words.h"
#include "projection/mercator.h"
#include "projection/orthographic.h"
#include "projection/projection_state.h"

namespace {

void PutByte(std::string& bytes, unsigned value) { bytes.push_back(char(value & 0xFFu)); }

void PutUint32(std::string& bytes, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) PutByte(bytes, (value >> shift) & 0xFFu);
}

// Singles are IEEE 754, little-endian in every map file.
void PutFloat(std::string& bytes, float value) {
  uint32_t raw = 0;
  std::memcpy(&raw, &value, sizeof raw);
  PutUint32(bytes, raw);
}

void PutInt16(std::string& bytes, int value) {
  uint8_t raw[2];
  PutLittleWord(raw, static_cast<uint16_t>(static_cast<int16_t>(value)));
  bytes.append(reinterpret_cast<const char*>(raw), 2);
}

bool NoLines(const GeoData& data, std::string& error) {
  for (const GeoLine& line : data.Lines)
    if (line.Points.size() >= 2) return false;
  error = "nothing to write: no line of two or more points is left";
  return true;
}

// The derived fields exactly as the reader's own MercatorOrdinate and
// ToSphere give them without the fast table.
MapPoint FullPoint(float lon, float lat, bool startsLine) {
  MapPoint point = {};
  point.StartsLine = startsLine ? 1 : 0;
  point.Lon = lon;
  point.Lat = lat;
  point.MercatorY = MercatorOrdinate(lat);
  // The record is packed: its fields cannot be bound to references.
  float x = 0, y = 0, z = 0;
  ToSphere(lon, lat, x, y, z);
  point.SphereX = x;
  point.SphereY = y;
  point.SphereZ = z;
  return point;
}

void PutPoint(std::string& bytes, const MapPoint& point) {
  PutByte(bytes, point.StartsLine);
  PutFloat(bytes, point.Lon);
  PutFloat(bytes, point.Lat);
  PutFloat(bytes, point.MercatorY);
  PutFloat(bytes, point.SphereX);
  PutFloat(bytes, point.SphereY);
  PutFloat(bytes, point.SphereZ);
}

// Bounds of the singles that are written.
void FloatBounds(const GeoData& data, EncodeSummary& summary) {
  float west = 0, south = 0, east = 0, north = 0;
  bool first = true;
  for (const GeoLine& line : data.Lines) {
    if (line.Points.size() < 2) continue;
    for (const GeoPoint& p : line.Points) {
      float lon = float(p.Lon), lat = float(p.Lat);
      if (first) {
        west = east = lon;
        south = north = lat;
        first = false;
      }
      west = std::min(west, lon);
      east = std::max(east, lon);
      south = std::min(south, lat);
      north = std::max(north, lat);
    }
  }
  summary.West = west;
  summary.South = south;
  summary.East = east;
  summary.North = north;
}

struct CompactPoint {
  int A;  // longitude in hundredths
  int B;  // latitude in hundredths, without the line-start marker
};

int Hundredths(double degrees) {
  // Ties go to the even neighbour, as everywhere in the system.
  return static_cast<int>(std::nearbyint(degrees * 100.0));
}

double Decoded(int hundredths) { return double(float(double(hundredths) * 0.01)); }

// Rounds one line to hundredths, dropping points that land on their
// predecessor; false when a longitude does not fit 16 bits.
bool CompactLine(const GeoLine& line, std::vector<CompactPoint>& out, EncodeSummary& summary,
                 std::string& error) {
  out.clear();
  for (const GeoPoint& p : line.Points) {
    if (std::fabs(p.Lon) > 327.67) {
      error = "longitude " + std::to_string(p.Lon) +
              " does not fit the compact format (at most 327.67 either way)";
      return false;
    }
    CompactPoint c{Hundredths(p.Lon), Hundredths(p.Lat)};
    summary.MaxRoundingError = std::max(summary.MaxRoundingError, std::fabs(Decoded(c.A) - p.Lon));
    summary.MaxRoundingError = std::max(summary.MaxRoundingError, std::fabs(Decoded(c.B) - p.Lat));
    if (!out.empty() && out.back().A == c.A && out.back().B == c.B) continue;
    out.push_back(c);
  }
  return true;
}

// Text of a single that reads back as the same single.
std::string FloatText(float value) {
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  return std::string(text, result.ptr);
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return text;
}

std::string FirstWord(const std::string& line) {
  size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos) return std::string();
  size_t end = line.find(' ', start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

const char* FormatExtension(MapFormat format) {
  switch (format) {
    case MapFormat::Mp3: return ".MP3";
    case MapFormat::Mp0: return ".MP0";
    case MapFormat::Mp1: return ".MP1";
  }
  return ".MP3";
}

bool EncodeMp3(const GeoData& data, std::string& bytes, EncodeSummary& summary, std::string& error) {
  if (NoLines(data, error)) return false;
  InitProjectionState();  // the constants, and no fast table
  FloatBounds(data, summary);
  bytes.clear();
  PutByte(bytes, 0);
  PutFloat(bytes, float(summary.West));
  PutFloat(bytes, float(summary.South));
  PutFloat(bytes, float(summary.East));
  PutFloat(bytes, float(summary.North));
  bytes.append(8, '\0');
  for (const GeoLine& line : data.Lines) {
    if (line.Points.size() < 2) continue;
    summary.LinesOut++;
    bool starts = true;
    for (const GeoPoint& p : line.Points) {
      PutPoint(bytes, FullPoint(float(p.Lon), float(p.Lat), starts));
      starts = false;
      summary.PointsOut++;
    }
  }
  return true;
}

bool EncodeMp0(const GeoData& data, std::string& bytes, EncodeSummary& summary, std::string& error) {
  if (NoLines(data, error)) return false;
  std::string body;
  std::vector<CompactPoint> points;
  int west = 0, south = 0, east = 0, north = 0;
  bool first = true;
  for (const GeoLine& line : data.Lines) {
    if (line.Points.size() < 2) continue;
    if (!CompactLine(line, points, summary, error)) return false;
    if (points.size() < 2) {  // rounded onto one point: draws nothing
      summary.RoundedAway++;
      continue;
    }
    // A line can only start at a latitude of 0 or more (the marker is added
    // to it); one that starts south is turned round when its end lies north,
    // otherwise the off-map point leads it in.
    bool offMap = false;
    if (points.front().B < 0) {
      if (points.back().B >= 0) {
        std::reverse(points.begin(), points.end());
        summary.ReversedLines++;
      } else {
        offMap = true;
        summary.OffMapStarts++;
        PutInt16(body, OffMapLonHundredths);
        PutInt16(body, OffMapLatHundredths + CompactLineStart);
      }
    }
    bool starts = !offMap;
    for (const CompactPoint& c : points) {
      PutInt16(body, c.A);
      PutInt16(body, c.B + (starts ? CompactLineStart : 0));
      starts = false;
      if (first) {
        west = east = c.A;
        south = north = c.B;
        first = false;
      }
      west = std::min(west, c.A);
      east = std::max(east, c.A);
      south = std::min(south, c.B);
      north = std::max(north, c.B);
      summary.PointsOut++;
    }
    summary.LinesOut++;
  }
  if (summary.LinesOut == 0) {
    error = "nothing to write: every line rounds to a single point in hundredths of a degree";
    return false;
  }
  summary.West = Decoded(west);
  summary.South = Decoded(south);
  summary.East = Decoded(east);
  summary.North = Decoded(north);
  bytes.clear();
  PutInt16(bytes, west);
  PutInt16(bytes, south);
  PutInt16(bytes, east);
  PutInt16(bytes, north);
  bytes += body;
  return true;
}

bool EncodeMp1(const GeoData& data, std::string& bytes, EncodeSummary& summary, std::string& error) {
  if (NoLines(data, error)) return false;
  FloatBounds(data, summary);
  bytes.clear();
  for (const GeoLine& line : data.Lines) {
    if (line.Points.size() < 2) continue;
    if (summary.LinesOut > 0) bytes += "\r\n";  // an empty line starts the next line
    summary.LinesOut++;
    for (const GeoPoint& p : line.Points) {
      bytes += FloatText(float(p.Lat));
      bytes += ' ';
      bytes += FloatText(float(p.Lon));
      bytes += "\r\n";
      summary.PointsOut++;
    }
  }
  return true;
}

bool EncodeMap(MapFormat format, const GeoData& data, std::string& bytes, EncodeSummary& summary,
               std::string& error) {
  switch (format) {
    case MapFormat::Mp0: return EncodeMp0(data, bytes, summary, error);
    case MapFormat::Mp1: return EncodeMp1(data, bytes, summary, error);
    case MapFormat::Mp3: break;
  }
  return EncodeMp3(data, bytes, summary, error);
}

namespace {

std::string ListLineFor(const std::string& mapName, int colour) {
  std::string line = Upper(mapName);
  if (colour >= 0) {
    // Appended in two steps: " " + text makes GCC 12 warn falsely (-Wrestrict).
    line += ' ';
    line += std::to_string(colour);
  }
  return line;
}

}  // namespace

bool AddToListFile(const std::string& listPath, const std::string& mapName, int colour, std::string& error) {
  std::string text;
  bool exists = false;
  if (!ReadWholeFile(listPath, text, exists, error, ListFileLimit)) return false;
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t ctrlZ = line.find('\x1a');
    if (ctrlZ != std::string::npos) {
      line.resize(ctrlZ);
      if (!line.empty()) lines.push_back(line);
      break;  // a Ctrl-Z ends the list for the viewer as well
    }
    lines.push_back(line);
    start = end + 1;
  }
  std::string entry = ListLineFor(mapName, colour);
  std::string key = Upper(mapName);
  bool placed = false;
  for (std::string& line : lines) {
    std::string word = Upper(FirstWord(line));
    if (word == key) {
      line = entry;
      placed = true;
      break;
    }
    if (word == "END") break;
  }
  if (!placed) {
    size_t at = lines.size();
    for (size_t i = 0; i < lines.size(); i++)
      if (Upper(FirstWord(lines[i])) == "END") {
        at = i;
        break;
      }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
  }
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return WriteFileAtomically(listPath, out, error);
}
