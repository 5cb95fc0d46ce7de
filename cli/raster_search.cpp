#include "cli/raster_search.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>

#include "common/numbers.hpp"
#include "common/random.hpp"

namespace tw_raster {

Grid grid_of(const Settings& settings) {
  Grid grid;
  grid.H = std::max(1, static_cast<int>(common::floor_div(settings.roll_width, settings.step)));
  if (settings.roll_len > 0)
    grid.Lcells = static_cast<int>(common::floor_div(settings.roll_len, settings.step));
  return grid;
}

int grow_of(const Settings& settings) {
  if (!(settings.gap > 0)) return 0;
  return static_cast<int>(std::ceil(settings.gap / 2 / settings.step));
}

namespace {

// The longest run of cells of every column, and where it starts.
void find_runs(Variant& v, const std::vector<Cell>& cells) {
  v.runs.assign(v.masks.size(), 0);
  v.run_starts.assign(v.masks.size(), 0);
  int run = 0;
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const Cell& c = cells[k];
    bool continues = k > 0 && cells[k - 1].cx == c.cx && cells[k - 1].cy + 1 == c.cy;
    run = continues ? run + 1 : 1;
    std::size_t col = static_cast<std::size_t>(c.cx - v.min_cx);
    if (run > v.runs[col]) {
      v.runs[col] = run;
      v.run_starts[col] = c.cy - run + 1;
    }
  }
  v.run_order.resize(v.runs.size());
  std::iota(v.run_order.begin(), v.run_order.end(), 0);
  std::stable_sort(v.run_order.begin(), v.run_order.end(),
                   [&](int a, int b) { return v.runs[a] > v.runs[b]; });
}

}  // namespace

Variant make_variant(int ang, RasterRecord raster) {
  Variant v;
  v.ang = ang;
  const std::vector<Cell>& cells = raster.cells;
  if (!cells.empty()) {
    v.min_cx = cells.front().cx;  // cells are sorted by column first
    v.min_cy = cells.front().cy;
    for (const Cell& c : cells)
      v.min_cy = std::min(v.min_cy, c.cy);
    std::size_t words = static_cast<std::size_t>(raster.h - v.min_cy + 63) / 64;
    v.masks.assign(static_cast<std::size_t>(raster.w - v.min_cx),
                   std::vector<std::uint64_t>(words, 0));
    for (const Cell& c : cells) {
      std::size_t bit = static_cast<std::size_t>(c.cy - v.min_cy);
      v.masks[static_cast<std::size_t>(c.cx - v.min_cx)][bit >> 6] |= std::uint64_t{1}
                                                                      << (bit & 63);
    }
    find_runs(v, cells);
  }
  v.raster = std::move(raster);
  return v;
}

std::size_t Occupancy::column_index(int col) const {
  if (col < -margin_) throw std::logic_error("grid column below the margin");
  return static_cast<std::size_t>(col + margin_);
}

bool Occupancy::occupied(int col, int row) const {
  std::size_t c = column_index(col);
  if (c >= cols_.size() || row < -margin_) return false;
  std::size_t r = static_cast<std::size_t>(row + margin_);
  const std::vector<std::uint64_t>& bits = cols_[c].bits;
  return (r >> 6) < bits.size() && ((bits[r >> 6] >> (r & 63)) & 1u);
}

void Occupancy::mark(int col, int row) {
  std::size_t c = column_index(col);
  if (row < -margin_) throw std::logic_error("grid row below the margin");
  std::size_t r = static_cast<std::size_t>(row + margin_);
  if (c >= cols_.size()) cols_.resize(c + 1);
  std::vector<std::uint64_t>& bits = cols_[c].bits;
  if ((r >> 6) >= bits.size()) bits.resize((r >> 6) + 1, 0);
  bits[r >> 6] |= std::uint64_t{1} << (r & 63);
  cols_[c].free_below.clear();
}

std::uint64_t Occupancy::rows_from(int col, int row) const {
  std::size_t c = column_index(col);
  if (row < -margin_) throw std::logic_error("grid row below the margin");
  if (c >= cols_.size()) return 0;
  const std::vector<std::uint64_t>& bits = cols_[c].bits;
  std::size_t start = static_cast<std::size_t>(row + margin_);
  std::size_t word = start >> 6;
  unsigned shift = static_cast<unsigned>(start & 63);
  std::uint64_t low = word < bits.size() ? bits[word] >> shift : 0;
  std::uint64_t high = shift != 0 && word + 1 < bits.size() ? bits[word + 1] << (64 - shift) : 0;
  return low | high;
}

const Occupancy::Column& Occupancy::known(std::size_t c) const {
  const Column& col = c < cols_.size() ? cols_[c] : empty_;
  if (col.free_below.empty()) {
    std::size_t window = static_cast<std::size_t>(rows_ + margin_);
    col.free_below.assign(window, 0);
    col.run = 0;
    int below = 0;
    for (std::size_t r = window; r-- > 0;) {
      bool taken = (r >> 6) < col.bits.size() && ((col.bits[r >> 6] >> (r & 63)) & 1u);
      below = taken ? 0 : below + 1;
      col.free_below[r] = below;
      col.run = std::max(col.run, below);
    }
  }
  return col;
}

int Occupancy::free_run(int col) const {
  return known(column_index(col)).run;
}

const std::vector<int>& Occupancy::free_below(int col) const {
  return known(column_index(col)).free_below;
}

namespace {

bool columns_may_fit(const Occupancy& occ, const Variant& v, int gx) {
  for (int k : v.run_order)
    if (occ.free_run(gx + v.min_cx + k) < v.runs[static_cast<std::size_t>(k)]) return false;
  return true;
}

bool is_free(const Occupancy& occ, const Variant& v, int gx, int gy) {
  for (int k : v.run_order) {
    const std::vector<std::uint64_t>& mask = v.masks[static_cast<std::size_t>(k)];
    for (std::size_t j = 0; j < mask.size(); ++j)
      if (mask[j] &&
          (occ.rows_from(gx + v.min_cx + k, gy + v.min_cy + static_cast<int>(64 * j)) & mask[j]))
        return false;
  }
  return true;
}

void mark_all(Occupancy& occ, const Variant& v, int gx, int gy) {
  for (const Cell& c : v.raster.cells)
    occ.mark(gx + c.cx, gy + c.cy);
}

}  // namespace

std::optional<Position> try_place(Occupancy& occ, int cur_front, const Variant& variant,
                                  const Grid& grid) {
  const RasterRecord& r = variant.raster;
  if (r.h > grid.H) return std::nullopt;
  int lim = grid.Lcells ? *grid.Lcells - r.w : cur_front + r.w + 2;
  if (lim < 0) return std::nullopt;
  // The tallest runs of the variant, tested first at every row: a run needs as many free rows
  // below its first cell.
  constexpr std::size_t QUICK = 3;
  std::size_t quick = std::min(QUICK, variant.run_order.size());
  for (int gx = 0; gx <= lim; ++gx) {
    if (!columns_may_fit(occ, variant, gx)) continue;
    const std::vector<int>* below[QUICK] = {};
    for (std::size_t q = 0; q < quick; ++q)
      below[q] = &occ.free_below(gx + variant.min_cx + variant.run_order[q]);
    for (int gy = 0; gy <= grid.H - r.h; ++gy) {
      bool may_fit = true;
      for (std::size_t q = 0; q < quick && may_fit; ++q) {
        std::size_t k = static_cast<std::size_t>(variant.run_order[q]);
        long row = static_cast<long>(gy) + variant.run_starts[k] + occ.margin();
        if (row >= 0 && row < static_cast<long>(below[q]->size()))
          may_fit = (*below[q])[static_cast<std::size_t>(row)] >= variant.runs[k];
      }
      if (may_fit && is_free(occ, variant, gx, gy)) {
        mark_all(occ, variant, gx, gy);
        return Position{gx, gy};
      }
    }
  }
  return std::nullopt;
}

double area(const Part& ctrs) {
  std::optional<geo::Bounds> box = geo::bounds_of(ctrs);
  if (!box) throw std::invalid_argument("a part without points has no size");
  return (box->x1 - box->x0) * (box->y1 - box->y0);
}

namespace {

struct PartVariants {
  std::vector<Variant> list;
  bool unfit = false;
};

PartVariants variants_of(const Part& part, const Settings& settings, const Grid& grid, int grow) {
  PartVariants out;
  for (int ang : settings.rotations) {
    RasterRecord r = rasterize(rot(part, ang), settings.step, grow);
    if (r.h <= grid.H && (!grid.Lcells || r.w <= *grid.Lcells))
      out.list.push_back(make_variant(ang, std::move(r)));
  }
  if (out.list.empty()) {
    out.list.push_back(make_variant(0, rasterize(rot(part, 0), settings.step, grow)));
    out.unfit = true;
  }
  return out;
}

struct Pass {
  PlacementRecord placement;
  int nsheets = 1;
  int maxfront = 0;
};

Pass run_pass(const std::vector<std::size_t>& order, const std::vector<PartVariants>& variants,
              const Grid& grid, int grow) {
  std::vector<Occupancy> sheets{Occupancy(grid.H, grow)};
  std::vector<int> fronts{0};
  Pass pass;
  for (std::size_t i : order) {
    bool placed = false;
    std::size_t open = sheets.size();
    for (std::size_t s = 0; s < open && !placed; ++s) {
      for (const Variant& v : variants[i].list) {
        std::optional<Position> pos = try_place(sheets[s], fronts[s], v, grid);
        if (!pos) continue;
        pass.placement[i] = {static_cast<int>(s), pos->gx, pos->gy, v.ang};
        fronts[s] = std::max(fronts[s], pos->gx + v.raster.w);
        placed = true;
        break;
      }
    }
    if (placed) continue;
    const Variant& v = variants[i].list.front();
    sheets.emplace_back(grid.H, grow);
    mark_all(sheets.back(), v, 0, 0);
    fronts.push_back(v.raster.w);
    pass.placement[i] = {static_cast<int>(open), 0, 0, v.ang};
  }
  pass.nsheets = static_cast<int>(sheets.size());
  pass.maxfront = *std::max_element(fronts.begin(), fronts.end());
  return pass;
}

}  // namespace

NestResult nest(const Parts& parts, const Settings& settings) {
  Grid grid = grid_of(settings);
  int grow = grow_of(settings);

  std::vector<PartVariants> variants;
  variants.reserve(parts.size());
  for (const Part& part : parts)
    variants.push_back(variants_of(part, settings, grid, grow));

  std::vector<double> areas;
  for (const Part& part : parts)
    areas.push_back(area(part));
  std::vector<std::size_t> base(parts.size());
  std::iota(base.begin(), base.end(), 0);
  std::stable_sort(base.begin(), base.end(),
                   [&](std::size_t a, std::size_t b) { return areas[a] > areas[b]; });

  common::Random rng(1);
  std::optional<Pass> best;
  std::int64_t best_score = 0;
  for (int pi = 0; pi < std::max(1, settings.passes); ++pi) {
    std::vector<std::size_t> order = base;
    if (pi > 0) rng.shuffle(order);
    Pass pass = run_pass(order, variants, grid, grow);
    std::int64_t score = std::int64_t{pass.nsheets} * 1000000000 + pass.maxfront;
    if (!best || score < best_score) {
      best = std::move(pass);
      best_score = score;
    }
  }

  NestResult result{std::move(best->placement), best->nsheets, best->maxfront, {}};
  for (std::size_t i = 0; i < variants.size(); ++i)
    if (variants[i].unfit) result.unfit.push_back(i);
  return result;
}

}  // namespace tw_raster
