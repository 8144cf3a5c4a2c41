// Shape checks and the split of simple polygons into convex pieces that Box2D accepts.
#include <algorithm>
#include <cmath>

#include "engine/core/content_limits.hpp"
#include "engine/physics/internal.hpp"

namespace pf {

namespace {

struct D2 {
  double x, y;
};
D2 d2(Vec2 v) { return {v.x, v.y}; }
double cross(D2 o, D2 a, D2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }
double dist2(D2 a, D2 b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

double signedArea(const std::vector<Vec2>& p) {
  double a = 0;
  for (size_t i = 0, n = p.size(); i < n; ++i) {
    D2 u = d2(p[i]), v = d2(p[(i + 1) % n]);
    a += u.x * v.y - v.x * u.y;
  }
  return a * 0.5;
}

bool onSegment(D2 a, D2 b, D2 p) {
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

// Whether segments ab and cd share any point.
bool segmentsMeet(D2 a, D2 b, D2 c, D2 d) {
  double o1 = cross(a, b, c), o2 = cross(a, b, d), o3 = cross(c, d, a), o4 = cross(c, d, b);
  if (((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0))) return true;
  return (o1 == 0 && onSegment(a, b, c)) || (o2 == 0 && onSegment(a, b, d)) ||
         (o3 == 0 && onSegment(c, d, a)) || (o4 == 0 && onSegment(c, d, b));
}

// sin of the turn at b is below this: b is treated as lying on the line ac.
constexpr double kFlat = 1e-5;
bool flat(D2 a, D2 b, D2 c) {
  double l = std::sqrt(dist2(a, b) * dist2(b, c));
  return l == 0 || std::fabs(cross(a, b, c)) <= kFlat * l;
}

// Drops corners that lie on the line of their neighbours (they add no area).
void dropFlat(std::vector<Vec2>& p) {
  bool changed = true;
  while (changed && p.size() >= 3) {
    changed = false;
    for (size_t i = 0; i < p.size() && p.size() >= 3; ++i) {
      size_t n = p.size();
      if (flat(d2(p[(i + n - 1) % n]), d2(p[i]), d2(p[(i + 1) % n]))) {
        p.erase(p.begin() + static_cast<long>(i));
        changed = true;
      }
    }
  }
}

bool strictlyConvex(const std::vector<Vec2>& p) {
  size_t n = p.size();
  for (size_t i = 0; i < n; ++i)
    if (cross(d2(p[(i + n - 1) % n]), d2(p[i]), d2(p[(i + 1) % n])) <= 0) return false;
  return true;
}

bool insideOrOn(D2 a, D2 b, D2 c, D2 p) {
  return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

// Ear clipping of a counter-clockwise simple polygon; picks the best-shaped ear each time so
// that no sliver comes out when a better cut exists.
bool earClip(std::vector<Vec2> p, std::vector<std::vector<Vec2>>& tris) {
  while (p.size() > 3) {
    size_t n = p.size(), best = n;
    double bestQ = -1;
    for (size_t i = 0; i < n; ++i) {
      D2 a = d2(p[(i + n - 1) % n]), b = d2(p[i]), c = d2(p[(i + 1) % n]);
      double area2 = cross(a, b, c);
      if (area2 <= 0) continue;
      bool empty = true;
      for (size_t k = 0; k < n && empty; ++k) {
        if (k == i || k == (i + 1) % n || k == (i + n - 1) % n) continue;
        if (insideOrOn(a, b, c, d2(p[k]))) empty = false;
      }
      if (!empty) continue;
      double longest = std::sqrt(std::max({dist2(a, b), dist2(b, c), dist2(c, a)}));
      double q = area2 / longest;  // the triangle's smallest height
      if (q > bestQ) {
        bestQ = q;
        best = i;
      }
    }
    if (best == n) return false;
    tris.push_back({p[(best + n - 1) % n], p[best], p[(best + 1) % n]});
    p.erase(p.begin() + static_cast<long>(best));
    dropFlat(p);
    if (p.size() < 3) return true;
  }
  tris.push_back(p);
  return true;
}

// Joins pieces along shared edges while the result stays convex and within 8 points.
void mergePieces(std::vector<std::vector<Vec2>>& pieces) {
  bool changed = true;
  while (changed) {
    changed = false;
    for (size_t i = 0; i < pieces.size() && !changed; ++i)
      for (size_t j = i + 1; j < pieces.size() && !changed; ++j) {
        auto &A = pieces[i], &B = pieces[j];
        for (size_t a = 0; a < A.size() && !changed; ++a) {
          Vec2 u = A[a], v = A[(a + 1) % A.size()];
          for (size_t b = 0; b < B.size(); ++b) {
            if (!(B[b] == v && B[(b + 1) % B.size()] == u)) continue;
            // A from v round to u, then B's points strictly between u and v.
            std::vector<Vec2> m;
            for (size_t k = 0; k < A.size(); ++k) m.push_back(A[(a + 1 + k) % A.size()]);
            for (size_t k = 2; k < B.size(); ++k) m.push_back(B[(b + k) % B.size()]);
            dropFlat(m);
            if (m.size() >= 3 && m.size() <= static_cast<size_t>(b2_maxPolygonVertices) && strictlyConvex(m)) {
              A = std::move(m);
              pieces.erase(pieces.begin() + static_cast<long>(j));
              changed = true;
            }
            break;
          }
        }
      }
  }
}

}  // namespace

namespace phys {

bool ConvexPieceOk(const b2Vec2* pts, int n) {
  if (n < 3 || n > b2_maxPolygonVertices) return false;
  for (int i = 0; i < n; ++i)
    if (!pts[i].IsValid()) return false;
  // Box2D welds points closer than half a slop; keep a margin so nothing is welded away.
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (b2DistanceSquared(pts[i], pts[j]) < b2_linearSlop * b2_linearSlop) return false;
  double area = 0;
  for (int i = 0; i < n; ++i) {
    const b2Vec2 &u = pts[i], &v = pts[(i + 1) % n];
    area += double(u.x) * v.y - double(v.x) * u.y;
  }
  area = std::fabs(area) * 0.5;
  if (area < 1e-5) return false;
  // Every corner must stand off the line of its neighbours, or the hull loses it.
  for (int i = 0; i < n; ++i) {
    D2 a{pts[(i + n - 1) % n].x, pts[(i + n - 1) % n].y}, b{pts[i].x, pts[i].y},
        c{pts[(i + 1) % n].x, pts[(i + 1) % n].y};
    if (flat(a, b, c)) return false;
  }
  return true;
}

bool Decompose(const std::vector<Vec2>& in, std::vector<std::vector<Vec2>>& pieces) {
  pieces.clear();
  std::vector<Vec2> p = in;
  if (signedArea(p) < 0) std::reverse(p.begin(), p.end());
  dropFlat(p);
  if (p.size() < 3) return false;
  if (strictlyConvex(p)) {
    if (p.size() <= static_cast<size_t>(b2_maxPolygonVertices)) {
      pieces.push_back(p);
      return true;
    }
    // A fan of pieces sharing the first point.
    for (size_t i = 1; i + 1 < p.size(); i += b2_maxPolygonVertices - 2) {
      std::vector<Vec2> piece{p[0]};
      for (size_t k = i; k < p.size() && k <= i + b2_maxPolygonVertices - 2; ++k) piece.push_back(p[k]);
      pieces.push_back(std::move(piece));
    }
    return true;
  }
  if (!earClip(p, pieces)) return false;
  mergePieces(pieces);
  return true;
}

}  // namespace phys

std::optional<std::string> CheckPolygonPoints(const std::vector<Vec2>& pts) {
  size_t n = pts.size();
  if (n < 3) return "a polygon needs at least 3 points, got " + std::to_string(n);
  // Counted first: the checks below compare every pair of sides.
  if (n > kMaxShapePoints) return "a polygon has at most " + std::to_string(kMaxShapePoints) + " points, got " + std::to_string(n);
  for (size_t i = 0; i < n; ++i)
    if (!phys::finite(pts[i])) return "point " + std::to_string(i) + " is not finite";
  const double minGap = 2.0 * b2_linearSlop;
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      if (dist2(d2(pts[i]), d2(pts[j])) < minGap * minGap)
        return "points " + std::to_string(i) + " and " + std::to_string(j) + " are closer than " +
               std::to_string(minGap);
  if (std::fabs(signedArea(pts)) <= 1e-4) return "the polygon has no area";
  for (size_t i = 0; i < n; ++i) {
    D2 a = d2(pts[(i + n - 1) % n]), b = d2(pts[i]), c = d2(pts[(i + 1) % n]);
    // Adjacent edges running back over each other.
    double dot = (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y);
    if (flat(a, b, c) && dot < 0) return "the polygon folds back on itself at point " + std::to_string(i);
  }
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;  // adjacent through the closing edge
      if (segmentsMeet(d2(pts[i]), d2(pts[i + 1]), d2(pts[j]), d2(pts[(j + 1) % n])))
        return "edges " + std::to_string(i) + " and " + std::to_string(j) + " cross: the polygon is not simple";
    }
  std::vector<std::vector<Vec2>> pieces;
  if (!phys::Decompose(pts, pieces)) return "the polygon cannot be split into convex pieces";
  for (auto& piece : pieces) {
    std::vector<b2Vec2> b;
    for (Vec2 v : piece) b.push_back(phys::toB2(v));
    if (!phys::ConvexPieceOk(b.data(), static_cast<int>(b.size())))
      return "the polygon has a part too thin to simulate";
  }
  return std::nullopt;
}

std::optional<std::string> CheckEdgePoints(const std::vector<Vec2>& pts) {
  if (pts.size() < 2) return "an edge needs at least 2 points, got " + std::to_string(pts.size());
  if (pts.size() > kMaxShapePoints)
    return "an edge has at most " + std::to_string(kMaxShapePoints) + " points, got " + std::to_string(pts.size());
  for (size_t i = 0; i < pts.size(); ++i)
    if (!phys::finite(pts[i])) return "point " + std::to_string(i) + " is not finite";
  for (size_t i = 0; i + 1 < pts.size(); ++i)
    if ((pts[i + 1] - pts[i]).length() <= b2_linearSlop)
      return "segment " + std::to_string(i) + " is shorter than " + std::to_string(b2_linearSlop);
  return std::nullopt;
}

}  // namespace pf
