#pragma once

// Estimating and quoting: the sign quote with its price lists, sign measures and material
// purchases, weight, measure and cost of parts, and the check before cutting. One header per
// group of tools in this folder; include the one you use.
