#include "toolbox/estimate/cut_check.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/numbers.hpp"
#include "geometry/strtree.hpp"

namespace kd_tools {

namespace {

// Ends closer than this are one point: the contour is closed whatever its flag says.
constexpr double CLOSED_GAP = 1e-6;
// Trailing ring points this close to the first repeat it and are dropped.
constexpr double REPEAT_GAP = 0.001;

constexpr std::array<const char*, 6> KINDS{"open",  "almost_closed", "self_cross",
                                           "cross", "duplicate",     "tiny"};

// The counters and marks of one call.
class Findings {
 public:
  void count(std::string_view kind) { ++counts_[index_of(kind)]; }
  void mark(std::string_view kind, Coord at) {
    marks_.emplace_back(ReportValue::List{at.x, at.y, kind});
  }

  ToolReport counts() const {
    ToolReport out;
    for (std::size_t k = 0; k < KINDS.size(); ++k)
      out.set(KINDS[k], counts_[k]);
    return out;
  }
  ReportValue::List take_marks() { return std::move(marks_); }

 private:
  static std::size_t index_of(std::string_view kind) {
    return static_cast<std::size_t>(std::find(KINDS.begin(), KINDS.end(), kind) - KINDS.begin());
  }
  std::array<long long, KINDS.size()> counts_{};
  ReportValue::List marks_;
};

// Points of every contour, short ones too; also where a coordinate that is not a number is
// refused, before GEOS sees it.
void check_extent(const DrawingObject& object, std::size_t oi, double min_size, Findings& found) {
  std::optional<Bounds> b;
  for (const PointContour& c : object) {
    for (const Coord& p : c.points)
      if (!std::isfinite(p.x) || !std::isfinite(p.y))
        throw std::invalid_argument("cut_check: object " + std::to_string(oi) +
                                    " has a coordinate that is not a finite number");
    if (std::optional<Bounds> cb = geo::bounds_of(c.points)) b = b ? geo::united(*b, *cb) : *cb;
  }
  if (b && std::max(b->x1 - b->x0, b->y1 - b->y0) < min_size) {
    found.count("tiny");
    found.mark("tiny", {(b->x0 + b->x1) / 2, (b->y0 + b->y1) / 2});
  }
}

bool is_coord_char(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 'e' || c == '+';
}

// The first "[x y]" in a validity reason, each a run of digits, signs, points and "e".
std::optional<Coord> reason_location(std::string_view reason) {
  auto run_end = [&](std::size_t from) {
    std::size_t end = from;
    while (end < reason.size() && is_coord_char(reason[end]))
      ++end;
    return end;
  };
  for (std::size_t open = reason.find('['); open != std::string_view::npos;
       open = reason.find('[', open + 1)) {
    std::size_t x_end = run_end(open + 1);
    if (x_end == open + 1 || x_end >= reason.size() || reason[x_end] != ' ') continue;
    std::size_t y_end = run_end(x_end + 1);
    if (y_end == x_end + 1 || y_end >= reason.size() || reason[y_end] != ']') continue;
    auto x = common::try_parse_float(reason.substr(open + 1, x_end - open - 1));
    auto y = common::try_parse_float(reason.substr(x_end + 1, y_end - x_end - 1));
    if (x && y) return Coord{*x, *y};
    return std::nullopt;
  }
  return std::nullopt;
}

// The ring test of a closed contour; gives the cut line, closed again.
Geometry ring_line(geo::Coords ring, Findings& found) {
  while (ring.size() > 3 && _dist(ring.front(), ring.back()) <= REPEAT_GAP)
    ring.pop_back();
  // Three points that end on the first are a stroke out and back, too few corners to cross;
  // GEOS would not even take them for a ring.
  if (!(ring.size() == 3 && ring.front() == ring.back())) {
    Geometry poly = geo::polygon(ring);
    if (!poly.is_valid()) {
      std::string reason = poly.validity_reason();
      if (reason.find("Self-intersection") != std::string::npos) {
        found.count("self_cross");
        if (std::optional<Coord> at = reason_location(reason)) found.mark("self_cross", *at);
      }
    }
  }
  ring.push_back(ring.front());
  return geo::line_string(ring);
}

// Step one, object by object: its extent, then each contour's end gap and ring test. Fills
// the cut lines and their owners.
void examine_contours(const std::vector<DrawingObject>& objects, const CutCheckOptions& o,
                      Findings& found, GeometryList& lines, std::vector<std::size_t>& owners) {
  for (std::size_t oi = 0; oi < objects.size(); ++oi) {
    check_extent(objects[oi], oi, o.min_size, found);
    for (const PointContour& c : objects[oi]) {
      const geo::Coords& pts = c.points;
      if (pts.size() < 2) continue;
      const double gap = _dist(pts.front(), pts.back());
      const bool ring = c.closed || gap <= CLOSED_GAP;
      if (!ring) {
        const char* kind = gap <= o.close_tol ? "almost_closed" : "open";
        found.count(kind);
        found.mark(kind, pts.front());
        found.mark(kind, pts.back());
      }
      Geometry line = ring && pts.size() >= 3 ? ring_line(pts, found) : geo::line_string(pts);
      if (line.length() > 0) {
        lines.push_back(std::move(line));
        owners.push_back(oi);
      }
    }
  }
}

// The object as the union of its contours' open lines; empty without contours, null when GEOS
// cannot unite them.
Geometry object_shape(const DrawingObject& object) {
  GeometryList lines;
  for (const PointContour& c : object)
    if (c.points.size() >= 2) lines.push_back(geo::line_string(c.points));
  try {
    return geo::unary_union(lines);
  } catch (const geo::GeosError&) {
    return {};
  }
}

double largest_difference(const Bounds& a, const Bounds& b) {
  return std::max(
      {std::abs(a.x0 - b.x0), std::abs(a.y0 - b.y0), std::abs(a.x1 - b.x1), std::abs(a.y1 - b.y1)});
}

// A later object within dup_tol of an earlier one, by bounds and then by Hausdorff distance,
// is a duplicate; the first of a group finds all the others.
std::set<std::size_t> find_duplicates(const std::vector<DrawingObject>& objects, double dup_tol,
                                      Findings& found) {
  std::set<std::size_t> dups;
  if (objects.empty()) return dups;
  GeometryList shapes;
  for (const DrawingObject& object : objects)
    shapes.push_back(object_shape(object));
  GeometryList items = shapes;
  for (Geometry& g : items)
    if (g.is_null()) g = geo::point(0.0, 0.0);  // keeps tree positions equal to object indices
  const geo::StrTree tree(std::move(items));

  for (std::size_t i = 0; i < shapes.size(); ++i) {
    // Objects without contours have no bounds and find nothing.
    if (shapes[i].is_null() || shapes[i].is_empty() || dups.contains(i)) continue;
    const Bounds bi = shapes[i].bounds();
    for (std::size_t j : tree.query(shapes[i])) {
      if (j <= i || dups.contains(j) || shapes[j].is_null()) continue;
      if (largest_difference(bi, shapes[j].bounds()) > dup_tol) continue;
      std::optional<Coord> centre;
      try {
        if (geo::hausdorff_distance(shapes[i], shapes[j]) <= dup_tol)
          centre = geo::centroid(shapes[j]).xy();
      } catch (const geo::GeosError&) {
        continue;  // a pair GEOS cannot compare is no duplicate
      }
      if (!centre) continue;
      dups.insert(j);
      found.count("duplicate");
      found.mark("duplicate", *centre);
    }
  }
  return dups;
}

// Every pair of cut lines that meet, touching included, lines of duplicates left out.
void find_crossings(const GeometryList& lines, const std::vector<std::size_t>& owners,
                    const std::set<std::size_t>& dups, Findings& found) {
  if (lines.empty()) return;
  const geo::StrTree tree(lines);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (dups.contains(owners[i])) continue;
    for (std::size_t j : tree.query(lines[i])) {
      if (j <= i || dups.contains(owners[j])) continue;
      Geometry shared;
      try {
        if (!geo::intersects(lines[i], lines[j])) continue;
        shared = geo::intersection(lines[i], lines[j]);
      } catch (const geo::GeosError&) {
        continue;
      }
      found.count("cross");
      found.mark("cross", geo::point_on_surface(shared.is_empty() ? lines[i] : shared).xy());
    }
  }
}

}  // namespace

ToolReport cut_check(const std::vector<DrawingObject>& objects, const CutCheckOptions& options) {
  Findings found;
  GeometryList lines;
  std::vector<std::size_t> owners;
  examine_contours(objects, options, found, lines, owners);
  const std::set<std::size_t> dups = find_duplicates(objects, options.dup_tol, found);
  find_crossings(lines, owners, dups, found);
  return ToolReport{{"counts", found.counts()},
                    {"marks", found.take_marks()},
                    {"objects", objects.size()},
                    {"contours", lines.size()}};
}

}  // namespace kd_tools
