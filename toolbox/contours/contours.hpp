#pragma once

// Contour editing and drawing repair: offsetting and dip closing, simplifying, corner
// statistics, duplicate and double-edge removal, path joining, centre lines, the repair
// planner and its application, open-end marking, corner processing and fillets. One header
// per group of tools in this folder; include the one you use.
