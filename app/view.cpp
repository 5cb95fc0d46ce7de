/*
 * Computes where and how large the layout view draws things, and shortens labels to fit, keeping
 * no state between calls. A sheet's length comes from drawn_length, and drawable must hold before
 * fit_sheet, which divides by both sides. The transform from fit_sheet goes into zoom_about, whose
 * zoom and pan are meant for the next fit_sheet call with the same sheet and canvas size. Names
 * are split into whole characters first, so no cut falls inside a UTF-8 sequence.
 */
#include "app/view.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/constants.hpp"
#include "common/numbers.hpp"
#include "common/text.hpp"

namespace twk_app {

namespace {

constexpr const char* ELLIPSIS = "\u2026";

// A text as its characters, each the bytes of one code point (or one byte of an invalid
// sequence, which stays as it was).
using Chars = std::vector<std::string_view>;

// The pieces are views into `text`, which must outlive them.
Chars chars_of(std::string_view text) {
  Chars out;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t size = common::utf8_next(text, pos).size;
    out.push_back(text.substr(pos, size));
    pos += size;
  }
  return out;
}

std::string join(const Chars& chars, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i)
    out += chars[i];
  return out;
}

bool is_sep(std::string_view c) {
  // strchr also finds the terminating zero of SEPS, so a zero byte is ruled out first.
  return c.size() == 1 && c[0] != '\0' && std::strchr(SEPS, c[0]) != nullptr;
}

double floor_side(double side) {
  return std::max(side, MIN_CANVAS);
}

// Characters that every name shares at its front (from_back false) or at its back.
std::size_t common_run(const std::vector<Chars>& names, bool from_back) {
  // The list must not be empty. The shortest name bounds the run, which keeps both index forms in
  // `at` within every name.
  std::size_t run = names.front().size();
  for (const Chars& n : names)
    run = std::min(run, n.size());
  for (std::size_t i = 0; i < run; ++i) {
    auto at = [&](const Chars& n) { return from_back ? n[n.size() - 1 - i] : n[i]; };
    for (const Chars& n : names)
      if (at(n) != at(names.front())) return i;
  }
  return run;
}

}  // namespace

double drawn_length(const twk_core::Settings& settings, const twk_core::Sheet& sheet) {
  if (settings.sheet_length > 0) return settings.sheet_length;
  return std::max(sheet.used_length, 1.0);
}

bool drawable(double L, double W) {
  return std::isfinite(L) && std::isfinite(W) && L > 0 && W > 0;
}

Transform fit_sheet(double L, double W, double cw, double ch, double zoom,
                    std::pair<double, double> pan) {
  cw = floor_side(cw);
  ch = floor_side(ch);
  // The floor of 50 leaves at least 10 pixels after the border, so the scale stays positive.
  double k = std::min((cw - 40) / L, (ch - 40) / W) * zoom;
  return {.ox = (cw - L * k) / 2 + pan.first, .oy = (ch - W * k) / 2 + pan.second, .k = k, .W = W};
}

std::optional<ZoomStep> zoom_about(const Transform& xf, double zoom, int delta, double x,
                                   double y, double L, double cw, double ch) {
  double f = delta > 0 ? 1.25 : 0.8;
  double z = std::min(std::max(zoom * f, MIN_ZOOM), MAX_ZOOM);
  // The factor after clamping: from zoom 180 a step in stops at 200, so f is 1.11 rather than
  // 1.25.
  f = z / zoom;
  if (std::fabs(f - 1) < 1e-09) return std::nullopt;
  if (z == MIN_ZOOM) return ZoomStep{.zoom = z, .pan = {0.0, 0.0}};
  // The origin that keeps the sheet point under the pointer in place, as a shift from the
  // centred position at the new scale.
  double nox = x - (x - xf.ox) * f;
  // With y = 300, xf.oy = 100 and f = 1.25 the origin moves to 50.
  double noy = y - (y - xf.oy) * f;
  double nk = xf.k * f;
  cw = floor_side(cw);
  ch = floor_side(ch);
  return ZoomStep{.zoom = z, .pan = {nox - (cw - L * nk) / 2, noy - (ch - xf.W * nk) / 2}};
}

double reduce_degrees(double angle) {
  // fmod keeps the sign of the angle: -450 gives -90, then 270.
  double r = std::fmod(angle, 360.0);
  if (r < 0) r += 360.0;
  return r >= 360.0 ? 0.0 : r;
}

Grid overview_grid(std::size_t n, double cw, double ch) {
  cw = floor_side(cw);
  ch = floor_side(ch);
  double count = static_cast<double>(n);
  double ideal = common::round_half_even(std::sqrt(count * cw / ch));
  double widest = std::floor((cw - 20) / MIN_CELL_W);
  // For 12 parts on 800 × 600, ideal is 4 and widest 6, giving 4 columns and 3 rows. The outer max
  // keeps one column when n is 0 or the canvas is narrower than a cell, so nothing divides by
  // zero.
  int cols = static_cast<int>(std::max(1.0, std::min({count, ideal, widest})));
  int rows = std::max(1, static_cast<int>((n + cols - 1) / cols));
  return {.cols = cols,
          .rows = rows,
          .cell_w = (cw - 20) / cols,
          .cell_h = std::max((ch - 20) / rows, MIN_CELL_H)};
}

std::vector<std::string> short_names(const std::vector<std::string>& names) {
  if (names.size() < 2) return names;
  std::vector<Chars> split;
  for (const std::string& n : names)
    split.push_back(chars_of(n));
  const Chars& first = split.front();
  // Cut the shared ends back to a separator, so that no word is cut in two.
  std::size_t pre = common_run(split, false);
  // Looking at the first name is enough, as the run is the same in all of them.
  while (pre > 0 && !is_sep(first[pre - 1]))
    --pre;
  std::size_t suf = common_run(split, true);
  while (suf > 0 && !is_sep(first[first.size() - suf]))
    --suf;

  std::vector<std::string> out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const Chars& c = split[i];
    std::size_t from = 0, to = c.size();
    // The shared ends can overlap in a short name: "a-b-c" and "a-b-b-c" share four characters at
    // each end. Such a name is left uncut, since `from` would otherwise pass `to`.
    if (pre + suf < c.size()) {
      from = pre;
      to = c.size() - suf;
    }
    while (from < to && is_sep(c[from]))
      ++from;
    while (to > from && is_sep(c[to - 1]))
      --to;
    out.push_back(from == to ? names[i] : join(c, from, to));
  }
  return out;
}

std::string elide(std::string_view text, const Measure& measure, double width) {
  if (measure(text) <= width) return std::string(text);
  Chars c = chars_of(text);
  auto cut = [&](std::size_t keep) {
    std::size_t head = (keep + 1) / 2;
    return join(c, 0, head) + ELLIPSIS + join(c, c.size() - (keep - head), c.size());
  };
  std::size_t lo = 0, hi = c.size();
  while (lo < hi) {
    // Rounding up makes lo = mid advance when hi is lo + 1; rounding down would loop forever.
    std::size_t mid = (lo + hi + 1) / 2;
    if (measure(cut(mid)) <= width)
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo == 0 ? std::string(ELLIPSIS) : cut(lo);
}

}  // namespace twk_app
