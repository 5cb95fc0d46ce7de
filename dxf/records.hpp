#pragma once

// Storage behind Document and Entity; not part of the public interface.

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dxf/document.hpp"

namespace dxf::detail {

struct Record {
  std::string type;
  std::optional<std::string> layer;
  std::span<const Tag> tags;
  std::vector<Record> children;
  // Tags of a record made by an expansion live here (never moved once `tags` points at them).
  std::vector<Tag> own;
  bool paper_space = false;
};

struct Block {
  std::string name;
  Vec3 base;
  int flags = 0;
  std::vector<Record> entities;
};

struct MlineStyle {
  std::string name;
  int flags = 0;
  std::vector<double> offsets;
};

struct HeaderVar {
  std::string name;
  std::vector<Tag> values;
};

struct DocData {
  std::string text;
  std::vector<Tag> tags;
  std::vector<HeaderVar> header;
  std::vector<Layer> layers;
  std::map<std::string, Block> blocks;             // by upper-case name
  std::vector<Record> entities;                    // the ENTITIES section, paper space included
  std::map<std::string, MlineStyle> mline_styles;  // by upper-case name
  std::map<std::string, std::string> mline_style_by_handle;  // handle -> upper-case name
};

// Makes documents and entities from storage.
class Access {
 public:
  static Document document(std::shared_ptr<const DocData> data) {
    Document doc;
    doc.data_ = std::move(data);
    return doc;
  }
  static Entity entity(std::shared_ptr<const DocData> doc, std::shared_ptr<const Record> rec,
                       const Affine& xf, int nesting, bool single_cell = false) {
    Entity e(std::move(doc), std::move(rec), xf, nesting);
    e.single_cell_ = single_cell;
    return e;
  }
  static const std::shared_ptr<const DocData>& data(const Document& doc) { return doc.data_; }
  static const std::shared_ptr<const DocData>& data(const Entity& e) { return e.doc_; }
  static const Record& record(const Entity& e) { return *e.rec_; }
  static bool single_cell(const Entity& e) { return e.single_cell_; }
};

// Shared helpers of the reader and the expansions.
const Tag* find_tag(std::span<const Tag> tags, int code);
double tag_number(std::span<const Tag> tags, int code, double fallback);
// A number as an int: truncated and held to the int range; an unreadable one (NaN) is 0.
int to_int(double v);
// The value of an integer group code by to_int; `fallback` when the code is absent.
int tag_integer(std::span<const Tag> tags, int code, int fallback);
long long array_cells_of(std::span<const Tag> tags);
const Block* find_block(const DocData& doc, std::string_view name);

// Entities that the model space of `doc` expands into when every reference is expanded down
// to MAX_NESTING levels, saturated just above MAX_EXPANDED_ENTITIES. Throws TooComplexError
// for an array above MAX_ARRAY_CELLS.
long long expanded_size(const DocData& doc);

// A text in UTF-8: returned unchanged when it already is; otherwise decoded from Windows-1252
// when `codepage` names it (or is empty), every undecodable byte becoming U+FFFD.
std::string to_utf8(std::string text, std::string_view codepage);

}  // namespace dxf::detail
