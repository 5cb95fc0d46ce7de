#include <cctype>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "common/numbers.hpp"
#include "import/svg_geom.hpp"
#include "platform/svg_units.hpp"

namespace kd_geom {

namespace detail {

namespace {

bool is_command(char c) {
  return c != '\0' && std::strchr("MmLlHhVvCcSsQqTtAaZz", c) != nullptr;
}

}  // namespace

std::optional<PathToken> PathTokenizer::search(std::string_view text, std::size_t pos) const {
  for (; pos < text.size(); ++pos) {
    if (is_command(text[pos])) return PathToken{pos, 1, true};
    if (std::size_t n = platform::svg_number_length(text, pos)) return PathToken{pos, n, false};
  }
  return std::nullopt;
}

std::vector<std::string_view> PathTokenizer::findall(std::string_view text) const {
  std::vector<std::string_view> out;
  for (auto t = search(text, 0); t; t = search(text, t->pos + t->len))
    out.push_back(text.substr(t->pos, t->len));
  return out;
}

}  // namespace detail

namespace {

// Raised inside the reader when the data stops making sense; never leaves this file.
struct BadData {};

bool finite(Point p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

class PathReader {
 public:
  PathReader(std::string_view d, int steps) : d_(d), steps_(steps) {}

  std::vector<Piece> read();

 private:
  // The next number token, consumed; a letter or the end of the data is bad data.
  double num();
  // One arc flag: a single "0" or "1" character, so that "011" reads as the flags 0 and 1
  // followed by the number 1, as minified drawings write them.
  bool flag();
  Point pair(Point offset) {
    double px = num() + offset.x;
    double py = num() + offset.y;
    return {px, py};
  }
  void segment(char C, bool rel);
  void close();
  void finish_open();
  void append(const Contour& points);
  void cubic(Point p1, Point p2, Point p3);
  void quadratic(Point p1, Point p2);

  std::string_view d_;
  int steps_;
  std::size_t pos_ = 0;
  char cmd_ = 0;
  std::vector<Piece> out_;
  Contour cur_;
  Point at_;     // current point
  Point start_;  // start of the current sub-path
  Point lc_;     // second control point of the last C or S
  Point lq_;     // control point of the last Q or T
  char prev_ = 0;
};

double PathReader::num() {
  auto t = detail::TOK.search(d_, pos_);
  if (!t || t->letter) throw BadData{};
  // A number beyond the range of a double is as unreadable as a missing one.
  auto v = common::try_parse_float(d_.substr(t->pos, t->len));
  if (!v) throw BadData{};
  pos_ = t->pos + t->len;
  return *v;
}

bool PathReader::flag() {
  auto t = detail::TOK.search(d_, pos_);
  if (!t || t->letter) throw BadData{};
  char c = d_[t->pos];
  if (c != '0' && c != '1') throw BadData{};
  pos_ = t->pos + 1;
  return c == '1';
}

void PathReader::append(const Contour& points) {
  for (Point p : points)
    if (!finite(p)) throw BadData{};
  cur_.insert(cur_.end(), points.begin(), points.end());
}

void PathReader::cubic(Point p1, Point p2, Point p3) {
  Point p0 = at_;
  Contour pts;
  for (int k = 1; k <= steps_; ++k) {
    double t = static_cast<double>(k) / static_cast<double>(steps_);
    double u = 1.0 - t;
    double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
    pts.push_back({w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x,
                   w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y});
  }
  append(pts);
  lc_ = p2;
  at_ = p3;
}

void PathReader::quadratic(Point p1, Point p2) {
  Point p0 = at_;
  Contour pts;
  for (int k = 1; k <= steps_; ++k) {
    double t = static_cast<double>(k) / static_cast<double>(steps_);
    double u = 1.0 - t;
    double w0 = u * u, w1 = 2 * u * t, w2 = t * t;
    pts.push_back({w0 * p0.x + w1 * p1.x + w2 * p2.x, w0 * p0.y + w1 * p1.y + w2 * p2.y});
  }
  append(pts);
  lq_ = p1;
  at_ = p2;
}

void PathReader::close() {
  if (!cur_.empty()) out_.push_back({std::move(cur_), true});
  // A drawing command after the close starts its contour at the sub-path's start. As a
  // contour of one point it is dropped when nothing is drawn from it.
  cur_ = {start_};
  at_ = start_;
  prev_ = 'Z';
}

void PathReader::finish_open() {
  if (!cur_.empty()) out_.push_back({std::move(cur_), false});
  cur_.clear();
}

void PathReader::segment(char C, bool rel) {
  const Point o = rel ? at_ : Point{0.0, 0.0};
  switch (C) {
    case 'M': {
      Point n = pair(o);
      if (!finite(n)) throw BadData{};
      finish_open();
      cur_ = {n};
      at_ = start_ = n;
      cmd_ = rel ? 'l' : 'L';
      break;
    }
    case 'L': {
      Point n = pair(o);
      append({n});
      at_ = n;
      break;
    }
    case 'H': {
      Point n{num() + o.x, at_.y};
      append({n});
      at_ = n;
      break;
    }
    case 'V': {
      Point n{at_.x, num() + o.y};
      append({n});
      at_ = n;
      break;
    }
    case 'C': {
      Point p1 = pair(o);
      Point p2 = pair(o);
      Point p3 = pair(o);
      cubic(p1, p2, p3);
      break;
    }
    case 'S': {
      Point p2 = pair(o);
      Point p3 = pair(o);
      Point p1 = (prev_ == 'C' || prev_ == 'S') ? Point{2 * at_.x - lc_.x, 2 * at_.y - lc_.y} : at_;
      cubic(p1, p2, p3);
      break;
    }
    case 'Q': {
      Point p1 = pair(o);
      Point p2 = pair(o);
      quadratic(p1, p2);
      break;
    }
    case 'T': {
      Point p2 = pair(o);
      Point p1 = (prev_ == 'Q' || prev_ == 'T') ? Point{2 * at_.x - lq_.x, 2 * at_.y - lq_.y} : at_;
      quadratic(p1, p2);
      break;
    }
    case 'A': {
      double rx = num();
      double ry = num();
      double phi = num();
      bool fa = flag();
      bool fs = flag();
      Point n = pair(o);
      Contour pts;
      try {
        pts = _arc_points(at_.x, at_.y, rx, ry, phi, fa ? 1.0 : 0.0, fs ? 1.0 : 0.0, n.x, n.y);
      } catch (const std::domain_error&) {
        throw BadData{};
      }
      append(pts);
      at_ = n;
      break;
    }
    case 'Z': {
      // Numbers after a close are skipped one by one, unread.
      auto t = detail::TOK.search(d_, pos_);
      pos_ = t->pos + t->len;
      break;
    }
  }
}

std::vector<Piece> PathReader::read() {
  try {
    while (auto t = detail::TOK.search(d_, pos_)) {
      if (t->letter) {
        cmd_ = d_[t->pos];
        pos_ = t->pos + 1;
        if (cmd_ == 'Z' || cmd_ == 'z') close();
        continue;
      }
      if (cmd_ == 0) {  // numbers before the first command
        pos_ = t->pos + t->len;
        continue;
      }
      const bool rel = std::islower(static_cast<unsigned char>(cmd_)) != 0;
      const char C = static_cast<char>(std::toupper(static_cast<unsigned char>(cmd_)));
      segment(C, rel);
      prev_ = C;
    }
  } catch (const BadData&) {
    // Keep what was read before.
  }
  finish_open();
  return std::move(out_);
}

std::vector<Piece> read_path(std::string_view d, double sc, int steps, std::size_t min_points) {
  std::vector<Piece> pieces = PathReader(d, steps).read();
  std::vector<Piece> out;
  for (Piece& p : pieces) {
    if (p.points.size() < min_points) continue;
    for (Point& q : p.points)
      q = {q.x * sc, q.y * sc};
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace

std::vector<Contour> _path_contours(std::string_view d, double sc, int steps) {
  std::vector<Contour> out;
  for (Piece& p : read_path(d, sc, steps, 3))
    out.push_back(std::move(p.points));
  return out;
}

std::vector<Piece> _path_contours(std::string_view d, double sc, int steps, WithClosed) {
  return read_path(d, sc, steps, 2);
}

std::vector<Piece> _path_contours(std::string_view d, double sc, WithClosed) {
  return read_path(d, sc, 16, 2);
}

}  // namespace kd_geom
