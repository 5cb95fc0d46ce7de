#pragma once

// A walk over a read DXF document that touches every accessor the import uses, so that the
// fuzz targets reach the expansion of references and the conversion of entities to paths.

#include <exception>

#include "dxf/document.hpp"
#include "dxf/path.hpp"

namespace fuzz {

inline void walk_entities(const std::vector<dxf::Entity>& entities, int depth, long& budget) {
  for (const dxf::Entity& e : entities) {
    if (--budget < 0) return;
    (void)e.layer();
    (void)e.integer(70, 0);
    (void)e.number(40, 0.0);
    (void)e.point(10);
    (void)e.children();
    try {
      for (const dxf::SubPath& sub : dxf::to_path(e).pieces)
        (void)sub.flatten(0.02, 100000);
    } catch (const std::exception&) {
    }
    if (depth >= dxf::MAX_NESTING) continue;
    try {
      if (e.array_cells() > 1)
        walk_entities(e.split_array(), depth + 1, budget);
      else if (e.type() == "INSERT" || e.type() == "MLINE")
        walk_entities(e.expand(), depth + 1, budget);
    } catch (const std::exception&) {
    }
  }
}

inline void walk(const dxf::Document& doc) {
  (void)doc.release();
  for (const std::string& name : doc.header_names())
    (void)doc.header_text(name);
  (void)doc.layers();
  long budget = 20000;
  for (const std::string& name : doc.block_names())
    walk_entities(doc.block(name), 1, budget);
  walk_entities(doc.modelspace(), 0, budget);
}

// The strict read and the recovering read of one input, each walked when it gives a document.
inline void read_and_walk(const std::string& text) {
  try {
    walk(dxf::read_text(text));
  } catch (const std::exception&) {
  }
  try {
    walk(dxf::recover_text(text).doc);
  } catch (const std::exception&) {
  }
}

}  // namespace fuzz
