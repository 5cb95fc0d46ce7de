#pragma once

#include <cstddef>
#include <functional>

// Spreading independent geometry work of one drawing over the cores.
namespace twk_dxf {

// Threads a drawing's work may use when the caller leaves it to the machine: one per core.
unsigned default_threads();

// Calls work(i) for every i in [0, count) on at most `threads` threads (0: default_threads()),
// the calling thread among them, and returns when every call is done. A call may write only
// what belongs to its i; geometry made elsewhere may be read, each thread having its own GEOS
// context. Short lists are worked through on the calling thread alone. When calls throw, the
// exception of the lowest i is passed on, the one a loop in order would have met first.
void for_each_index(std::size_t count, unsigned threads,
                    const std::function<void(std::size_t)>& work);

}  // namespace twk_dxf
