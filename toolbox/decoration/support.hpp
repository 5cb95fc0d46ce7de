#pragma once

// Small routines that several decoration tools share.

#include <string_view>

#include "toolbox/core/core.hpp"

namespace kd_tools {

// The members of a multi-part geometry or collection in stored order, else the geometry
// alone; nothing for a null geometry.
GeometryList _parts_of(const Geometry& g);

// a // b truncated to an integer, the floor division as a float divmod computes it, so that
// 1.0 // 0.1 is 9. A zero divisor throws std::domain_error (common::floor_div); a quotient
// that is not a number, or does not fit an integer, throws through trunc_int.
long long _floordiv_int(double a, double b);

// The most grid points a stone layout tests in one call (a grid fill, a lattice
// phase, the candidates of the dense packing); a larger grid is refused with
// std::invalid_argument before anything is built.
inline constexpr double RH_MAX_CANDIDATES = 10'000'000;

// The toolbox's count cap with RH_MAX_CANDIDATES points.
inline void check_candidates(double n, std::string_view what) {
  check_count(n, what, RH_MAX_CANDIDATES, "candidate points");
}

}  // namespace kd_tools
