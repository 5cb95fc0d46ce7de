// Opening a DXF drawing and walking its entities with references expanded.
#include <exception>
#include <string_view>

#include "common/text.hpp"
#include "dxf/tags.hpp"
#include "import/dxf_rings.hpp"

namespace twk_dxf {

namespace {

// References nested deeper than this come out unexpanded.
constexpr int MAX_DEPTH = 20;
static_assert(MAX_DEPTH <= dxf::MAX_NESTING, "the reader sizes drawings for this depth");

// Byte length of the white space character at text[i] (as a regular expression's \s
// understands it for Unicode text), or 0.
std::size_t space_at(std::string_view text, std::size_t i) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  if (c == ' ' || (c >= '\t' && c <= '\r') || (c >= 0x1C && c <= 0x1F)) return 1;
  auto next_is = [&](std::string_view seq) { return text.substr(i, seq.size()) == seq; };
  for (std::string_view seq : {"\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\xA8",
                               "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"})
    if (next_is(seq)) return seq.size();
  if (next_is("\xE2\x80") && i + 2 < text.size()) {
    unsigned char d = static_cast<unsigned char>(text[i + 2]);
    if (d >= 0x80 && d <= 0x8A) return 3;  // U+2000 to U+200A
  }
  return 0;
}

// Matches "\s*\n" at `pos`: the whole run of white space, which must hold a line feed; the
// match ends after its last line feed. Returns the end, or npos.
std::size_t spaces_then_lf(std::string_view text, std::size_t pos) {
  std::size_t after_lf = std::string_view::npos;
  while (pos < text.size()) {
    std::size_t n = space_at(text, pos);
    if (n == 0) break;
    if (text[pos] == '\n') after_lf = pos + 1;
    pos += n;
  }
  return after_lf;
}

std::size_t skip_spaces(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    std::size_t n = space_at(text, pos);
    if (n == 0) break;
    pos += n;
  }
  return pos;
}

// End of the first match of 0\s*\n\s*SECTION\s*\n\s*2\s*\n\s*HEADER\s*\n, or npos.
std::size_t header_start_end(std::string_view text) {
  static constexpr std::string_view WORDS[] = {"SECTION", "2", "HEADER"};
  for (std::size_t start = text.find('0'); start != std::string_view::npos;
       start = text.find('0', start + 1)) {
    std::size_t pos = spaces_then_lf(text, start + 1);
    for (std::string_view word : WORDS) {
      if (pos == std::string_view::npos) break;
      pos = skip_spaces(text, pos);
      if (text.substr(pos, word.size()) != word) {
        pos = std::string_view::npos;
        break;
      }
      pos = spaces_then_lf(text, pos + word.size());
    }
    if (pos != std::string_view::npos) return pos;
  }
  return std::string_view::npos;
}

std::string without_crlf(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

}  // namespace

dxf::Document _read_doc(const std::string& path, bool* damaged) {
  dxf::Document doc;
  bool recovered = false;
  try {
    doc = dxf::read_file(path);
  } catch (const std::exception&) {
    doc = dxf::recover_file(path).doc;
    recovered = true;
  }
  if (damaged) *damaged = recovered;
  if (doc.release() != "AC1009") return doc;
  // R12 text holding LWPOLYLINE entities, written by programs that left out $ACADVER: read it
  // again as release R2000, in which LWPOLYLINE is defined.
  std::string text = without_crlf(common::utf8_repair(dxf::file_bytes(path)));
  if (text.find("LWPOLYLINE") == std::string::npos || text.find("$ACADVER") != std::string::npos)
    return doc;
  std::size_t at = header_start_end(text);
  if (at == std::string_view::npos) return doc;
  text.insert(at, "9\n$ACADVER\n1\nAC1015\n");
  doc = dxf::read_text(std::move(text));
  if (damaged) *damaged = false;  // the strict read took the repaired text whole
  return doc;
}

void _flat(const std::vector<dxf::Entity>& entities, const FlatSink& sink,
           const std::set<std::string>& skip, const std::optional<std::string>& layer, int depth) {
  for (const dxf::Entity& e : entities) {
    std::optional<std::string_view> own = e.layer();
    std::string effective = own ? std::string(*own) : std::string("0");
    if (layer && effective == "0") effective = *layer;
    if (!skip.empty() && skip.count(common::lower(effective))) continue;
    const std::string& type = e.type();
    if ((type == "INSERT" || type == "MLINE") && depth < MAX_DEPTH) {
      std::vector<dxf::Entity> expansion;
      try {
        expansion = type == "INSERT" && e.array_cells() > 1 ? e.split_array() : e.expand();
      } catch (const dxf::TooComplexError&) {
        throw;
      } catch (const std::exception&) {
        continue;
      }
      _flat(expansion, sink, skip, effective, depth + 1);
      continue;
    }
    sink(e, effective);
  }
}

std::vector<FlatPair> _flat(const std::vector<dxf::Entity>& entities,
                            const std::set<std::string>& skip,
                            const std::optional<std::string>& layer, int depth) {
  std::vector<FlatPair> out;
  _flat(
      entities,
      [&](const dxf::Entity& e, const std::string& l) {
        out.push_back({e, l});
      },
      skip, layer, depth);
  return out;
}

}  // namespace twk_dxf
