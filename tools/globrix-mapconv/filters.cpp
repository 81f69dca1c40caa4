// Thinning the lines before they are written: a window, Douglas-Peucker
// simplification, and dropping lines that draw nothing.
#include <cmath>
#include <utility>
#include <vector>

#include "mapconv.h"

namespace {

bool Inside(const GeoPoint& p, const GeoWindow& w) {
  return p.Lon >= w.West && p.Lon <= w.East && p.Lat >= w.South && p.Lat <= w.North;
}

// Distance of p from the segment a-b, in degrees as plane coordinates.
double SegmentDistance(const GeoPoint& p, const GeoPoint& a, const GeoPoint& b) {
  double dx = b.Lon - a.Lon, dy = b.Lat - a.Lat;
  double length2 = dx * dx + dy * dy;
  double t = 0.0;
  if (length2 > 0.0) {
    t = ((p.Lon - a.Lon) * dx + (p.Lat - a.Lat) * dy) / length2;
    t = std::fmax(0.0, std::fmin(1.0, t));
  }
  double ex = a.Lon + t * dx - p.Lon, ey = a.Lat + t * dy - p.Lat;
  return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

void ClipToWindow(GeoData& data, const GeoWindow& window) {
  if (!window.On) return;
  std::vector<GeoLine> kept;
  for (GeoLine& line : data.Lines) {
    GeoLine piece;
    for (const GeoPoint& p : line.Points) {
      if (Inside(p, window)) {
        piece.Points.push_back(p);
      } else if (!piece.Points.empty()) {
        kept.push_back(std::move(piece));
        piece.Points.clear();
      }
    }
    if (!piece.Points.empty()) kept.push_back(std::move(piece));
  }
  data.Lines = std::move(kept);
}

void SimplifyLine(std::vector<GeoPoint>& points, double tolerance) {
  size_t n = points.size();
  if (n < 3 || !(tolerance > 0.0)) return;
  std::vector<char> keep(n, 0);
  keep[0] = keep[n - 1] = 1;
  // An explicit stack: coastlines of a hundred thousand points would
  // recurse too deep.
  std::vector<std::pair<size_t, size_t>> stack;
  stack.push_back({0, n - 1});
  while (!stack.empty()) {
    auto [first, last] = stack.back();
    stack.pop_back();
    double worst = -1.0;
    size_t worstIndex = first;
    for (size_t i = first + 1; i < last; i++) {
      double d = SegmentDistance(points[i], points[first], points[last]);
      if (d > worst) {
        worst = d;
        worstIndex = i;
      }
    }
    if (worstIndex > first && worst > tolerance) {
      keep[worstIndex] = 1;
      stack.push_back({first, worstIndex});
      stack.push_back({worstIndex, last});
    }
  }
  size_t out = 0;
  for (size_t i = 0; i < n; i++)
    if (keep[i]) points[out++] = points[i];
  points.resize(out);
}

void SimplifyLines(GeoData& data, double tolerance) {
  for (GeoLine& line : data.Lines) SimplifyLine(line.Points, tolerance);
}

void DropShortLines(GeoData& data) {
  std::vector<GeoLine> kept;
  kept.reserve(data.Lines.size());
  for (GeoLine& line : data.Lines)
    if (line.Points.size() >= 2) kept.push_back(std::move(line));
  data.Lines = std::move(kept);
}
