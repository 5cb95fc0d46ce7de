#pragma once

#include <chrono>
#include <optional>
#include <stop_token>
#include <vector>

#include "optimizer/optimizer.hpp"

namespace optimizer::detail {

// Simplifies a counter-clockwise ring for the collision tests by steps that only ever add area:
// dropping a concave vertex, or replacing a convex edge by the corner where its neighbouring
// edges meet. A layout that keeps the simplified rings apart keeps the real ones apart too.
// Free steps (collinear points, notches below `free_area`) are always taken; beyond those the
// cheapest steps are taken until at most `max_points` remain. The bounding box never grows.
// The work grows about as n log n with the ring's points. Gives none when the deadline passes
// or a stop is requested first.
std::optional<std::vector<Point>> grow_simplify(
    std::vector<Point> ring, std::size_t max_points, double free_area,
    std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt,
    std::stop_token stop = {});

}  // namespace optimizer::detail
