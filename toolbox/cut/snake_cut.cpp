#include "toolbox/cut/snake_cut.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <utility>

#include "common/numbers.hpp"

namespace kd_tools {

// ---- Shape tests and building blocks ------------------------------------------------------------

namespace {

// Only a plain polygon can stand for one part outline.
bool single_outline(const Geometry& g) {
  return g.kind() == geo::Kind::polygon && g.num_interior_rings() == 0 && !g.is_empty();
}

}  // namespace

std::optional<SnakeCircle> _snake_circle(const Geometry& g) {
  if (!single_outline(g)) return std::nullopt;
  Bounds b = g.bounds();
  double w = b.x1 - b.x0;
  double h = b.y1 - b.y0;
  // The tolerance is a share of the width on purpose: callers rely on this exact test.
  if (!(w > 0) || std::abs(w - h) > 0.02 * w) return std::nullopt;
  double r = (w + h) / 4;
  double disc = std::numbers::pi * r * r;
  if (std::abs(g.area() - disc) > 0.03 * disc) return std::nullopt;
  return SnakeCircle{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2, r};
}

std::optional<Bounds> _snake_rect(const Geometry& g) {
  if (!single_outline(g)) return std::nullopt;
  Bounds b = g.bounds();
  if (b.x1 - b.x0 <= 0 || b.y1 - b.y0 <= 0) return std::nullopt;
  if (g.area() >= 0.995 * (b.x1 - b.x0) * (b.y1 - b.y0)) return b;
  return std::nullopt;
}

geo::Coords _half_arc(double cx, double cy, double r, bool top, bool left_to_right) {
  const int n = SNAKE_ARC_PTS;
  geo::Coords pts;
  pts.reserve(n + 1);
  for (int k = 0; k <= n; ++k) {
    double f = static_cast<double>(k) / n;
    double a = std::numbers::pi * (top ? 1 - f : 1 + f);
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  if (!left_to_right) std::reverse(pts.begin(), pts.end());
  return pts;
}

namespace {

// Appends p unless it lies within `eps` of the last point kept.
void keep_apart(geo::Coords& pts, Coord p, double eps) {
  if (pts.empty() || _dist(pts.back(), p) > eps) pts.push_back(p);
}

// One closed path for a chain: up the first rectangle's left side, over its top, down its
// right side, along the bottom line to the next one, and from the last one back to the start.
Geometry chain_path(const std::vector<RectEntry>& chain) {
  double y0 = 0.0;
  double y1 = 0.0;
  for (const RectEntry& e : chain) {
    y0 += e.b.y0;
    y1 += e.b.y1;
  }
  y0 /= static_cast<double>(chain.size());
  y1 /= static_cast<double>(chain.size());
  geo::Coords pts;
  for (const RectEntry& e : chain) {
    for (Coord p : {Coord{e.b.x0, y0}, Coord{e.b.x0, y1}, Coord{e.b.x1, y1}, Coord{e.b.x1, y0}})
      keep_apart(pts, p, 1e-9);
  }
  keep_apart(pts, {chain.front().b.x0, y0}, 1e-9);
  return geo::line_string(pts);
}

}  // namespace

RectRows _rect_rows(const std::vector<RectEntry>& rect, double max_gap, const Geometry& blocked,
                    double tol) {
  std::vector<RectEntry> sorted = rect;
  std::stable_sort(sorted.begin(), sorted.end(), [](const RectEntry& a, const RectEntry& b) {
    double ya = common::round_half_even(a.b.y0, 2);
    double yb = common::round_half_even(b.b.y0, 2);
    return ya != yb ? ya < yb : a.b.x0 < b.b.x0;
  });

  // Membership is judged against a row's first rectangle only, so a row cannot creep.
  std::vector<std::vector<RectEntry>> rows;
  for (const RectEntry& e : sorted) {
    auto row = std::find_if(rows.begin(), rows.end(), [&](const std::vector<RectEntry>& r) {
      return std::abs(e.b.y0 - r.front().b.y0) <= tol && std::abs(e.b.y1 - r.front().b.y1) <= tol;
    });
    if (row == rows.end())
      rows.push_back({e});
    else
      row->push_back(e);
  }

  RectRows result;
  auto finish = [&](const std::vector<RectEntry>& chain) {
    if (chain.size() > 1) {
      Geometry path = chain_path(chain);
      if (!geo::intersects(path, blocked)) {
        result.out.push_back(std::move(path));
        ++result.n;
        return;
      }
    }
    for (const RectEntry& e : chain)
      result.lone.push_back(e.id);
  };
  for (std::vector<RectEntry>& row : rows) {
    std::stable_sort(row.begin(), row.end(),
                     [](const RectEntry& a, const RectEntry& b) { return a.b.x0 < b.b.x0; });
    std::vector<RectEntry> chain{row.front()};
    for (std::size_t j = 1; j < row.size(); ++j) {
      double gap = row[j].b.x0 - row[j - 1].b.x1;
      if (-tol <= gap && gap <= max_gap) {
        chain.push_back(row[j]);
      } else {
        finish(chain);
        chain = {row[j]};
      }
    }
    finish(chain);
  }
  return result;
}

// ---- The tool -----------------------------------------------------------------------------------

namespace {

struct CircleEntry {
  std::size_t index = 0;
  SnakeCircle c;
};

// What the tool has made so far.
struct SnakeWork {
  GeometryList lines;
  std::set<std::size_t> used;
  std::vector<std::size_t> left;
  long long runs = 0;
};

// Rows of circles of about one radius whose centres lie within row_tol radii of the height of
// the row's first circle; circles taken bottom to top, then left to right.
std::vector<std::vector<CircleEntry>> circle_rows(std::vector<CircleEntry> circ, double row_tol) {
  std::stable_sort(circ.begin(), circ.end(), [](const CircleEntry& a, const CircleEntry& b) {
    return a.c.cy != b.c.cy ? a.c.cy < b.c.cy : a.c.cx < b.c.cx;
  });
  std::vector<std::vector<CircleEntry>> rows;
  for (const CircleEntry& e : circ) {
    auto row = std::find_if(rows.begin(), rows.end(), [&](const std::vector<CircleEntry>& r) {
      const SnakeCircle& ref = r.front().c;
      return std::abs(e.c.r - ref.r) <= 0.02 * ref.r &&
             std::abs(e.c.cy - ref.cy) <= row_tol * ref.r;
    });
    if (row == rows.end())
      rows.push_back({e});
    else
      row->push_back(e);
  }
  return rows;
}

// Over the tops left to right, back under the bottoms right to left, on the chain's common
// centre line; closed at the left end of the first circle.
Geometry circle_chain_path(const std::vector<CircleEntry>& chain) {
  double ry = 0.0;
  for (const CircleEntry& e : chain)
    ry += e.c.cy;
  ry /= static_cast<double>(chain.size());
  geo::Coords raw;
  for (const CircleEntry& e : chain) {
    geo::Coords arc = _half_arc(e.c.cx, ry, e.c.r, true, true);
    raw.insert(raw.end(), arc.begin(), arc.end());
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    geo::Coords arc = _half_arc(it->c.cx, ry, it->c.r, false, false);
    raw.insert(raw.end(), arc.begin(), arc.end());
  }
  raw.push_back(raw.front());
  geo::Coords pts;
  for (Coord p : raw)
    keep_apart(pts, p, 1e-6);
  return geo::line_string(pts);
}

void cut_circles(const std::vector<CircleEntry>& circ, const SnakeCutOptions& o, SnakeWork& w) {
  std::vector<std::size_t> lone;
  for (std::vector<CircleEntry>& row : circle_rows(circ, o.row_tol)) {
    std::stable_sort(row.begin(), row.end(),
                     [](const CircleEntry& a, const CircleEntry& b) { return a.c.cx < b.c.cx; });
    auto finish = [&](const std::vector<CircleEntry>& chain) {
      if (chain.size() == 1) {
        lone.push_back(chain.front().index);
        return;
      }
      w.lines.push_back(circle_chain_path(chain));
      ++w.runs;
      for (const CircleEntry& e : chain)
        w.used.insert(e.index);
    };
    std::vector<CircleEntry> chain{row.front()};
    for (std::size_t j = 1; j < row.size(); ++j) {
      const SnakeCircle& prev = row[j - 1].c;
      const SnakeCircle& next = row[j].c;
      double gap = (next.cx - next.r) - (prev.cx + prev.r);
      if (-0.02 * prev.r <= gap && gap <= o.max_gap) {
        chain.push_back(row[j]);
      } else {
        finish(chain);
        chain = {row[j]};
      }
    }
    finish(chain);
  }
  w.left.insert(w.left.end(), lone.begin(), lone.end());
}

struct Segment {
  Coord a;
  Coord b;
};

using Intervals = std::vector<std::pair<double, double>>;

// Edge coordinates snap to a fixed 0.01 mm grid (halves to even), so values that snap apart
// stay apart however close they are.
double grid_key(double v) {
  return common::round_half_even(v / 0.01) * 0.01;
}

// Collinear intervals of one key sorted and joined across gaps up to max_gap.
Intervals merged(Intervals edges, double max_gap) {
  std::sort(edges.begin(), edges.end());
  Intervals out;
  std::pair<double, double> cur = edges.front();
  for (std::size_t j = 1; j < edges.size(); ++j) {
    auto [a, b] = edges[j];
    if (a - cur.second <= max_gap) {
      cur.second = std::max(cur.second, b);
    } else {
      out.push_back(cur);
      cur = {a, b};
    }
  }
  out.push_back(cur);
  return out;
}

double mean(const std::vector<double>& values) {
  double sum = 0.0;
  for (double v : values)
    sum += v;
  return sum / static_cast<double>(values.size());
}

// The edges of all rectangles merged into horizontal and vertical segments, each lying at the
// mean of the exact coordinates that snapped to its key.
struct GridEdges {
  std::vector<Segment> hl;
  std::vector<Segment> vl;
};

GridEdges grid_edges(const std::vector<RectEntry>& rect, double max_gap) {
  std::map<double, Intervals> hz;
  std::map<double, Intervals> vt;
  std::map<double, std::vector<double>> at_h;
  std::map<double, std::vector<double>> at_v;
  for (const RectEntry& e : rect) {
    for (double y : {e.b.y0, e.b.y1}) {
      hz[grid_key(y)].push_back({e.b.x0, e.b.x1});
      at_h[grid_key(y)].push_back(y);
    }
    for (double x : {e.b.x0, e.b.x1}) {
      vt[grid_key(x)].push_back({e.b.y0, e.b.y1});
      at_v[grid_key(x)].push_back(x);
    }
  }
  GridEdges g;
  for (const auto& [k, edges] : hz) {
    double y = mean(at_h.at(k));
    for (auto [a, b] : merged(edges, max_gap))
      g.hl.push_back({{a, y}, {b, y}});
  }
  for (const auto& [k, edges] : vt) {
    double x = mean(at_v.at(k));
    for (auto [a, b] : merged(edges, max_gap))
      g.vl.push_back({{x, a}, {x, b}});
  }
  return g;
}

// A clean grid shares enough edges to pay and has no segment running inside a rectangle.
bool clean_grid(const std::vector<RectEntry>& rect, const GridEdges& g, const Geometry& blocked) {
  double perim = 0.0;
  for (const RectEntry& e : rect)
    perim += 2 * ((e.b.x1 - e.b.x0) + (e.b.y1 - e.b.y0));
  double shared = 0.0;
  for (const std::vector<Segment>* segs : {&g.hl, &g.vl})
    for (const Segment& s : *segs)
      shared += _dist(s.a, s.b);
  if (!(g.hl.size() + g.vl.size() < 4 * rect.size() && shared < 0.9 * perim)) return false;
  for (const std::vector<Segment>* segs : {&g.hl, &g.vl})
    for (const Segment& s : *segs)
      if (geo::intersects(geo::line_string({s.a, s.b}), blocked)) return false;
  return true;
}

// Every other segment reversed, so the head zigzags instead of running back empty.
void append_zigzag(const std::vector<Segment>& segs, GeometryList& lines) {
  for (std::size_t j = 0; j < segs.size(); ++j) {
    const Segment& s = segs[j];
    lines.push_back(j % 2 == 0 ? geo::line_string({s.a, s.b}) : geo::line_string({s.b, s.a}));
  }
}

void cut_rectangles(const std::vector<RectEntry>& rect, double max_gap, SnakeWork& w) {
  if (rect.size() < 2) {
    for (const RectEntry& e : rect)
      w.left.push_back(e.id);
    return;
  }
  // Insets of the rectangles: a cut that enters one would spoil that part.
  GeometryList insets;
  for (const RectEntry& e : rect)
    insets.push_back(geo::buffer(geo::box(e.b), -0.01));
  Geometry blocked = geo::unary_union(insets);

  GridEdges g = grid_edges(rect, max_gap);
  if (clean_grid(rect, g, blocked)) {
    append_zigzag(g.hl, w.lines);
    append_zigzag(g.vl, w.lines);
    for (const RectEntry& e : rect)
      w.used.insert(e.id);
    ++w.runs;
    return;
  }
  RectRows rows = _rect_rows(rect, max_gap, blocked);
  w.lines.insert(w.lines.end(), rows.out.begin(), rows.out.end());
  w.runs += rows.n;
  std::set<std::size_t> lone(rows.lone.begin(), rows.lone.end());
  for (const RectEntry& e : rect)
    if (!lone.contains(e.id)) w.used.insert(e.id);
  w.left.insert(w.left.end(), rows.lone.begin(), rows.lone.end());
}

}  // namespace

ToolReport snake_cut(const GeometryList& parts, const SnakeCutOptions& options) {
  std::vector<CircleEntry> circ;
  std::vector<RectEntry> rect;
  SnakeWork w;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (auto c = _snake_circle(parts[i]))
      circ.push_back({i, *c});
    else if (auto b = _snake_rect(parts[i]))
      rect.push_back({i, *b});
    else
      w.left.push_back(i);
  }
  cut_circles(circ, options, w);
  cut_rectangles(rect, options.max_gap, w);

  std::sort(w.left.begin(), w.left.end());
  long long circles = std::count_if(circ.begin(), circ.end(),
                                    [&](const CircleEntry& e) { return w.used.contains(e.index); });
  long long rects = std::count_if(rect.begin(), rect.end(),
                                  [&](const RectEntry& e) { return w.used.contains(e.id); });
  double len_before = 0.0;
  for (std::size_t i : w.used)
    len_before += parts[i].length();
  double len_after = 0.0;
  for (const Geometry& line : w.lines)
    len_after += line.length();
  std::vector<std::size_t> used(w.used.begin(), w.used.end());

  return ToolReport{
      {"lines", ReportValue::list_of(w.lines)},
      {"used", ReportValue::list_of(used)},
      {"left", ReportValue::list_of(w.left)},
      {"circles", circles},
      {"rects", rects},
      {"runs", w.runs},
      {"pen_before", used.size()},
      {"pen_after", w.lines.size()},
      {"len_before", len_before},
      {"len_after", len_after},
  };
}

}  // namespace kd_tools
