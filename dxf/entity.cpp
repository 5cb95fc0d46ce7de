#include <algorithm>
#include <cmath>
#include <limits>

#include "dxf/document.hpp"
#include "dxf/records.hpp"

namespace dxf {

using detail::Access;
using detail::DocData;
using detail::Record;

namespace detail {

const Tag* find_tag(std::span<const Tag> tags, int code) {
  for (const Tag& t : tags)
    if (t.code == code) return &t;
  return nullptr;
}

double tag_number(std::span<const Tag> tags, int code, double fallback) {
  const Tag* t = find_tag(tags, code);
  return t ? t->number : fallback;
}

int to_int(double v) {
  if (std::isnan(v)) return 0;
  v = std::trunc(v);
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

int tag_integer(std::span<const Tag> tags, int code, int fallback) {
  const Tag* t = find_tag(tags, code);
  return t ? to_int(t->number) : fallback;
}

long long array_cells_of(std::span<const Tag> tags) {
  // Counts of 0 or less mean "no array" in files written by careless programs.
  auto count = [&](int code) {
    double n = tag_number(tags, code, 1);
    return !(n >= 1) ? 1LL : static_cast<long long>(std::min(n, 1e9));
  };
  return count(70) * count(71);
}

const Block* find_block(const DocData& doc, std::string_view name) {
  auto it = doc.blocks.find(upper_ascii(name));
  return it == doc.blocks.end() ? nullptr : &it->second;
}

}  // namespace detail

Entity::Entity(std::shared_ptr<const DocData> doc, std::shared_ptr<const Record> rec,
               const Affine& xf, int nesting)
    : doc_(std::move(doc)), rec_(std::move(rec)), xf_(xf), nesting_(nesting) {}

const std::string& Entity::type() const {
  return rec_->type;
}

std::optional<std::string_view> Entity::layer() const {
  if (!rec_->layer) return std::nullopt;
  return std::string_view(*rec_->layer);
}

std::span<const Tag> Entity::tags() const {
  return rec_->tags;
}

const Tag* Entity::find(int code) const {
  return detail::find_tag(rec_->tags, code);
}

double Entity::number(int code, double fallback) const {
  return detail::tag_number(rec_->tags, code, fallback);
}

int Entity::integer(int code, int fallback) const {
  return detail::tag_integer(rec_->tags, code, fallback);
}

std::string_view Entity::text(int code, std::string_view fallback) const {
  const Tag* t = find(code);
  return t ? t->value : fallback;
}

Vec3 Entity::point(int code, Vec3 fallback) const {
  const Tag* x = find(code);
  const Tag* y = find(code + 10);
  if (!x && !y) return fallback;
  return {x ? x->number : 0.0, y ? y->number : 0.0, number(code + 20, 0.0)};
}

std::vector<Entity> Entity::children() const {
  std::vector<Entity> out;
  out.reserve(rec_->children.size());
  for (const Record& child : rec_->children)
    out.push_back(Entity(doc_, std::shared_ptr<const Record>(rec_, &child), xf_, nesting_));
  return out;
}

long long Entity::array_cells() const {
  if (rec_->type != "INSERT" || single_cell_) return 1;
  return detail::array_cells_of(rec_->tags);
}

Document::Document() : data_(std::make_shared<const DocData>()) {}

std::string Document::release() const {
  return header_text("$ACADVER", "AC1009");
}

const std::vector<Tag>* Document::header(std::string_view name) const {
  for (const detail::HeaderVar& var : data_->header)
    if (var.name == name) return &var.values;
  return nullptr;
}

std::string Document::header_text(std::string_view name, std::string_view fallback) const {
  const std::vector<Tag>* values = header(name);
  if (!values || values->empty()) return std::string(fallback);
  std::string_view v = values->front().value;
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
    v.remove_prefix(1);
  return std::string(v);
}

std::vector<std::string> Document::header_names() const {
  std::vector<std::string> out;
  for (const detail::HeaderVar& var : data_->header)
    out.push_back(var.name);
  return out;
}

const std::vector<Layer>& Document::layers() const {
  return data_->layers;
}

std::vector<std::string> Document::block_names() const {
  std::vector<std::string> out;
  for (const auto& [key, block] : data_->blocks)
    out.push_back(block.name);
  return out;
}

std::vector<Entity> Document::block(std::string_view name) const {
  std::vector<Entity> out;
  if (const detail::Block* b = detail::find_block(*data_, name)) {
    for (const Record& rec : b->entities)
      out.push_back(
          Access::entity(data_, std::shared_ptr<const Record>(data_, &rec), Affine::identity(), 0));
  }
  return out;
}

std::vector<Entity> Document::modelspace() const {
  std::vector<Entity> out;
  out.reserve(data_->entities.size());
  for (const Record& rec : data_->entities) {
    if (rec.paper_space) continue;
    out.push_back(
        Access::entity(data_, std::shared_ptr<const Record>(data_, &rec), Affine::identity(), 0));
  }
  return out;
}

}  // namespace dxf
