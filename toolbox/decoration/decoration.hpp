#pragma once

// Decoration: rhinestone templates (the stone spacing test in stone_spacing.hpp, fit
// analysis, dense packing, concentric rows), stamps, circle filling, tessellation cells and
// lattices, placement matrices, placement along a path, random scatter and cast shadows. One
// header per group of tools in this folder; include the one you use.
