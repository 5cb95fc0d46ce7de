#pragma once

// Jobs whose pieces can fill the strip completely: a sheet cut into parts, panels whose sizes add
// up to the strip. The search by overlap finds such a layout only by luck, as the last
// millimetres need every piece in its one place; this puts the pieces together corner by corner
// instead, as one does a jigsaw puzzle.

#include <chrono>
#include <cstdint>
#include <optional>
#include <stop_token>

#include "optimizer/problem.hpp"

namespace optimizer::detail {

// A layout that fills the strip up to the length of the pieces' area over its height, with the
// pieces kept the touch gap apart; none when the pieces do not fill it that way (or a separation
// is asked for, or the work ends first). The work ends after `nodes` pieces tried in place, at
// the deadline or at a stop, whichever comes first.
std::optional<Layout> exact_fit(const Problem& p, std::int64_t nodes,
                                std::optional<std::chrono::steady_clock::time_point> deadline,
                                std::stop_token stop);

}  // namespace optimizer::detail
