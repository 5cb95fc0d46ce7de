#include "toolbox/decoration/row_spans.hpp"

#include <algorithm>
#include <cmath>

namespace kd_tools {

namespace {

struct Edge {
  Coord low;   // the end with the smaller y
  Coord high;  // the end with the larger y
};

// The non-horizontal edges of every ring of the area, lowest first.
std::vector<Edge> ring_edges(const Geometry& area) {
  std::vector<Edge> edges;
  for (const Geometry& ring : _rings(area)) {
    const geo::Coords pts = ring.coords();
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
      const Coord p = pts[i];
      const Coord q = pts[i + 1];
      if (p.y == q.y) continue;
      edges.push_back(p.y < q.y ? Edge{p, q} : Edge{q, p});
    }
  }
  std::sort(edges.begin(), edges.end(),
            [](const Edge& e, const Edge& f) { return e.low.y < f.low.y; });
  return edges;
}

// Where an edge crosses the height y, held within its own x range.
double crossing(const Edge& e, double y) {
  const double x = e.low.x + (y - e.low.y) * (e.high.x - e.low.x) / (e.high.y - e.low.y);
  return std::clamp(x, std::min(e.low.x, e.high.x), std::max(e.low.x, e.high.x));
}

// The indices of the row's points within a step of [xa, xb], added to `ranges` (merged with
// the last range where they meet it).
void add_range(const GridRow& row, double xa, double xb, IndexRanges& ranges) {
  const long long first = std::max(0LL, floor_int((xa - row.a) / row.step) - 1);
  const long long last = std::min(row.n - 1, floor_int((xb - row.a) / row.step) + 1);
  if (first > last) return;
  if (!ranges.empty() && first <= ranges.back().second + 1) {
    ranges.back().second = std::max(ranges.back().second, last);
    return;
  }
  ranges.emplace_back(first, last);
}

}  // namespace

GridCover cover_rows(const Geometry& area, const std::vector<GridRow>& rows) {
  GridCover cover;
  cover.rows.resize(rows.size());
  const std::vector<Edge> edges = ring_edges(area);
  if (edges.empty()) return cover;

  // A sweep upward: an edge is active for the rows from its lower end up to its upper end.
  std::vector<const Edge*> active;
  std::size_t next = 0;
  std::vector<double> xs;
  for (std::size_t m = 0; m < rows.size(); ++m) {
    const GridRow& row = rows[m];
    while (next < edges.size() && edges[next].low.y <= row.y)
      active.push_back(&edges[next++]);
    std::erase_if(active, [&](const Edge* e) { return !(row.y < e->high.y); });
    xs.clear();
    for (const Edge* e : active)
      xs.push_back(crossing(*e, row.y));
    std::sort(xs.begin(), xs.end());
    // Crossings pair up; should rounding leave one over, the row's whole reach is taken.
    IndexRanges& ranges = cover.rows[m];
    if (xs.size() % 2 == 1) {
      add_range(row, xs.front(), xs.back(), ranges);
    } else {
      for (std::size_t k = 0; k + 1 < xs.size(); k += 2)
        add_range(row, xs[k], xs[k + 1], ranges);
    }
    for (const auto& [first, last] : ranges)
      cover.points += static_cast<double>(last - first + 1);
  }
  return cover;
}

}  // namespace kd_tools
