#pragma once

#include <deque>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

// Writing DXF drawings of release R2010 (AC1024) from scratch: layers, blocks with their
// references, light-weight polylines with bulges and circles, in millimetres. The file carries
// what a conforming reader expects of that release: every table, the model and paper space
// blocks with their layouts, the root dictionary, unique handles with owner links and a handle
// seed above them all. Numbers are written in the shortest form that reads back exactly.
namespace dxf {

struct LwVertex {
  double x = 0.0;
  double y = 0.0;
  double bulge = 0.0;  // tan(sweep / 4) of the segment to the next vertex; 0 is straight
};

// Model space or one block: an ordered list of entities.
class Layout {
 public:
  void add_lwpolyline(const std::vector<LwVertex>& vertices, bool closed, const std::string& layer);
  void add_circle(double cx, double cy, double r, const std::string& layer);
  // A reference to a block of the drawing, at (x, y) with scale 1 and no rotation. A block may
  // not insert itself, directly or through other blocks (readers cannot expand such a drawing):
  // the drawing is refused when it is written.
  void add_insert(const std::string& block, double x, double y, const std::string& layer);

  struct Item {
    enum class Kind { polyline, circle, insert } kind = Kind::polyline;
    std::string layer;
    std::vector<LwVertex> vertices;    // polyline
    bool closed = false;               // polyline
    double x = 0.0, y = 0.0, r = 0.0;  // circle centre and radius, insert point
    std::string block;                 // insert
  };
  const std::vector<Item>& items() const { return items_; }

 private:
  std::vector<Item> items_;
};

struct LayerDef {
  std::string name;
  int colour = 7;  // DXF colour index
};

// One drawing being built. Layer "0" always exists; names are ASCII without control
// characters and without blanks at either end, since readers trim them. Readers also compare
// names without letter case, so layer names and block names must differ in more than case.
// Adding an entity with a layer or a reference to a block that the drawing does not have, or a
// number that is not finite, throws std::invalid_argument; so does a name that breaks these rules.
class Drawing {
 public:
  Drawing();

  // $INSUNITS: 4 millimetres (the default), 1 inches, 0 unitless.
  void set_units(int insunits);
  // $MEASUREMENT: 1 metric (the default), 0 imperial.
  void set_measurement(int measurement);

  void add_layer(const std::string& name, int colour);
  Layout& modelspace() { return model_; }
  // A new, empty block with base point (0, 0). Names must be new to the drawing, letter case
  // aside, and must not start with "*".
  Layout& new_block(const std::string& name);

  // The whole drawing as DXF text (UTF-8, CR LF line ends). Throws std::invalid_argument for a
  // layer or block that does not exist and for a block that inserts itself.
  std::string text() const;
  // Writes text() to `path` through a temporary file in the same folder, so that a failure
  // never leaves part of a drawing under that name.
  void save(const std::filesystem::path& path) const;

  const std::vector<LayerDef>& layers() const { return layers_; }
  int units() const { return units_; }
  int measurement() const { return measurement_; }
  struct Block {
    std::string name;
    Layout layout;
  };
  const std::deque<Block>& blocks() const { return blocks_; }
  // The block of that name, letter case aside; nullptr when the drawing has none.
  const Block* block(const std::string& name) const;
  const Layout& model() const { return model_; }

 private:
  int units_ = 4;
  int measurement_ = 1;
  std::vector<LayerDef> layers_;
  Layout model_;
  std::deque<Block> blocks_;  // a deque, so that the Layout& handed out stays valid
  std::unordered_map<std::string, std::size_t> block_index_;  // folded name → place in blocks_
};

}  // namespace dxf
