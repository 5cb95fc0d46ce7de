#include "optimizer/problem.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <numbers>

#include "optimizer/simplify.hpp"

namespace optimizer::detail {

namespace {

// The largest strip height, separation and extent of a ring: the collision tests square
// lengths, which must stay finite with room to spare.
constexpr double MOST = 1e150;

// Rings with more points are simplified (by growing them slightly) for the collision tests,
// whose cost grows with the product of the point counts of two shapes.
constexpr std::size_t MAX_POINTS = 48;

// Inscribed circles per item, and for items prepared in a hurry.
constexpr int CIRCLES = 10;
constexpr int HURRIED_CIRCLES = 3;

// A layout this close to the bound, relatively, counts as reaching it.
constexpr double BOUND_SHARE = 1e-7;

std::vector<double> orientations_of(const Item& item, const std::vector<Point>& ring) {
  if (item.allowed_orientations) {
    std::vector<double> out;
    for (double a : *item.allowed_orientations) {
      // An angle so large that it has no finite measure in radians counts as not finite.
      if (!std::isfinite(a * std::numbers::pi / 180.0))
        throw InvalidInput("item '" + item.id + "' has an orientation that is not a finite number");
      if (std::find(out.begin(), out.end(), a) == out.end()) out.push_back(a);
    }
    return out;
  }
  std::vector<double> out{0.0, 90.0, 180.0, 270.0};
  for (double a : min_area_rect_angles(ring)) {
    const bool known = std::any_of(out.begin(), out.end(), [a](double b) {
      const double d = std::abs(a - b);
      return std::min(d, 360.0 - d) < 1e-9;
    });
    if (!known) out.push_back(a);
  }
  return out;
}

// One item made ready for the search: its ring cleaned, moved near the origin when drawn far
// from it, and, when detailed, simplified; its inscribed circles and its shapes at the
// orientations that fit the strip.
ItemType prepare(const Item& item, std::size_t index, double height,
                 std::optional<std::chrono::steady_clock::time_point> deadline,
                 std::stop_token stop) {
  const std::string what = "shape of item '" + item.id + "'";
  if (item.demand <= 0) throw InvalidInput("item '" + item.id + "' has a demand below 1");
  std::vector<Point> ring = clean_ring(item.shape, what);
  ItemType type;
  type.item = index;
  const Box b = bounds(ring);
  if (!(b.x1 - b.x0 <= MOST && b.y1 - b.y0 <= MOST))
    throw InvalidInput(what + " is more than 1e150 across");
  // Coordinates far from the ring's own size would cost the collision tests their precision.
  const Point centre{b.x0 / 2 + b.x1 / 2, b.y0 / 2 + b.y1 / 2};  // halves first: no overflow
  if (std::hypot(centre.x, centre.y) > 2 * std::max(b.x1 - b.x0, b.y1 - b.y0)) {
    type.origin = centre;
    for (Point& q : ring)
      q = {q.x - centre.x, q.y - centre.y};
    // Moved, the points may round onto one another, or onto a line.
    ring = clean_ring(ring, what);
  }
  type.area = signed_area(ring);
  // Past the deadline the items left are prepared in a hurry: a ring of few points as it is, a
  // detailed one as its bounding box, and their circles from a coarse grid. So the preparation
  // of thousands of items keeps the time limit too.
  const bool late =
      stop.stop_requested() || (deadline && std::chrono::steady_clock::now() >= *deadline);
  // A ring that cannot be simplified in time is packed as its bounding box.
  const Box box = bounds(ring);
  const std::vector<Point> corners{
      {box.x0, box.y0}, {box.x1, box.y0}, {box.x1, box.y1}, {box.x0, box.y1}};
  std::vector<Point> coarse;
  if (!late)
    coarse = grow_simplify(ring, MAX_POINTS, 1e-5 * type.area, deadline, stop).value_or(corners);
  else
    coarse = ring.size() <= MAX_POINTS ? ring : corners;
  // The circles, the hull and the orientations that align the least rectangle guide the
  // search, so the coarse ring serves, and costs less.
  type.hull_area = signed_area(convex_hull(coarse));
  const std::vector<Circle> poles =
      inscribed_circles(coarse, late ? HURRIED_CIRCLES : CIRCLES, late);
  for (double a : orientations_of(item, coarse)) {
    Shape s = make_shape(coarse, ring, poles, a);
    if (y_high(s, height) >= y_low(s)) type.shapes.push_back(std::move(s));
  }
  return type;
}

}  // namespace

double layout_width(const Problem& p, const Layout& layout) {
  double w = 0;
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const Shape& s = p.types[p.pieces[i].type].shapes[layout[i].orient];
    w = std::max(w, s.box.x1 + layout[i].at.x);
  }
  return w;
}

bool at_bound(const Problem& p, const Layout& layout) {
  // Pieces that touch still keep the touch gap, each placement rounds a little, and the area
  // bound counts the tolerance at the strip's top edge as room.
  const double share = BOUND_SHARE + EDGE_TOLERANCE / p.height;
  const double slack = share * p.bound + p.touch * static_cast<double>(layout.size());
  return layout_width(p, layout) <= p.bound + slack;
}

StripPackingSolution to_solution(const StripPackingInstance& inst, const Problem& p,
                                 const Layout& layout) {
  StripPackingSolution sol;
  double area = 0;
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const ItemType& t = p.types[p.pieces[i].type];
    const Item& item = inst.items[t.item];
    // The item's own (0, 0) lies at -origin in the coordinates of its shapes. Adding 0.0 turns
    // a negative zero into a plain one for readers that print it.
    const double angle = t.shapes[layout[i].orient].angle;
    const Point shift = rotate(t.origin, angle);
    const Point at{layout[i].at.x - shift.x + 0.0, layout[i].at.y - shift.y + 0.0};
    sol.placed_items.push_back({item.id, angle, at});
    area += t.area;
  }
  sol.width = layout_width(p, layout);
  sol.density = sol.width > 0 ? area / (p.height * sol.width) : 0.0;
  return sol;
}

Problem make_problem(const StripPackingInstance& inst, const StripPackingConfig& cfg,
                     TaskPool& pool, std::optional<std::chrono::steady_clock::time_point> deadline,
                     std::stop_token stop) {
  if (!(inst.strip_height > 0 && inst.strip_height <= MOST))
    throw InvalidInput("strip height must be a number above 0 and at most 1e150");
  if (cfg.total_computation_time < 0) throw InvalidInput("time limit must not be negative");
  if (cfg.min_items_separation &&
      !(*cfg.min_items_separation >= 0 && *cfg.min_items_separation <= MOST))
    throw InvalidInput("item separation must be a number from 0 to 1e150");
  if (cfg.max_iterations && *cfg.max_iterations < 0)
    throw InvalidInput("iteration budget must not be negative");
  if (cfg.workers < 0) throw InvalidInput("number of workers must not be negative");

  Problem p;
  p.height = inst.strip_height;
  // Items are prepared in parallel; a refusal names the first faulty item, as in order.
  std::vector<ItemType> prepared(inst.items.size());
  std::vector<std::exception_ptr> failed(inst.items.size());
  pool.run(inst.items.size(), [&](std::size_t i) {
    try {
      prepared[i] = prepare(inst.items[i], i, p.height, deadline, stop);
    } catch (...) {
      failed[i] = std::current_exception();
    }
  });
  for (const std::exception_ptr& e : failed)
    if (e) std::rethrow_exception(e);
  // The longest strip any layout needs: every piece in a column of its own.
  double reach = p.height, sizes = 0;
  for (ItemType& type : prepared) {
    const Item& item = inst.items[type.item];
    if (type.shapes.empty()) continue;
    const int t = static_cast<int>(p.types.size());
    const Box& b = type.shapes[0].box;
    sizes += std::max(b.x1 - b.x0, b.y1 - b.y0) * item.demand;
    p.types.push_back(std::move(type));
    for (int k = 0; k < item.demand; ++k)
      p.pieces.push_back({t});
  }
  reach += sizes;
  // Shapes may poke past the top edge by half the edge tolerance.
  double area = 0;
  for (const Piece& piece : p.pieces) {
    const ItemType& type = p.types[static_cast<std::size_t>(piece.type)];
    area += type.area;
    double least = std::numeric_limits<double>::infinity();
    for (const Shape& s : type.shapes)
      least = std::min(least, s.box.x1 - s.box.x0);
    p.bound = std::max(p.bound, least);
  }
  p.bound = std::max(p.bound, area / (p.height + EDGE_TOLERANCE));
  const double separation = cfg.min_items_separation.value_or(0.0);
  if (separation > 0 && !p.pieces.empty()) {
    // Columns a separation apart must still place the pieces to a millionth of their mean size,
    // unless the pieces alone already take the strip that far.
    const double n = static_cast<double>(p.pieces.size());
    const double eps = std::numeric_limits<double>::epsilon();
    const double longest = reach + separation * n;
    if (!(longest * eps <= std::max(1e-6 * sizes / n, 2 * reach * eps)))
      throw InvalidInput(
          "item separation is too large: the strip's coordinates would lose "
          "precision");
  }
  p.touch = std::max(TOUCH_GAP, TOUCH_SHARE * reach);
  p.gap = std::max(p.touch, separation);
  std::stable_sort(p.pieces.begin(), p.pieces.end(), [&p](const Piece& a, const Piece& b) {
    return p.types[a.type].area > p.types[b.type].area;
  });
  return p;
}

}  // namespace optimizer::detail
