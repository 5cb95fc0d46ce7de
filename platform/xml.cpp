#include "platform/xml.hpp"

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <system_error>

#include "common/files.hpp"
#include "common/numbers.hpp"

namespace platform {

namespace detail {

struct XmlNode {
  std::string tag;
  std::vector<XmlElement::Attribute> attrs;
  std::string text;
  std::vector<const XmlNode*> children;
};

struct XmlTree {
  std::deque<XmlNode> nodes;  // a deque keeps the nodes where they are while it grows
};

}  // namespace detail

namespace {

constexpr std::string_view XML_NS = "http://www.w3.org/XML/1998/namespace";

// "line L, column C" of a byte offset, both counted from 1.
std::string position(std::string_view text, std::ptrdiff_t offset) {
  if (offset < 0) return "unknown position";
  std::size_t end = std::min(static_cast<std::size_t>(offset), text.size());
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return common::strprintf("line %zu, column %zu", line, end - line_start + 1);
}

// The prefix bindings in scope while the tree is walked; inner declarations are searched first.
class Scope {
 public:
  std::size_t mark() const { return bindings_.size(); }
  void release(std::size_t mark) { bindings_.resize(mark); }
  void bind(std::string prefix, std::string uri) {
    bindings_.emplace_back(std::move(prefix), std::move(uri));
  }
  // nullopt for an unbound prefix; "" for no namespace.
  std::optional<std::string_view> lookup(std::string_view prefix) const {
    if (prefix == "xml") return XML_NS;
    for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it)
      if (it->first == prefix) return std::string_view(it->second);
    if (prefix.empty()) return std::string_view();
    return std::nullopt;
  }

 private:
  std::vector<std::pair<std::string, std::string>> bindings_;
};

class TreeBuilder {
 public:
  TreeBuilder(std::string_view source, detail::XmlTree& tree) : source_(source), tree_(tree) {}

  const detail::XmlNode* build(pugi::xml_node root);

 private:
  struct Frame {
    pugi::xml_node src;
    detail::XmlNode* dst;
    pugi::xml_node next;
    std::size_t mark;
    bool seen_child;
  };

  detail::XmlNode* enter(pugi::xml_node src);
  std::string qualify(pugi::xml_node at, std::string_view name, bool attribute) const;
  [[noreturn]] void fail(pugi::xml_node at, const std::string& what) const {
    throw XmlError(what + ": " + position(source_, at.offset_debug()));
  }

  std::string_view source_;
  detail::XmlTree& tree_;
  Scope scope_;
};

std::string TreeBuilder::qualify(pugi::xml_node at, std::string_view name, bool attribute) const {
  std::size_t colon = name.find(':');
  std::string_view prefix = colon == std::string_view::npos ? "" : name.substr(0, colon);
  std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
  // Attributes without a prefix belong to no namespace, whatever the default is.
  if (attribute && colon == std::string_view::npos) return std::string(name);
  std::optional<std::string_view> uri = scope_.lookup(prefix);
  if (!uri || (colon != std::string_view::npos && uri->empty()))
    fail(at, "unbound prefix '" + std::string(prefix) + "'");
  if (uri->empty()) return std::string(local);
  std::string out;
  out.reserve(uri->size() + local.size() + 2);
  out.append("{").append(*uri).append("}").append(local);
  return out;
}

detail::XmlNode* TreeBuilder::enter(pugi::xml_node src) {
  // Declarations on the element apply to its own name and attributes too.
  for (pugi::xml_attribute a : src.attributes()) {
    std::string_view name = a.name();
    if (name == "xmlns")
      scope_.bind("", a.value());
    else if (name.starts_with("xmlns:"))
      scope_.bind(std::string(name.substr(6)), a.value());
  }
  detail::XmlNode& node = tree_.nodes.emplace_back();
  node.tag = qualify(src, src.name(), false);
  for (pugi::xml_attribute a : src.attributes()) {
    std::string_view name = a.name();
    if (name == "xmlns" || name.starts_with("xmlns:")) continue;
    node.attrs.emplace_back(qualify(src, name, true), a.value());
  }
  std::vector<std::string_view> names;
  for (const auto& a : node.attrs)
    names.push_back(a.first);
  std::sort(names.begin(), names.end());
  if (std::adjacent_find(names.begin(), names.end()) != names.end())
    fail(src, "duplicate attribute");
  return &node;
}

const detail::XmlNode* TreeBuilder::build(pugi::xml_node root) {
  std::vector<Frame> stack;
  std::size_t mark = scope_.mark();
  detail::XmlNode* top = enter(root);
  stack.push_back({root, top, root.first_child(), mark, false});
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (!f.next) {
      scope_.release(f.mark);
      stack.pop_back();
      continue;
    }
    pugi::xml_node child = f.next;
    f.next = child.next_sibling();
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
      if (!f.seen_child) f.dst->text += child.value();
      continue;
    }
    if (child.type() != pugi::node_element) continue;
    f.seen_child = true;
    if (stack.size() >= XML_MAX_DEPTH)
      fail(child, common::strprintf("elements nested deeper than %zu levels", XML_MAX_DEPTH));
    detail::XmlNode* parent = f.dst;
    std::size_t child_mark = scope_.mark();
    detail::XmlNode* node = enter(child);
    parent->children.push_back(node);
    stack.push_back({child, node, child.first_child(), child_mark, false});
  }
  return top;
}

}  // namespace

const std::string& XmlElement::tag() const {
  return node_->tag;
}

std::optional<std::string_view> XmlElement::get(std::string_view name) const {
  for (const auto& [key, value] : node_->attrs)
    if (key == name) return std::string_view(value);
  return std::nullopt;
}

const std::vector<XmlElement::Attribute>& XmlElement::attributes() const {
  return node_->attrs;
}

const std::string& XmlElement::text() const {
  return node_->text;
}

std::vector<XmlElement> XmlElement::children() const {
  std::vector<XmlElement> out;
  out.reserve(node_->children.size());
  for (const detail::XmlNode* c : node_->children)
    out.push_back(XmlElement(tree_, c));
  return out;
}

std::vector<XmlElement> XmlElement::iter() const {
  std::vector<XmlElement> out;
  std::vector<const detail::XmlNode*> pending{node_};
  while (!pending.empty()) {
    const detail::XmlNode* n = pending.back();
    pending.pop_back();
    out.push_back(XmlElement(tree_, n));
    pending.insert(pending.end(), n->children.rbegin(), n->children.rend());
  }
  return out;
}

std::optional<XmlElement> XmlElement::find(std::string_view tag) const {
  for (const detail::XmlNode* c : node_->children)
    if (c->tag == tag) return XmlElement(tree_, c);
  return std::nullopt;
}

XmlElement parse_xml(std::string_view text) {
  pugi::xml_document doc;
  // Default parsing plus white-space-only text, so that element text comes back whole. No
  // DOCTYPE parsing: an internal subset is skipped and its entities stay undefined.
  unsigned options = pugi::parse_default | pugi::parse_ws_pcdata;
  pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size(), options);
  if (!result)
    throw XmlError(std::string(result.description()) + ": " + position(text, result.offset));

  pugi::xml_node root;
  for (pugi::xml_node n : doc.children()) {
    if (n.type() == pugi::node_element) {
      if (root) throw XmlError("junk after document element: " + position(text, n.offset_debug()));
      root = n;
    }
  }
  if (!root) throw XmlError("No document element found: " + position(text, 0));

  auto tree = std::make_shared<detail::XmlTree>();
  const detail::XmlNode* top = TreeBuilder(text, *tree).build(root);
  return XmlElement(std::move(tree), top);
}

XmlElement read_xml(const std::filesystem::path& path) {
  std::string data;
  try {
    data = common::read_file(path, XML_MAX_BYTES);
  } catch (const std::system_error& e) {
    if (e.code() == std::errc::file_too_large)
      throw XmlError(common::strprintf("file larger than %ju bytes", XML_MAX_BYTES));
    throw;
  }
  return parse_xml(data);
}

}  // namespace platform
