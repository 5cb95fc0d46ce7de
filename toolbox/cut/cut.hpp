#pragma once

// Cut planning: holding tabs, cut routes, plot and cut time, cut order (cut_planning.hpp) and
// snake cutting of rows of small round and rectangular parts (snake_cut.hpp). Include the
// header you use.
