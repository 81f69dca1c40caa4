// The floor of this machine for drawing a map file: the least a program
// must do to put a map's points on a 640x480 screen. It reads the file in
// large blocks and, in one pass, tests each point against the window,
// projects it (with the fast trig table where the viewer uses it) and sets
// its pixel; no lines, no keys, no busy indicator. bench_views measures the
// viewer's time as a ratio to it, which survives a noisy machine where
// seconds do not.
//
//   bench_floor FORMAT VIEW FILE TRIGFILE
//
// FORMAT is MP3 (25-byte records carrying their derived fields), MP0
// (4-byte records) or MP1 (text: latitude and longitude per line); VIEW is
// one of N M O L AN AS, with the windows and midpoints of bench_views. It
// prints the number of pixels set, so that no pass can be left out.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mapdata/plain_decimal.h"

namespace {

constexpr int Width = 640, Height = 480;
constexpr int TableEntries = 9001;  // 0 to 90 degrees in steps of 0.01
constexpr size_t BlockBytes = 1 << 20;

float MercatorTable[TableEntries];
float SineTable[TableEntries];

enum Kind { None, Mercator, Orthographic, Lambert, North, South };

struct View {
  Kind Projection;
  float West, South, East, North;
  double MidLon, MidLat;
};

// Rounds to the nearest integer, ties to even, as the viewer's table lookups do.
inline int Index(double degrees) {
  constexpr double Shift = 6755399441055744.0;
  return int((100 * degrees + Shift) - Shift);
}

// Sine and cosine from the table, for an angle within a half turn.
inline void SinCos(double degrees, float& s, float& c) {
  constexpr int Quadrant = TableEntries - 1, Half = 2 * Quadrant;
  const int i = Index(degrees);
  if (i >= 0) {
    s = i <= Quadrant ? SineTable[i] : SineTable[Half - i];
    c = i <= Quadrant ? SineTable[Quadrant - i] : -SineTable[i - Quadrant];
  } else {
    s = i >= -Quadrant ? -SineTable[-i] : -SineTable[i + Half];
    c = i >= -Quadrant ? SineTable[i + Quadrant] : -SineTable[-Quadrant - i];
  }
}

struct Floor {
  View V;
  // Projection constants.
  float M[3][3] = {};           // orthographic rotation
  double ConeN = 0, ConeF = 0;  // Lambert cone constant and scale
  // Pixel mapping.
  double XMin = 0, XScale = 1, YMax = 0, YScale = 1;
  std::vector<uint8_t> Screen = std::vector<uint8_t>(Width * Height);

  // Projects a point inside the window; false when the projection hides it.
  // merc and the sphere coordinates are what a full record stores.
  template <Kind K>
  inline bool Project(float lon, float lat, float merc, float sx, float sy, float sz, float& x,
                      float& y) const {
    switch (K) {
      case None:
        x = lon;
        y = lat;
        return true;
      case Mercator:
        x = lon;
        y = merc;
        return std::fabs(lat) <= 85;
      case Orthographic: {
        x = float(double(M[1][1]) * sy + double(M[1][0]) * sx);
        y = float(double(M[2][2]) * sz + double(M[2][1]) * sy + double(M[2][0]) * sx);
        const float depth = float(double(M[0][2]) * sz + double(M[0][1]) * sy + double(M[0][0]) * sx);
        return depth > -0.00001f;
      }
      case Lambert: {
        const float rho = float(ConeF * std::exp(-ConeN * merc));
        float s, c;
        SinCos(float((double(lon) - V.MidLon) * ConeN), s, c);
        x = float(double(rho) * s);
        y = float(-double(rho) * c);
        return true;
      }
      case North:
      case South: {
        const double l = K == North ? lon : 180.0 - lon;
        const double p = K == North ? lat : -lat;
        float r, c;
        SinCos(45 - 0.5 * p, r, c);
        r *= 2;
        float s;
        SinCos(l > 180 ? l - 360 : l, s, c);
        x = s * r;
        y = c * -r;
        return true;
      }
    }
    return false;
  }

  inline void Plot(float x, float y) {
    const int px = int((double(x) - XMin) * XScale), py = int((YMax - double(y)) * YScale);
    if (unsigned(px) < unsigned(Width) && unsigned(py) < unsigned(Height))
      Screen[size_t(py) * Width + px] = 15;
  }

  inline bool Inside(float lon, float lat) const {
    return V.South < lat && lat < V.North && V.West < lon && lon < V.East;
  }

  // The derived fields of a point given by longitude and latitude alone.
  template <Kind K>
  inline void Point(float lon, float lat) {
    if (!Inside(lon, lat)) return;
    float merc = 0, sx = 0, sy = 0, sz = 0;
    if (K == Mercator || K == Lambert) {
      const int i = Index(std::fabs(double(lat)));
      merc = i < TableEntries ? (lat < 0 ? -MercatorTable[i] : MercatorTable[i]) : lat;
    } else if (K == Orthographic) {
      float sLat, cLat, sLon, cLon;
      SinCos(lat, sLat, cLat);
      SinCos(lon, sLon, cLon);
      sx = cLon * cLat;
      sy = sLon * cLat;
      sz = sLat;
    }
    float x, y;
    if (Project<K>(lon, lat, merc, sx, sy, sz, x, y)) Plot(x, y);
  }

  bool Projected(float lon, float lat, float merc, float sx, float sy, float sz, float& x, float& y) const {
    switch (V.Projection) {
      case None: return Project<None>(lon, lat, merc, sx, sy, sz, x, y);
      case Mercator: return Project<Mercator>(lon, lat, merc, sx, sy, sz, x, y);
      case Orthographic: return Project<Orthographic>(lon, lat, merc, sx, sy, sz, x, y);
      case Lambert: return Project<Lambert>(lon, lat, merc, sx, sy, sz, x, y);
      case North: return Project<North>(lon, lat, merc, sx, sy, sz, x, y);
      case South: return Project<South>(lon, lat, merc, sx, sy, sz, x, y);
    }
    return false;
  }

  void SetUp() {
    const double rad = M_PI / 180;
    if (V.Projection == Orthographic) {
      const double sL = std::sin(V.MidLon * rad), cL = std::cos(V.MidLon * rad);
      const double sP = std::sin(V.MidLat * rad), cP = std::cos(V.MidLat * rad);
      const double m[3][3] = {{cP * cL, cP * sL, sP}, {-sL, cL, 0}, {-sP * cL, -sP * sL, cP}};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) M[i][j] = float(m[i][j]);
    } else if (V.Projection == Lambert) {
      const double chi0 = M_PI / 2 - V.MidLat * rad;
      ConeN = std::cos(chi0);
      ConeF = std::tan(chi0) / std::pow(std::tan(0.5 * chi0), ConeN);
    }
    // The window's projected extent, from a grid over it.
    double x0 = 1e30, x1 = -1e30, y0 = 1e30, y1 = -1e30;
    for (int i = 0; i <= 64; ++i)
      for (int j = 0; j <= 64; ++j) {
        const float lon = float(V.West + double(V.East - V.West) * i / 64.0);
        const float lat = float(V.South + double(V.North - V.South) * j / 64.0);
        const double phi = lat * rad, lambda = lon * rad;
        const float merc = float(std::log(std::tan(M_PI / 4 + phi / 2)));
        float x, y;
        if (!Projected(lon, lat, std::fabs(lat) < 89 ? merc : lat, float(std::cos(phi) * std::cos(lambda)),
                       float(std::cos(phi) * std::sin(lambda)), float(std::sin(phi)), x, y) ||
            !std::isfinite(x) || !std::isfinite(y))
          continue;
        x0 = std::fmin(x0, x), x1 = std::fmax(x1, x), y0 = std::fmin(y0, y), y1 = std::fmax(y1, y);
      }
    XMin = x0;
    XScale = (Width - 1) / (x1 - x0);
    YMax = y1;
    YScale = (Height - 1) / (y1 - y0);
  }
};

float FloatAt(const uint8_t* p) {
  float v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Reads the whole file in blocks, handing each block and its carried-over
// head to take, which returns the bytes it used.
template <typename Take>
void ReadBlocks(int fd, size_t unit, Take take) {
  std::vector<uint8_t> block(BlockBytes + 4096);
  size_t kept = 0;
  for (;;) {
    const ssize_t got = read(fd, block.data() + kept, BlockBytes);
    if (got <= 0) {
      if (kept > 0 && unit == 0) take(block.data(), kept, true);
      return;
    }
    const size_t have = kept + size_t(got);
    const size_t used = take(block.data(), have, false);
    kept = have - used;
    std::memmove(block.data(), block.data() + used, kept);
  }
}

template <Kind K>
void DrawFull(Floor& f, int fd) {
  ReadBlocks(fd, 25, [&](const uint8_t* b, size_t n, bool) {
    const size_t records = n / 25;
    for (size_t i = 0; i < records; ++i) {
      const uint8_t* r = b + i * 25;
      const float lon = FloatAt(r + 1), lat = FloatAt(r + 5);
      if (!f.Inside(lon, lat)) continue;
      float x, y;
      if (f.Project<K>(lon, lat, FloatAt(r + 9), FloatAt(r + 13), FloatAt(r + 17), FloatAt(r + 21), x, y))
        f.Plot(x, y);
    }
    return records * 25;
  });
}

template <Kind K>
void DrawCompact(Floor& f, int fd) {
  ReadBlocks(fd, 4, [&](const uint8_t* b, size_t n, bool) {
    const size_t records = n / 4;
    for (size_t i = 0; i < records; ++i) {
      const uint8_t* r = b + i * 4;
      const int16_t a = int16_t(uint16_t(r[0] | (r[1] << 8)));
      int16_t c = int16_t(uint16_t(r[2] | (r[3] << 8)));
      if (c >= 20000) c = int16_t(c - 20000);
      f.Point<K>(float(a * 0.01), float(c * 0.01));
    }
    return records * 4;
  });
}

// Latitude and longitude per line, as plain decimals read by the viewer's
// own fast reader; lines of other text count as no point.
template <Kind K>
void DrawText(Floor& f, int fd) {
  ReadBlocks(fd, 0, [&](const uint8_t* b, size_t n, bool last) {
    const char* p = reinterpret_cast<const char*>(b);
    const char* end = p + n;
    for (;;) {
      const char* eol = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
      if (eol == nullptr) {
        if (!last) break;
        eol = end;
      }
      const char* q = p;
      while (q < eol && *q == ' ') ++q;
      const char* stop = eol > q && eol[-1] == '\r' ? eol - 1 : eol;
      double lat = 0, lon = 0;
      q = ReadPlainDecimalWord(q, stop, lat);
      if (q != nullptr) {
        while (q < stop && *q == ' ') ++q;
        if (ReadPlainDecimalWord(q, stop, lon) != nullptr) f.Point<K>(float(lon), float(lat));
      }
      p = eol + 1;
      if (p >= end) {
        p = end;
        break;
      }
    }
    return size_t(p - reinterpret_cast<const char*>(b));
  });
}

struct DrawFullAs {
  template <Kind K>
  static void Run(Floor& f, int fd) {
    DrawFull<K>(f, fd);
  }
};
struct DrawCompactAs {
  template <Kind K>
  static void Run(Floor& f, int fd) {
    DrawCompact<K>(f, fd);
  }
};
struct DrawTextAs {
  template <Kind K>
  static void Run(Floor& f, int fd) {
    DrawText<K>(f, fd);
  }
};

// One loop per projection, as the viewer has.
template <typename Draw>
void Dispatch(Floor& f, int fd) {
  switch (f.V.Projection) {
    case None: return Draw::template Run<None>(f, fd);
    case Mercator: return Draw::template Run<Mercator>(f, fd);
    case Orthographic: return Draw::template Run<Orthographic>(f, fd);
    case Lambert: return Draw::template Run<Lambert>(f, fd);
    case North: return Draw::template Run<North>(f, fd);
    case South: return Draw::template Run<South>(f, fd);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: bench_floor MP3|MP0|MP1 N|M|O|L|AN|AS FILE TRIGFILE\n");
    return 2;
  }
  const std::string format = argv[1], view = argv[2];
  Floor f;
  if (view == "N")
    f.V = {None, -180, -90, 180, 90, 0, 0};
  else if (view == "M")
    f.V = {Mercator, -180, -85, 180, 85, 0, 0};
  else if (view == "O")
    f.V = {Orthographic, -180, -90, 180, 90, 10, 40};
  else if (view == "L")
    f.V = {Lambert, -180, 10, 180, 85, 0, 45};
  else if (view == "AN")
    f.V = {North, -180, 0, 180, 90, 0, 0};
  else if (view == "AS")
    f.V = {South, -180, -90, 180, 0, 0, 0};
  else
    return 2;
  const int trig = open(argv[4], O_RDONLY);
  if (trig < 0 || read(trig, MercatorTable, sizeof MercatorTable) != ssize_t(sizeof MercatorTable) ||
      read(trig, SineTable, sizeof SineTable) != ssize_t(sizeof SineTable)) {
    std::fprintf(stderr, "bench_floor: cannot read %s\n", argv[4]);
    return 1;
  }
  close(trig);
  f.SetUp();
  const int fd = open(argv[3], O_RDONLY);
  if (fd < 0) {
    std::fprintf(stderr, "bench_floor: cannot open %s\n", argv[3]);
    return 1;
  }
  // The header records hold the bounds.
  uint8_t header[25];
  if (format == "MP3") {
    if (read(fd, header, 25) != 25) return 1;
    Dispatch<DrawFullAs>(f, fd);
  } else if (format == "MP0") {
    if (read(fd, header, 8) != 8) return 1;
    Dispatch<DrawCompactAs>(f, fd);
  } else if (format == "MP1") {
    Dispatch<DrawTextAs>(f, fd);
  } else {
    return 2;
  }
  close(fd);
  long set = 0;
  for (uint8_t p : f.Screen) set += p != 0;
  std::printf("%ld\n", set);
  return 0;
}
