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

// The meridian (a multiple of 180 degrees) that the short way from a to b
// crosses, b taken a whole turn round towards a; false when there is none.
bool CrossingMeridian(double a, double b, double& seam, double& unwrapped) {
  unwrapped = b + (a > b ? 360.0 : -360.0);
  double low = std::fmin(a, unwrapped), high = std::fmax(a, unwrapped);
  seam = std::ceil(low / 180.0) * 180.0;
  return seam <= high;
}

void AddPoint(GeoLine& line, const GeoPoint& p) {
  if (!line.Points.empty() && line.Points.back().Lon == p.Lon && line.Points.back().Lat == p.Lat) return;
  line.Points.push_back(p);
}

}  // namespace

void SplitAtAntimeridian(GeoData& data) {
  std::vector<GeoLine> lines;
  lines.reserve(data.Lines.size());
  for (GeoLine& line : data.Lines) {
    GeoLine piece;
    bool split = false;
    // A piece that a split leaves with one point is a point on the edge
    // itself: nothing to draw, and no line the input had.
    auto endPiece = [&]() {
      if (piece.Points.size() >= 2 || !split) lines.push_back(std::move(piece));
      piece.Points.clear();
    };
    for (size_t i = 0; i < line.Points.size(); i++) {
      const GeoPoint& b = line.Points[i];
      double seam = 0, unwrapped = 0;
      if (i > 0 && std::fabs(b.Lon - line.Points[i - 1].Lon) > 180.0) {
        const GeoPoint& a = line.Points[i - 1];
        data.AntimeridianSplits++;
        split = true;
        bool crosses = CrossingMeridian(a.Lon, b.Lon, seam, unwrapped);
        double span = unwrapped - a.Lon;  // 0 for a step from +180 to -180 itself
        double lat = a.Lat + (span != 0.0 ? (seam - a.Lon) / span : 0.0) * (b.Lat - a.Lat);
        if (crosses) AddPoint(piece, GeoPoint{seam, lat});
        endPiece();
        // The same meridian seen from b's side of the map.
        if (crosses) AddPoint(piece, GeoPoint{seam + (b.Lon - unwrapped), lat});
      }
      AddPoint(piece, b);
    }
    endPiece();
  }
  data.Lines = std::move(lines);
}

void ShiftLongitudes(GeoData& data, double west) {
  std::vector<GeoLine> lines;
  lines.reserve(data.Lines.size());
  // The whole turn a longitude lies in, counted from the seam at west.
  auto turnOf = [west](double lon) { return std::floor((lon - west) / 360.0); };
  for (GeoLine& line : data.Lines) {
    // The line made continuous: each step goes the short way round.
    std::vector<GeoPoint> path;
    path.reserve(line.Points.size());
    for (const GeoPoint& p : line.Points) {
      GeoPoint q = p;
      if (!path.empty()) {
        double step = p.Lon - path.back().Lon;
        if (std::fabs(step) > 180.0) step -= 360.0 * std::round(step / 360.0);
        q.Lon = path.back().Lon + step;
      }
      if (path.empty() || path.back().Lon != q.Lon || path.back().Lat != q.Lat) path.push_back(q);
    }
    // The segments, cut where they cross a seam, each with the turn that its
    // middle lies in. One that runs along a seam itself could be written on
    // either edge: it goes with its neighbours, so that a border along the
    // seam stays in one piece with them.
    struct Segment {
      GeoPoint A, B;
      double Turn;
      bool OnSeam;
    };
    std::vector<Segment> segments;
    auto addSegment = [&](const GeoPoint& a, const GeoPoint& b) {
      double middle = (a.Lon + b.Lon) / 2.0;
      double turn = turnOf(middle);
      segments.push_back(Segment{a, b, turn, west + 360.0 * turn == middle});
    };
    for (size_t i = 1; i < path.size(); i++) {
      const GeoPoint& a = path[i - 1];
      const GeoPoint& b = path[i];
      double low = std::fmin(a.Lon, b.Lon), high = std::fmax(a.Lon, b.Lon);
      double seam = west + 360.0 * (turnOf(low) + 1.0);  // the first seam east of low
      if (seam < high) {
        GeoPoint cut{seam, a.Lat + (seam - a.Lon) / (b.Lon - a.Lon) * (b.Lat - a.Lat)};
        addSegment(a, cut);
        addSegment(cut, b);
      } else {
        addSegment(a, b);
      }
    }
    // Segments before one along a seam are settled already.
    auto fits = [](double turn, double seamTurn) { return turn == seamTurn || turn == seamTurn - 1; };
    for (size_t i = 0; i < segments.size(); i++) {
      if (!segments[i].OnSeam) continue;
      double turn = segments[i].Turn;  // written on the west edge; turn - 1 on the east edge
      if (i > 0 && fits(segments[i - 1].Turn, turn)) {
        segments[i].Turn = segments[i - 1].Turn;
        continue;
      }
      for (size_t j = i + 1; j < segments.size(); j++) {
        if (segments[j].OnSeam) continue;
        if (fits(segments[j].Turn, turn)) segments[i].Turn = segments[j].Turn;
        break;
      }
    }
    GeoLine piece;
    bool split = false;
    auto endPiece = [&]() {
      if (piece.Points.size() >= 2 || !split) lines.push_back(std::move(piece));
      piece.Points.clear();
    };
    if (path.size() == 1) {
      double turn = turnOf(path[0].Lon);
      piece.Points.push_back(GeoPoint{path[0].Lon - 360.0 * turn, path[0].Lat});
    }
    // A change of turn splits the line, ending on one edge and going on from
    // the other.
    for (size_t i = 0; i < segments.size(); i++) {
      const Segment& segment = segments[i];
      if (i > 0 && segment.Turn != segments[i - 1].Turn) {
        data.SeamSplits++;
        split = true;
        endPiece();
      }
      AddPoint(piece, GeoPoint{segment.A.Lon - 360.0 * segment.Turn, segment.A.Lat});
      AddPoint(piece, GeoPoint{segment.B.Lon - 360.0 * segment.Turn, segment.B.Lat});
    }
    endPiece();
  }
  data.Lines = std::move(lines);
}

void ClipToWindow(GeoData& data, const GeoWindow& window) {
  if (!window.On) return;
  std::vector<GeoLine> kept;
  for (GeoLine& line : data.Lines) {
    GeoLine piece;
    bool anyInside = false;
    for (const GeoPoint& p : line.Points) {
      if (Inside(p, window)) {
        anyInside = true;
        piece.Points.push_back(p);
      } else if (!piece.Points.empty()) {
        kept.push_back(std::move(piece));
        piece.Points.clear();
      }
    }
    if (!piece.Points.empty()) kept.push_back(std::move(piece));
    if (!anyInside && !line.Points.empty()) data.OutsideWindow++;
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
  for (GeoLine& line : data.Lines) {
    if (line.Points.size() >= 2)
      kept.push_back(std::move(line));
    else if (!line.Points.empty())
      data.ShortLines++;
  }
  data.Lines = std::move(kept);
}
