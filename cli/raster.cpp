#include "cli/raster.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <stdexcept>

#include "common/numbers.hpp"

namespace tw_raster {
namespace {

// Past this many cells of bounding box a part would take more memory than any roll is worth.
constexpr double MAX_BOX_CELLS = 4.0e7;

struct Edge {
  double x1, y1, x2, y2;
};

// A point computed on an edge, kept between the edge's ends: rounding must not move it past the
// raster origin or into a column the edge never reaches.
double within(double x, double a, double b) {
  return std::clamp(x, std::min(a, b), std::max(a, b));
}

// The cells of a part's bounding box, margin included, one byte each, column by column, so that
// the covered cells come out sorted without a sort.
class CellBox {
 public:
  CellBox(int cols, int rows, int margin)
      : cols_(cols + 2 * margin),
        rows_(rows + 2 * margin),
        margin_(margin),
        on_(static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_), 0) {}

  void add_span(int cy, int c0, int c1) {
    for (int cx = std::max(c0, 0); cx <= c1; ++cx)
      at(cx + margin_, cy + margin_) = 1;
  }

  // Every covered cell widens to the square of 2 * margin + 1 cells around it.
  void grow() {
    if (margin_ <= 0) return;
    std::vector<unsigned char> down(on_.size(), 0);
    for (int x = 0; x < cols_; ++x)
      for (int y = 0; y < rows_; ++y)
        if (at(x, y))
          for (int k = std::max(0, y - margin_); k <= std::min(rows_ - 1, y + margin_); ++k)
            down[index(x, k)] = 1;
    std::fill(on_.begin(), on_.end(), 0);
    for (int x = 0; x < cols_; ++x)
      for (int y = 0; y < rows_; ++y)
        if (down[index(x, y)])
          for (int k = std::max(0, x - margin_); k <= std::min(cols_ - 1, x + margin_); ++k)
            at(k, y) = 1;
  }

  std::vector<Cell> cells() const {
    std::vector<Cell> out;
    for (int x = 0; x < cols_; ++x)
      for (int y = 0; y < rows_; ++y)
        if (on_[index(x, y)]) out.push_back({x - margin_, y - margin_});
    return out;
  }

 private:
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(x) * static_cast<std::size_t>(rows_) +
           static_cast<std::size_t>(y);
  }
  unsigned char& at(int x, int y) { return on_[index(x, y)]; }
  bool at(int x, int y) const { return on_[index(x, y)] != 0; }

  int cols_, rows_, margin_;
  std::vector<unsigned char> on_;
};

// Columns of the crossings of one row's centre line, taken in pairs (even-odd).
void fill_row(CellBox& box, const std::vector<Edge>& edges, int cy, double step) {
  double yc = (cy + 0.5) * step;
  std::vector<double> xs;
  for (const Edge& e : edges) {
    if (e.y1 == e.y2) continue;
    if ((e.y1 <= yc && yc < e.y2) || (e.y2 <= yc && yc < e.y1)) {
      double t = (yc - e.y1) / (e.y2 - e.y1);
      xs.push_back(within(e.x1 + t * (e.x2 - e.x1), e.x1, e.x2));
    }
  }
  std::sort(xs.begin(), xs.end());
  for (std::size_t k = 0; k + 1 < xs.size(); k += 2)
    box.add_span(cy, static_cast<int>(std::floor(xs[k] / step)),
                 static_cast<int>(std::ceil(xs[k + 1] / step)));
}

// Every cell that the edge passes through: a row's band cut from the edge spans the columns
// between the x values at the band's two ends.
void trace_edge(CellBox& box, const Edge& e, double step) {
  double ylo = std::min(e.y1, e.y2);
  double yhi = std::max(e.y1, e.y2);
  int r0 = static_cast<int>(std::floor(ylo / step));
  int r1 = static_cast<int>(std::floor(yhi / step));
  for (int r = r0; r <= r1; ++r) {
    double xa = e.x1;
    double xb = e.x2;
    if (e.y1 != e.y2) {
      double band0 = std::max(ylo, r * step);
      double band1 = std::min(yhi, (r + 1) * step);
      double slope = (e.x2 - e.x1) / (e.y2 - e.y1);
      xa = within(e.x1 + (band0 - e.y1) * slope, e.x1, e.x2);
      xb = within(e.x1 + (band1 - e.y1) * slope, e.x1, e.x2);
    }
    box.add_span(r, static_cast<int>(std::floor(std::min(xa, xb) / step)),
                 static_cast<int>(std::floor(std::max(xa, xb) / step)));
  }
}

}  // namespace

Part rot(const Part& contours, double deg) {
  if (deg == 0) return contours;
  double a = deg * (std::numbers::pi / 180.0);
  double ca = std::cos(a);
  double sa = std::sin(a);
  Part out;
  out.reserve(contours.size());
  for (const Contour& c : contours) {
    Contour turned;
    turned.reserve(c.size());
    for (const Point& p : c)
      turned.push_back({p.x * ca - p.y * sa, p.x * sa + p.y * ca});
    out.push_back(std::move(turned));
  }
  return out;
}

RasterRecord rasterize(const Part& contours, double step, int grow) {
  if (!(step > 0.0)) throw std::invalid_argument("the cell size must be greater than 0");
  std::optional<geo::Bounds> extent = geo::bounds_of(contours);
  if (!extent) throw std::invalid_argument("a part without points cannot be rasterized");
  const auto [minx, miny, maxx, maxy] = *extent;
  double cols = (maxx - minx) / step + 1.0;
  double rows_box = (maxy - miny) / step + 1.0;
  // %g: six digits say enough, where a whole-number format would print hundreds of them.
  if (!(cols * rows_box <= MAX_BOX_CELLS))
    throw std::runtime_error(common::strprintf("a part of %g x %g mm is too large for %g mm cells",
                                               maxx - minx, maxy - miny, step));

  std::vector<Edge> edges;
  for (const Contour& c : contours)
    for (std::size_t i = 0; i < c.size(); ++i) {
      const Point& a = c[i];
      const Point& b = c[(i + 1) % c.size()];
      edges.push_back({a.x - minx, a.y - miny, b.x - minx, b.y - miny});
    }

  int rows = static_cast<int>(std::ceil((maxy - miny) / step)) + 1;
  // A span's ceiling may reach one column past the last point.
  int ncols = static_cast<int>(std::ceil((maxx - minx) / step)) + 2;
  CellBox box(ncols, rows, std::max(grow, 0));
  for (int cy = 0; cy < rows; ++cy)
    fill_row(box, edges, cy, step);
  for (const Edge& e : edges)
    trace_edge(box, e, step);
  box.grow();
  std::vector<Cell> cells = box.cells();

  RasterRecord record;
  for (const Cell& c : cells) {
    record.w = std::max(record.w, c.cx + 1);
    record.h = std::max(record.h, c.cy + 1);
  }
  record.cells = std::move(cells);
  return record;
}

}  // namespace tw_raster
