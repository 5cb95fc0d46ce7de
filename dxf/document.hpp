#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/geom.hpp"
#include "dxf/tags.hpp"

// A DXF drawing as the import needs it: header variables, layers, blocks and the entities of
// model space, with block references, arrays and multilines expanded on request.
namespace dxf {

// The drawing expands into more entities than we are willing to produce. Never swallowed
// as an ordinary unreadable entity: the whole drawing is refused.
class TooComplexError : public Error {
 public:
  using Error::Error;
};

// References nested deeper than this are not expanded by the callers; the size check of a
// drawing assumes no caller goes deeper.
inline constexpr int MAX_NESTING = 20;
// Caps on what one drawing may expand into (model space, all references expanded).
inline constexpr long long MAX_EXPANDED_ENTITIES = 3'000'000;
inline constexpr long long MAX_ARRAY_CELLS = 100'000;

namespace detail {
struct Record;
struct DocData;
class Access;
}  // namespace detail

struct Layer {
  std::string name;
  int color = 7;
  int flags = 0;
};

// One entity of the drawing, or one made by expanding a reference. Cheap to copy; keeps its
// drawing alive. Geometry read through the accessors is in the entity's own coordinates;
// transform() maps them into the world coordinates of model space.
class Entity {
 public:
  // The DXF type name in upper case ("LINE", "INSERT").
  const std::string& type() const;
  // The layer name, or nothing when the entity carries none.
  std::optional<std::string_view> layer() const;

  const Affine& transform() const { return xf_; }
  // How many expansions lie around this entity (0 for an entity stored in model space).
  int nesting() const { return nesting_; }

  // The entity's group codes after its type, in file order.
  std::span<const Tag> tags() const;
  const Tag* find(int code) const;
  double number(int code, double fallback) const;
  // The value of an integer group code; `fallback` when absent. Values outside the int range
  // are clamped.
  int integer(int code, int fallback) const;
  std::string_view text(int code, std::string_view fallback = {}) const;
  // A point from the group codes code, code + 10, code + 20 (z 0 when absent).
  Vec3 point(int code, Vec3 fallback = {}) const;
  // Entities that belong to this one: the VERTEX entities of a POLYLINE, the ATTRIB entities
  // of an INSERT.
  std::vector<Entity> children() const;

  // INSERT: rows × columns of its array; 1 for a plain insert and for every other type.
  long long array_cells() const;
  // INSERT with more than one cell: one plain INSERT per cell, placed at that cell. Throws
  // TooComplexError above MAX_ARRAY_CELLS.
  std::vector<Entity> split_array() const;
  // INSERT: the entities of its block, placed by the insert (nested INSERTs stay INSERTs).
  // MLINE: the lines and arcs that draw it. Throws Error when the block or the data is missing.
  std::vector<Entity> expand() const;

 private:
  friend class detail::Access;
  Entity(std::shared_ptr<const detail::DocData> doc, std::shared_ptr<const detail::Record> rec,
         const Affine& xf, int nesting);

  std::shared_ptr<const detail::DocData> doc_;
  std::shared_ptr<const detail::Record> rec_;
  Affine xf_;
  int nesting_ = 0;
  bool single_cell_ = false;
};

class Document {
 public:
  // An empty drawing; the readers below make real ones.
  Document();

  // The release string of $ACADVER ("AC1009" when the header does not say).
  std::string release() const;
  // The value tags of a header variable ("$INSUNITS"), or nullptr when absent.
  const std::vector<Tag>* header(std::string_view name) const;
  // The first value of a header variable as text, or `fallback`.
  std::string header_text(std::string_view name, std::string_view fallback = {}) const;
  std::vector<std::string> header_names() const;

  const std::vector<Layer>& layers() const;
  std::vector<std::string> block_names() const;
  // The entities of a block definition (name matched without regard to ASCII case); empty
  // when there is no such block.
  std::vector<Entity> block(std::string_view name) const;
  // The model-space entities in drawing order.
  std::vector<Entity> modelspace() const;

 private:
  friend class detail::Access;
  std::shared_ptr<const detail::DocData> data_;
};

// Strict reads: refuse anything that is not a well-formed drawing.
Document read_file(const std::filesystem::path& path);
Document read_text(std::string text);

// Recovering reads: keep what can be read, note what was dropped. Fail only when nothing of a
// drawing can be found (or the file cannot be read at all).
struct Recovered {
  Document doc;
  std::vector<std::string> audit;
};
Recovered recover_file(const std::filesystem::path& path);
Recovered recover_text(std::string text);

// Files larger than this are refused before they are read: reading one takes several times its
// size in memory.
inline constexpr std::uintmax_t MAX_FILE_BYTES = 256ull << 20;

// The raw bytes of a file; Error naming the reason when it cannot be read or is larger than
// MAX_FILE_BYTES.
std::string file_bytes(const std::filesystem::path& path);

}  // namespace dxf
