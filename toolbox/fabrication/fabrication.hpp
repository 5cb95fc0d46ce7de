#pragma once

// Production geometry for signs and panels: finger joints, slat boxes, cassettes, bending and
// unfolding, door panels, polyline fillets and splits, neon layouts, dimension lines, part
// frames, colour layers and smart trim, mounting holes, return strips, eyelets, LED layouts,
// node holes and weeding. One header per group of tools in this folder; include the one you
// use.
