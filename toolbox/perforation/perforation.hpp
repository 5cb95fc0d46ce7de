#pragma once

// Perforation: vent hole shapes and their profiles (the process-wide profile cache in
// vent_profiles.hpp), rail offset lines, hole-centre layouts, field controls, hole placement,
// the vent pattern tool, controls taken from drawings and the image field. One header per
// group of tools in this folder; include the one you use.
