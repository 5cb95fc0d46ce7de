/*
 * Turns a Drawing into the text of a DXF file and holds the methods that fill that Drawing.
 * Numbers and new names are refused as they are added, while references to layers and blocks are
 * resolved when the text is made, so a drawing may be built in any order. For the text, a
 * FileWriter first gives out handles, checks references and loops and measures model space; it
 * then appends the sections in file order to one buffer. Entity handles continue from the planned
 * ones through a running counter, so the writer serves for one write() and the drawing must not
 * change meanwhile.
 */
#include "dxf/writer.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include "common/files.hpp"
#include "common/numbers.hpp"

namespace dxf {

namespace {

// Called before an item is built, so a refused number leaves the layout as it was.
void require_finite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) throw std::invalid_argument("DXF writer: a number is not finite");
}

// Throws unless the name is non-empty printable ASCII with no blank at either end. A line break
// inside a name would split its value over two lines and put the code and value pairs after it out
// of step.
void require_name(const std::string& name, const char* what) {
  // The empty test comes first because front() and back() need at least one character.
  bool ok = !name.empty() && name.front() != ' ' && name.back() != ' ' &&
            std::all_of(name.begin(), name.end(), [](char c) {
              // Whether char is signed depends on the platform; as unsigned, the bytes of a
              // non-ASCII letter are 0x80 or more and fail the range test everywhere.
              auto u = static_cast<unsigned char>(c);
              return u >= 0x20 && u < 0x7f;
            });
  if (!ok) throw std::invalid_argument(std::string("DXF writer: bad ") + what + " name");
}

// Names as readers compare them: ASCII letters in one case.
std::string folded(std::string name) {
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

// A new layer or block `name` that readers would take for the `taken` one.
[[noreturn]] void refuse_taken(const std::string& taken, const std::string& name,
                               const std::string& what) {
  // Callers get here once the folded names match, so an exact match is a plain duplicate and
  // anything else, such as CUT after Cut, differs in case.
  if (taken == name) throw std::invalid_argument("DXF writer: " + what + " " + name + " exists");
  throw std::invalid_argument("DXF writer: " + what + " " + name + " differs from " + what + " " +
                              taken + " only in letter case");
}

// a + b held to the largest finite magnitude: a drawing of finite numbers has finite extents,
// even at the edge of the range, where a reader would refuse an inf.
double held_sum(double a, double b) {
  // With finite operands the sum can overflow to an infinity but cannot be NaN, and the infinity
  // keeps the sign: 1e308 + 1.5e308 gives inf, which becomes the largest double.
  double s = a + b;
  return std::isfinite(s) ? s : std::copysign(std::numeric_limits<double>::max(), s);
}

// Handles are written as upper-case hexadecimal without a prefix, so 31 becomes 1F.
std::string hex(unsigned h) {
  return common::strprintf("%X", h);
}

// Group code / value pairs in the layout of the format: the code right-aligned in three
// columns, the value on its own line.
class Out {
 public:
  Out& tag(int code, const std::string& value) {
    text_ += common::strprintf("%3d\r\n", code);
    text_ += value;
    text_ += "\r\n";
    return *this;
  }
  Out& tag(int code, const char* value) { return tag(code, std::string(value)); }
  Out& num(int code, double value) { return tag(code, common::repr_float(value)); }
  Out& integer(int code, long long value) { return tag(code, std::to_string(value)); }
  Out& handle(int code, unsigned h) { return tag(code, hex(h)); }
  // The coordinates of one point lie ten codes apart: code 10 gives 10, 20 and 30, and code 110
  // gives 110, 120 and 130. Two-dimensional points are written with num() instead.
  Out& point(int code, double x, double y, double z = 0.0) {
    return num(code, x).num(code + 10, y).num(code + 20, z);
  }
  // Moves the buffer out, so it belongs at the very end of writing.
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

// A bounding box as two corners, lower then upper, which is also the order of the values in
// Extents{0, 0, 100, 100}.
struct Extents {
  // An empty box is inside out, from +inf to -inf, so the first point added becomes both corners
  // without a special case. These infinities must not reach the file, hence the empty() tests
  // before use.
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0;
  double x1 = -x0, y1 = -x0;
  bool empty() const { return x0 > x1; }
  void add(double x, double y) {
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
};

// Handles of everything the file holds, given out before anything is written so that a
// record can point at one written later (a block record at its layout, a layer at the plot
// style placeholder).
struct Plan {
  // Must stay the first member: the initializers below run in order of declaration and each take()
  // needs it set. It starts at 1 because handle 0 stands for no object, as in the owner of a
  // table.
  unsigned next = 1;
  unsigned take() { return next++; }

  // The fixed handles run from root = 1 to block_record_table = 21, so the first layer gets 22.
  unsigned root = take(), groups = take(), layouts = take(), plot_styles = take(),
           normal_style = take();
  unsigned vport_table = take(), vport_active = take();
  unsigned ltype_table = take(), ltype_byblock = take(), ltype_bylayer = take(),
           ltype_continuous = take();
  unsigned layer_table = take();
  std::vector<unsigned> layers;
  unsigned style_table = take(), style_standard = take();
  unsigned view_table = take(), ucs_table = take();
  unsigned appid_table = take(), appid_acad = take();
  unsigned dimstyle_table = take(), dimstyle_standard = take();
  unsigned block_record_table = take();
  // Per block record: the record, its BLOCK and its ENDBLK. Model space and paper space first.
  struct BlockHandles {
    unsigned record, begin, end;
  };
  // Entry k + 2 belongs to block k of the drawing.
  std::vector<BlockHandles> blocks;
  unsigned model_layout = 0, paper_layout = 0;
};

class FileWriter {
 public:
  // The order matters. Handles come first, since the entity counter starts where the plan ends;
  // the layer names must be collected before check() looks them up; and check() must pass before
  // the loop search and the extents, which both follow block pointers without testing for null.
  explicit FileWriter(const Drawing& d) : d_(d) {
    for (std::size_t k = 0; k < d.layers().size(); ++k)
      plan_.layers.push_back(plan_.take());
    // Two more than the drawing's blocks, for model and paper space. The braces evaluate the three
    // take() calls from left to right, so record, begin and end get rising handles.
    for (std::size_t k = 0; k < d.blocks().size() + 2; ++k)
      plan_.blocks.push_back({plan_.take(), plan_.take(), plan_.take()});
    plan_.model_layout = plan_.take();
    plan_.paper_layout = plan_.take();
    entity_handle_ = plan_.next;
    for (const LayerDef& l : d.layers())
      layer_names_.insert(folded(l.name));
    check(d.model());
    for (const Drawing::Block& b : d.blocks())
      check(b.layout);
    check_loops();
    extents_ = extents_of(d.model());
  }

  // The header has to announce the handle seed before any entity is written, which is why seed()
  // counts the entities ahead.
  std::string write() {
    header();
    classes();
    tables();
    blocks();
    entities();
    objects();
    out_.tag(0, "EOF");
    return out_.take();
  }

 private:
  // Both lookups ignore letter case, so an item on layer "cut" is accepted when the drawing has
  // "Cut".
  void check(const Layout& layout) const {
    for (const Layout::Item& it : layout.items()) {
      if (!layer_names_.count(folded(it.layer)))
        throw std::invalid_argument("DXF writer: no layer named " + it.layer);
      if (it.kind == Layout::Item::Kind::insert && !d_.block(it.block))
        throw std::invalid_argument("DXF writer: no block named " + it.block);
    }
  }

  // Readers cannot expand a block that inserts itself, directly or through other blocks. One
  // depth-first walk over the references finds any such loop: a block still on the walk's path
  // (grey) that is reached again closes one.
  void check_loops() const {
    enum class Colour { grey, black };  // blocks not met yet have none
    std::unordered_map<const Drawing::Block*, Colour> colour;
    struct Step {
      const Drawing::Block* block;
      std::size_t item = 0;  // the next item of the block to follow
    };
    for (const Drawing::Block& root : d_.blocks()) {
      // Already walked from an earlier root, and found free of loops or it would have thrown.
      if (colour.count(&root)) continue;
      std::vector<Step> path{{&root}};
      colour[&root] = Colour::grey;
      while (!path.empty()) {
        // This reference may dangle once path grows, so nothing may use step after the push_back
        // below.
        Step& step = path.back();
        const std::vector<Layout::Item>& items = step.block->layout.items();
        if (step.item == items.size()) {
          // Everything below this block is done. Meeting it again, as when two blocks insert the
          // same third one, is no loop and needs no second walk.
          colour[step.block] = Colour::black;
          path.pop_back();
          continue;
        }
        // The position moves on before any descent, so the walk resumes at the following item when
        // it returns to this block.
        const Layout::Item& it = items[step.item++];
        if (it.kind != Layout::Item::Kind::insert) continue;
        const Drawing::Block* next = d_.block(it.block);
        // try_emplace leaves an existing colour alone, so one lookup both marks a new block grey
        // and tells whether a known one is grey or black.
        auto [at, met_first] = colour.try_emplace(next, Colour::grey);
        if (met_first)
          path.push_back({next});
        else if (at->second == Colour::grey)
          throw std::invalid_argument("DXF writer: block " + step.block->name +
                                      " would insert itself through " + it.block);
      }
    }
  }

  // The box of a layout shifted by (dx, dy). Inserts have scale 1 and no rotation and blocks have
  // their base point at the origin, so nesting just adds offsets: a circle at x = 50 in a block
  // inserted at x = 100 counts at 150.
  Extents extents_of(const Layout& layout, double dx = 0.0, double dy = 0.0, int depth = 0) const {
    Extents e;
    for (const Layout::Item& it : layout.items()) {
      switch (it.kind) {
        case Layout::Item::Kind::polyline:
          for (const LwVertex& v : it.vertices)
            e.add(held_sum(v.x, dx), held_sum(v.y, dy));
          break;
        case Layout::Item::Kind::circle: {
          double cx = held_sum(it.x, dx), cy = held_sum(it.y, dy);
          // Two opposite corners are enough, and their order does not matter because add() takes
          // minimum and maximum.
          e.add(held_sum(cx, -it.r), held_sum(cy, -it.r));
          e.add(held_sum(cx, it.r), held_sum(cy, it.r));
          break;
        }
        case Layout::Item::Kind::insert:
          // Model space is depth 0, so blocks nested up to eight deep count towards the box;
          // inserts below that are still written but not measured.
          if (depth < 8) {
            Extents inner = extents_of(d_.block(it.block)->layout, held_sum(dx, it.x),
                                       held_sum(dy, it.y), depth + 1);
            // A block without entities returns the inside-out box, whose infinite corners would
            // spread to the whole drawing.
            if (!inner.empty()) e.add(inner.x0, inner.y0), e.add(inner.x1, inner.y1);
          }
          break;
      }
    }
    return e;
  }

  // ---- HEADER ----
  void header() {
    // Without entities the header gets zeros in place of the infinities of an empty box.
    Extents e = extents_.empty() ? Extents{0, 0, 0, 0} : extents_;
    out_.tag(0, "SECTION").tag(2, "HEADER");
    out_.tag(9, "$ACADVER").tag(1, "AC1024");
    out_.tag(9, "$ACADMAINTVER").integer(70, 6);
    out_.tag(9, "$DWGCODEPAGE").tag(3, "ANSI_1252");
    out_.tag(9, "$INSBASE").point(10, 0, 0);
    out_.tag(9, "$EXTMIN").point(10, e.x0, e.y0);
    out_.tag(9, "$EXTMAX").point(10, e.x1, e.y1);
    out_.tag(9, "$LIMMIN").num(10, e.x0).num(20, e.y0);
    out_.tag(9, "$LIMMAX").num(10, e.x1).num(20, e.y1);
    out_.tag(9, "$INSUNITS").integer(70, d_.units());
    out_.tag(9, "$MEASUREMENT").integer(70, d_.measurement());
    out_.tag(9, "$HANDSEED").handle(5, seed());
    out_.tag(0, "ENDSEC");
  }

  // Above every handle the file uses, so that a program adding to the drawing starts there.
  unsigned seed() const {
    std::size_t entities = d_.model().items().size();
    for (const Drawing::Block& b : d_.blocks())
      entities += b.layout.items().size();
    return plan_.next + static_cast<unsigned>(entities);
  }

  // ---- CLASSES ----
  void classes() {
    out_.tag(0, "SECTION").tag(2, "CLASSES");
    struct Def {
      const char* record;
      const char* cls;
      int instances;
    };
    // The last number is the instance count and has to match what objects() writes: one dictionary
    // with a default, one placeholder, two layouts.
    const Def defs[] = {{"ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault", 1},
                        {"ACDBPLACEHOLDER", "AcDbPlaceHolder", 1},
                        {"LAYOUT", "AcDbLayout", 2}};
    for (const Def& def : defs) {
      out_.tag(0, "CLASS").tag(1, def.record).tag(2, def.cls).tag(3, "ObjectDBX Classes");
      out_.integer(90, 0).integer(91, def.instances).integer(280, 0).integer(281, 0);
    }
    out_.tag(0, "ENDSEC");
  }

  // ---- TABLES ----
  void table(const char* name, unsigned h, std::size_t count) {
    out_.tag(0, "TABLE").tag(2, name).handle(5, h).handle(330, 0);
    out_.tag(100, "AcDbSymbolTable").integer(70, static_cast<long long>(count));
  }
  // Writes the part common to symbol table records; the caller appends the fields of its own type
  // right after it.
  void record(const char* type, unsigned h, unsigned table, const char* subclass,
              const std::string& name, int handle_code = 5) {
    out_.tag(0, type).handle(handle_code, h).handle(330, table);
    out_.tag(100, "AcDbSymbolTableRecord").tag(100, subclass).tag(2, name).integer(70, 0);
  }
  void end_table() { out_.tag(0, "ENDTAB"); }

  void tables() {
    out_.tag(0, "SECTION").tag(2, "TABLES");
    vports();
    linetypes();
    layers();
    table("STYLE", plan_.style_table, 1);
    record("STYLE", plan_.style_standard, plan_.style_table, "AcDbTextStyleTableRecord",
           "Standard");
    out_.num(40, 0).num(41, 1).num(50, 0).integer(71, 0).num(42, 2.5).tag(3, "txt").tag(4, "");
    end_table();
    table("VIEW", plan_.view_table, 0);
    end_table();
    // Tables without records are still written, with a count of 0.
    table("UCS", plan_.ucs_table, 0);
    end_table();
    table("APPID", plan_.appid_table, 1);
    record("APPID", plan_.appid_acad, plan_.appid_table, "AcDbRegAppTableRecord", "ACAD");
    end_table();
    table("DIMSTYLE", plan_.dimstyle_table, 1);
    out_.tag(100, "AcDbDimStyleTable").integer(71, 0);
    // DIMSTYLE records carry their handle under code 105 instead of 5.
    record("DIMSTYLE", plan_.dimstyle_standard, plan_.dimstyle_table, "AcDbDimStyleTableRecord",
           "Standard", 105);
    out_.handle(340, plan_.style_standard);
    end_table();
    block_records();
    out_.tag(0, "ENDSEC");
  }

  void vports() {
    // The view a program opens the drawing with: everything in sight.
    Extents e = extents_.empty() ? Extents{0, 0, 100, 100} : extents_;
    // At least 1 each way, so that a drawing without height, such as one horizontal line, does not
    // divide by zero in the aspect ratio below.
    double w = std::max(held_sum(e.x1, -e.x0), 1.0), h = std::max(held_sum(e.y1, -e.y0), 1.0);
    table("VPORT", plan_.vport_table, 1);
    record("VPORT", plan_.vport_active, plan_.vport_table, "AcDbViewportTableRecord", "*Active");
    out_.num(10, 0).num(20, 0).num(11, 1).num(21, 1);
    // Halving before adding keeps the centre finite: 1e308 + 1.5e308 would overflow, while the sum
    // of the halves is 1.25e308.
    out_.num(12, e.x0 / 2 + e.x1 / 2).num(22, e.y0 / 2 + e.y1 / 2);
    out_.num(13, 0).num(23, 0).num(14, 10).num(24, 10).num(15, 10).num(25, 10);
    out_.num(16, 0).num(26, 0).num(36, 1).num(17, 0).num(27, 0).num(37, 0);
    // The view is a tenth taller than the drawing, and its width follows through the aspect ratio
    // w / h. An empty drawing gets a height of 110 for its 100 by 100 box.
    out_.num(40, held_sum(h, h * 0.1)).num(41, w / h).num(42, 50).num(43, 0).num(44, 0).num(50, 0).num(51, 0);
    out_.integer(71, 0).integer(72, 100).integer(73, 1).integer(74, 3).integer(75, 0);
    out_.integer(76, 0).integer(77, 0).integer(78, 0).integer(281, 0).integer(65, 1);
    out_.point(110, 0, 0, 0).point(111, 1, 0, 0).point(112, 0, 1, 0).integer(79, 0).num(146, 0);
    end_table();
  }

  void linetypes() {
    table("LTYPE", plan_.ltype_table, 3);
    const std::pair<unsigned, const char*> types[] = {{plan_.ltype_byblock, "ByBlock"},
                                                      {plan_.ltype_bylayer, "ByLayer"},
                                                      {plan_.ltype_continuous, "Continuous"}};
    for (const auto& [h, name] : types) {
      record("LTYPE", h, plan_.ltype_table, "AcDbLinetypeTableRecord", name);
      // Converted to std::string because comparing two const char* would compare addresses, not
      // text.
      out_.tag(3, std::string(name) == "Continuous" ? "Solid line" : "");
      out_.integer(72, 65).integer(73, 0).num(40, 0);
    }
    end_table();
  }

  void layers() {
    table("LAYER", plan_.layer_table, d_.layers().size());
    // plan_.layers runs parallel to the drawing's layers, with one handle per layer in the same
    // order.
    for (std::size_t k = 0; k < d_.layers().size(); ++k) {
      const LayerDef& l = d_.layers()[k];
      record("LAYER", plan_.layers[k], plan_.layer_table, "AcDbLayerTableRecord", l.name);
      out_.integer(62, l.colour).tag(6, "Continuous").integer(370, -3);
      out_.handle(390, plan_.normal_style);
    }
    end_table();
  }

  // Maps a place in plan_.blocks to a name; k = 2 is the drawing's first block. The two fixed
  // names cannot clash with a user's block, since new_block() refuses a leading asterisk.
  std::string block_name(std::size_t k) const {
    if (k == 0) return "*Model_Space";
    if (k == 1) return "*Paper_Space";
    return d_.blocks()[k - 2].name;
  }

  void block_records() {
    table("BLOCK_RECORD", plan_.block_record_table, plan_.blocks.size());
    for (std::size_t k = 0; k < plan_.blocks.size(); ++k) {
      out_.tag(0, "BLOCK_RECORD").handle(5, plan_.blocks[k].record);
      out_.handle(330, plan_.block_record_table);
      out_.tag(100, "AcDbSymbolTableRecord").tag(100, "AcDbBlockTableRecord");
      out_.tag(2, block_name(k));
      // The record points at its layout and layout() points back at the record. Ordinary blocks
      // have no layout and get 0.
      unsigned layout = k == 0 ? plan_.model_layout : k == 1 ? plan_.paper_layout : 0;
      out_.handle(340, layout).integer(70, 0).integer(280, 1).integer(281, 0);
    }
    end_table();
  }

  // ---- BLOCKS ----
  void blocks() {
    out_.tag(0, "SECTION").tag(2, "BLOCKS");
    for (std::size_t k = 0; k < plan_.blocks.size(); ++k) {
      const Plan::BlockHandles& h = plan_.blocks[k];
      const std::string name = block_name(k);
      out_.tag(0, "BLOCK").handle(5, h.begin).handle(330, h.record).tag(100, "AcDbEntity");
      // Code 67 marks an entity as lying in paper space; the BLOCK and its ENDBLK must agree on
      // it.
      if (k == 1) out_.integer(67, 1);
      out_.tag(8, "0").tag(100, "AcDbBlockBegin").tag(2, name).integer(70, 0);
      out_.point(10, 0, 0).tag(3, name).tag(1, "");
      // The entities of model space belong in the ENTITIES section, not here.
      if (k >= 2) write_items(d_.blocks()[k - 2].layout, h.record);
      out_.tag(0, "ENDBLK").handle(5, h.end).handle(330, h.record).tag(100, "AcDbEntity");
      if (k == 1) out_.integer(67, 1);
      out_.tag(8, "0").tag(100, "AcDbBlockEnd");
    }
    out_.tag(0, "ENDSEC");
  }

  // ---- ENTITIES ----
  void entities() {
    out_.tag(0, "SECTION").tag(2, "ENTITIES");
    write_items(d_.model(), plan_.blocks[0].record);
    out_.tag(0, "ENDSEC");
  }

  // Writes the items in the order they were added, which keeps their drawing order. The owner is
  // the handle of a block record, not of the BLOCK entity.
  void write_items(const Layout& layout, unsigned owner) {
    for (const Layout::Item& it : layout.items()) {
      const char* type = it.kind == Layout::Item::Kind::polyline ? "LWPOLYLINE"
                         : it.kind == Layout::Item::Kind::circle ? "CIRCLE"
                                                                 : "INSERT";
      out_.tag(0, type).handle(5, entity_handle_++).handle(330, owner);
      // The layer goes out as the caller spelled it, not as the layer was declared; the block name
      // of an insert does likewise.
      out_.tag(100, "AcDbEntity").tag(8, it.layer);
      switch (it.kind) {
        case Layout::Item::Kind::polyline:
          // Readers rely on this count to match the vertices that follow.
          out_.tag(100, "AcDbPolyline").integer(90, static_cast<long long>(it.vertices.size()));
          out_.integer(70, it.closed ? 1 : 0).num(43, 0);
          for (const LwVertex& v : it.vertices) {
            out_.num(10, v.x).num(20, v.y);
            // A bulge belongs to the vertex just written, so it has to follow that vertex's 10 and
            // 20. Left out, it reads as 0, a straight segment.
            if (v.bulge != 0.0) out_.num(42, v.bulge);
          }
          break;
        case Layout::Item::Kind::circle:
          out_.tag(100, "AcDbCircle").point(10, it.x, it.y).num(40, it.r);
          break;
        case Layout::Item::Kind::insert:
          out_.tag(100, "AcDbBlockReference").tag(2, it.block).point(10, it.x, it.y);
          break;
      }
    }
  }

  // ---- OBJECTS ----
  void owned_object(const char* type, unsigned h, unsigned owner) {
    out_.tag(0, type).handle(5, h);
    out_.tag(102, "{ACAD_REACTORS").handle(330, owner).tag(102, "}");
    out_.handle(330, owner);
  }

  // Codes 1, 70 and 76 occur in both halves with different meanings; the subclass marker above
  // them tells which is meant, so fields must not move across it.
  void layout(unsigned h, const char* name, int tab, unsigned record) {
    owned_object("LAYOUT", h, plan_.layouts);
    out_.tag(100, "AcDbPlotSettings").tag(1, "").tag(2, "").tag(4, "").tag(6, "");
    for (int code = 40; code <= 49; ++code)
      out_.num(code, 0);
    out_.num(140, 0).num(141, 0).num(142, 1).num(143, 1);
    out_.integer(70, tab == 0 ? 1712 : 688).integer(72, 1).integer(73, 0).integer(74, 5);
    out_.tag(7, "").integer(75, 16).integer(76, 0).integer(77, 2).integer(78, 300);
    out_.num(147, 1).num(148, 0).num(149, 0);
    out_.tag(100, "AcDbLayout").tag(1, name).integer(70, 1).integer(71, tab);
    out_.num(10, 0).num(20, 0).num(11, 420).num(21, 297);
    out_.point(12, 0, 0).point(14, 0, 0).point(15, 0, 0).num(146, 0);
    out_.point(13, 0, 0).point(16, 1, 0).point(17, 0, 1).integer(76, 0);
    // After the AcDbLayout marker, 330 is the block record whose contents this layout shows,
    // unlike the 330 in the object's head, which is its owner.
    out_.handle(330, record);
  }

  void objects() {
    out_.tag(0, "SECTION").tag(2, "OBJECTS");
    // The root dictionary has to be the first object of the section, since readers start from it
    // to find the others. In a dictionary each entry is a name under 3 followed by its handle
    // under 350.
    out_.tag(0, "DICTIONARY").handle(5, plan_.root).handle(330, 0);
    out_.tag(100, "AcDbDictionary").integer(281, 1);
    out_.tag(3, "ACAD_GROUP").handle(350, plan_.groups);
    out_.tag(3, "ACAD_LAYOUT").handle(350, plan_.layouts);
    out_.tag(3, "ACAD_PLOTSTYLENAME").handle(350, plan_.plot_styles);

    owned_object("DICTIONARY", plan_.groups, plan_.root);
    out_.tag(100, "AcDbDictionary").integer(281, 1);

    owned_object("DICTIONARY", plan_.layouts, plan_.root);
    out_.tag(100, "AcDbDictionary").integer(281, 1);
    // These keys must equal the names given to layout() below.
    out_.tag(3, "Layout1").handle(350, plan_.paper_layout);
    out_.tag(3, "Model").handle(350, plan_.model_layout);

    owned_object("ACDBDICTIONARYWDFLT", plan_.plot_styles, plan_.root);
    out_.tag(100, "AcDbDictionary").integer(281, 1);
    out_.tag(3, "Normal").handle(350, plan_.normal_style);
    // The default entry, used for a plot style name that the dictionary does not hold. It is the
    // same placeholder that the layers point at.
    out_.tag(100, "AcDbDictionaryWithDefault").handle(340, plan_.normal_style);

    owned_object("ACDBPLACEHOLDER", plan_.normal_style, plan_.plot_styles);

    layout(plan_.paper_layout, "Layout1", 1, plan_.blocks[1].record);
    layout(plan_.model_layout, "Model", 0, plan_.blocks[0].record);
    out_.tag(0, "ENDSEC");
  }

  // A reference, not a copy: the drawing has to outlive the writer.
  const Drawing& d_;
  Plan plan_;
  std::set<std::string> layer_names_;  // folded, as readers compare them
  Extents extents_;
  // The handle of the next entity; write_items() advances it across blocks and model space alike.
  unsigned entity_handle_ = 0;
  Out out_;
};

}  // namespace

// Vertices are checked before anything is stored, so a bad one in the middle does not leave half a
// polyline. The layer name is checked when the drawing is written.
void Layout::add_lwpolyline(const std::vector<LwVertex>& vertices, bool closed,
                            const std::string& layer) {
  for (const LwVertex& v : vertices)
    require_finite({v.x, v.y, v.bulge});
  Item it;
  it.kind = Item::Kind::polyline;
  it.layer = layer;
  it.vertices = vertices;
  it.closed = closed;
  items_.push_back(std::move(it));
}

void Layout::add_circle(double cx, double cy, double r, const std::string& layer) {
  require_finite({cx, cy, r});
  Item it;
  it.kind = Item::Kind::circle;
  it.layer = layer;
  it.x = cx, it.y = cy, it.r = r;
  items_.push_back(std::move(it));
}

// The block need not exist yet, which lets a block refer to one that is made later.
void Layout::add_insert(const std::string& block, double x, double y, const std::string& layer) {
  require_finite({x, y});
  Item it;
  it.kind = Item::Kind::insert;
  it.layer = layer;
  it.block = block;
  it.x = x, it.y = y;
  items_.push_back(std::move(it));
}

Drawing::Drawing() {
  // Entities may use layer "0" without declaring it, and the writer puts its own BLOCK and ENDBLK
  // entities there.
  layers_.push_back({"0", 7});
}

const Drawing::Block* Drawing::block(const std::string& name) const {
  // The index holds places rather than pointers, so a copied drawing finds its own blocks and not
  // those of the original.
  auto at = block_index_.find(folded(name));
  return at == block_index_.end() ? nullptr : &blocks_[at->second];
}

// Stored unchecked and written to the header as it is; coordinates are not converted.
void Drawing::set_units(int insunits) {
  units_ = insunits;
}
void Drawing::set_measurement(int measurement) {
  measurement_ = measurement;
}

void Drawing::add_layer(const std::string& name, int colour) {
  require_name(name, "layer");
  // Compares with layer "0" too, so adding that name again throws.
  for (const LayerDef& l : layers_)
    if (folded(l.name) == folded(name)) refuse_taken(l.name, name, "layer");
  layers_.push_back({name, colour});
}

Layout& Drawing::new_block(const std::string& name) {
  require_name(name, "block");
  // Names with a leading asterisk are kept for the writer's own *Model_Space and *Paper_Space.
  if (name.front() == '*') throw std::invalid_argument("DXF writer: bad block name");
  if (const Block* b = block(name)) refuse_taken(b->name, name, "block");
  // Taken before the push, the size is the place the new block is about to get.
  block_index_[folded(name)] = blocks_.size();
  blocks_.push_back({name, {}});
  return blocks_.back().layout;
}

std::string Drawing::text() const {
  // A fresh writer per call, so handles start over and an unchanged drawing gives the same text
  // again. The constructor makes the checks, so a drawing that fails them throws before any text
  // exists.
  return FileWriter(*this).write();
}

void Drawing::save(const std::filesystem::path& path) const {
  // The text is complete before atomic_write starts, so a refused drawing throws without touching
  // the file at that path.
  common::atomic_write(path, text());
}

}  // namespace dxf
