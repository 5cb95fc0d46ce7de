// The DXF writer against our reader: random drawings (layers, blocks, polylines with bulges,
// circles, references) are written; whatever the writer accepts must read back strictly, with
// the same layers, entities and numbers, and every reference must expand.

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "dxf/document.hpp"
#include "dxf/writer.hpp"
#include "fuzz/fuzz_support.hpp"

namespace {

// Half the draws come from the list of extremes. Infinity and NaN can come only from there, since
// ConsumeFloatingPoint yields finite values.
double number(FuzzedDataProvider& in) {
  static const double PICKS[] = {0.0,
                                 -0.0,
                                 1.0,
                                 -1.0,
                                 0.5,
                                 1e-300,
                                 5e-324,
                                 1e300,
                                 1.7e308,
                                 -1.7e308,
                                 std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN()};
  if (in.ConsumeBool()) return in.PickValueInArray(PICKS);
  return in.ConsumeFloatingPoint<double>();
}

// Picks a known name about half the time, otherwise up to 12 random bytes, which may be empty or
// name nothing defined. The empty check also keeps size() - 1 from wrapping round.
std::string name(FuzzedDataProvider& in, const std::vector<std::string>& known) {
  if (!known.empty() && in.ConsumeBool())
    return known[in.ConsumeIntegralInRange<std::size_t>(0, known.size() - 1)];
  return in.ConsumeRandomLengthString(12);
}

// Adds up to six random entities to one layout. A refusal by the writer is not caught here but
// passes to the caller, which drops the whole drawing.
void fill(FuzzedDataProvider& in, dxf::Layout& layout, const std::vector<std::string>& layers,
          const std::vector<std::string>& blocks) {
  const int count = in.ConsumeIntegralInRange(0, 6);
  // Used-up input yields only fixed values, so the loop stops early instead of adding identical
  // entities.
  for (int k = 0; k < count && in.remaining_bytes() > 0; ++k) {
    const std::string layer = name(in, layers);
    switch (in.ConsumeIntegralInRange(0, 2)) {
      case 0: {
        std::vector<dxf::LwVertex> vs(in.ConsumeIntegralInRange(0, 6));
        for (dxf::LwVertex& v : vs)
          v = {number(in), number(in), in.ConsumeBool() ? 0.0 : number(in)};
        layout.add_lwpolyline(vs, in.ConsumeBool(), layer);
        break;
      }
      case 1:
        layout.add_circle(number(in), number(in), number(in), layer);
        break;
      default:
        layout.add_insert(name(in, blocks), number(in), number(in), layer);
    }
  }
}

// fuzz::fail does not return, so code after a call may rely on the condition, as the header check
// does when it dereferences `tags`.
void expect(bool ok, const std::string& what) {
  if (!ok) fuzz::fail(what);
}

// Collects every number under one group code in file order; code 10 of a polyline gives the x of
// each vertex in turn.
std::vector<double> values(const dxf::Entity& e, int code) {
  std::vector<double> out;
  for (const dxf::Tag& t : e.tags())
    if (t.code == code) out.push_back(t.number);
  return out;
}

// One written item against the entity read back.
void compare(const dxf::Layout::Item& item, const dxf::Entity& e) {
  using Kind = dxf::Layout::Item::Kind;
  expect(e.layer() == item.layer, "layer " + item.layer + " read back as another");
  switch (item.kind) {
    case Kind::polyline: {
      expect(e.type() == "LWPOLYLINE", "a polyline read back as " + e.type());
      std::vector<double> xs, ys, bulges;
      for (const dxf::LwVertex& v : item.vertices) {
        xs.push_back(v.x);
        ys.push_back(v.y);
      }
      // The comparison is exact, so the written text must carry enough digits to restore each
      // double, and a NaN that got through would fail.
      expect(values(e, 10) == xs && values(e, 20) == ys, "polyline vertices changed");
      // Bulges stand after their vertex; a straight segment may leave its bulge out.
      std::vector<double> read_bulges = values(e, 42), written;
      for (const dxf::LwVertex& v : item.vertices)
        if (v.bulge != 0) written.push_back(v.bulge);
      std::vector<double> nonzero;
      for (double b : read_bulges)
        if (b != 0) nonzero.push_back(b);
      expect(nonzero == written, "polyline bulges changed");
      // Bit 1 of group 70 marks a closed polyline; a missing group counts as open.
      expect(((e.integer(70, 0) & 1) != 0) == item.closed, "polyline closure changed");
      break;
    }
    case Kind::circle:
      expect(e.type() == "CIRCLE", "a circle read back as " + e.type());
      // NAN as the fallback makes a missing number fail, since NaN equals nothing.
      expect(
          e.number(10, NAN) == item.x && e.number(20, NAN) == item.y && e.number(40, NAN) == item.r,
          "circle numbers changed");
      break;
    case Kind::insert:
      expect(e.type() == "INSERT", "a reference read back as " + e.type());
      expect(e.text(2) == item.block, "reference to " + item.block + " names another block");
      expect(e.number(10, NAN) == item.x && e.number(20, NAN) == item.y, "reference point changed");
      break;
  }
}

void compare(const std::vector<dxf::Layout::Item>& items, const std::vector<dxf::Entity>& read,
             const std::string& where) {
  // Equal counts must be settled first, because the loop indexes `read` by the positions of
  // `items`.
  expect(items.size() == read.size(), where + ": " + std::to_string(items.size()) +
                                          " entities written, " + std::to_string(read.size()) +
                                          " read");
  for (std::size_t k = 0; k < items.size(); ++k)
    compare(items[k], read[k]);
}

// Expands every reference down the tree. The writer places references unscaled and unturned,
// so a reference lies at the sum of the points on its way down; where that sum leaves the range
// of a double no reader can place it, and the refusal is the right answer.
void expand_all(const std::vector<dxf::Entity>& entities, int depth, double x, double y) {
  for (const dxf::Entity& e : entities) {
    if (e.type() != "INSERT") continue;
    // Besides checking the writer's limit, this ends the recursion should a block reach itself
    // through its references.
    expect(depth < dxf::MAX_NESTING, "references nested deeper than the readers expand");
    const double wx = x + e.number(10, 0.0), wy = y + e.number(20, 0.0);
    if (!std::isfinite(wx) || !std::isfinite(wy)) continue;
    try {
      expand_all(e.expand(), depth + 1, wx, wy);
    } catch (const dxf::Error& err) {
      fuzz::fail(std::string("a reference that does not expand: ") + err.what());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  dxf::Drawing d;
  // Layer "0" exists in DXF without being added, so it is offered as a known name from the start.
  std::vector<std::string> layers{"0"}, blocks;
  std::string text;
  try {
    d.set_units(in.PickValueInArray({0, 1, 4}));
    for (int k = in.ConsumeIntegralInRange(0, 3); k > 0; --k) {
      const std::string layer = in.ConsumeRandomLengthString(12);
      d.add_layer(layer, in.ConsumeIntegralInRange(1, 255));
      layers.push_back(layer);
    }
    for (int k = in.ConsumeIntegralInRange(0, 3); k > 0; --k) {
      const std::string block = in.ConsumeRandomLengthString(12);
      dxf::Layout& layout = d.new_block(block);
      // The name is listed before the block is filled, so a block may refer to itself or to
      // earlier ones, and the writer has to cope with cycles.
      blocks.push_back(block);
      fill(in, layout, layers, blocks);
    }
    // Model space comes last so that its references can pick from all the blocks.
    fill(in, d.modelspace(), layers, blocks);
    // Kept inside the try so that a refusal while writing counts the same as one from an add call.
    text = d.text();
  } catch (const std::invalid_argument&) {
    return 0;  // refused by the writer, as it should refuse what readers would not read back
  }

  dxf::Document doc;
  try {
    // Once the writer has accepted a drawing, any standard exception from the strict read is a
    // failure.
    doc = dxf::read_text(text);
  } catch (const std::exception& e) {
    fuzz::fail(std::string("a written drawing that does not read back: ") + e.what());
  }
  // The extents need their own check: a circle at 1.7e308 with a radius as large has finite
  // numbers but reaches past the range of a double.
  for (const std::string& var : {"$EXTMIN", "$EXTMAX"}) {
    const std::vector<dxf::Tag>* tags = doc.header(var);
    expect(tags != nullptr, var + " is missing");
    for (const dxf::Tag& t : *tags)
      expect(std::isfinite(t.number), var + " is not finite");
  }
  // Name and colour must match on the same layer. The check runs one way, so further layers in the
  // document read back are accepted.
  for (const dxf::LayerDef& l : d.layers()) {
    bool found = false;
    for (const dxf::Layer& r : doc.layers())
      found = found || (r.name == l.name && r.color == l.colour);
    expect(found, "layer " + l.name + " did not read back with its colour");
  }
  for (const dxf::Drawing::Block& b : d.blocks())
    compare(b.layout.items(), doc.block(b.name), "block " + b.name);
  compare(d.model().items(), doc.modelspace(), "model space");
  // Starts at the origin with depth 0; blocks are expanded only where model space leads to them.
  expand_all(doc.modelspace(), 0, 0.0, 0.0);
  return 0;
}
