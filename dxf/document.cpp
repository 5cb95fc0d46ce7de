/*
 * Reads DXF drawings, ASCII or binary, into a Document. The four entry points at the end all lead
 * to read_any, which converts binary input and code pages, splits the text into tags and hands
 * them to a Reader. The Reader walks the tags once with a single cursor, section by section, and
 * fills the shared DocData, whose records are views into its tag list. The strict calls throw at
 * the first problem, while the recovering ones return the audit with whatever could be kept.
 */
#include "dxf/document.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <system_error>

#include "common/files.hpp"
#include "dxf/records.hpp"

namespace dxf {

using detail::Block;
using detail::DocData;
using detail::Record;

namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

// Only spaces and tabs around the word are ignored; the case has to match.
bool is_marker(const Tag& t, std::string_view word) {
  return t.code == 0 && trimmed(t.value) == word;
}

// NaN in a tag's number marks a value that could not be read.
bool has_bad_number(std::span<const Tag> tags) {
  for (const Tag& t : tags)
    if (std::isnan(t.number)) return true;
  return false;
}

// Builds a DocData from a tag stream. In strict mode the first problem throws; otherwise
// problems are noted in the audit and the damaged part is dropped.
struct Reader {
  DocData& d;
  bool strict;
  std::vector<std::string> audit;
  // The cursor shared by all methods. Each one leaves it on a group code 0 or at the end, where
  // its caller carries on.
  std::size_t i = 0;
  bool saw_eof = false;
  bool found_anything = false;

  std::size_t size() const { return d.tags.size(); }
  const Tag& at(std::size_t k) const { return d.tags[k]; }

  void problem(std::uint32_t line, const std::string& what) {
    std::string text = line ? "line " + std::to_string(line) + ": " + what : what;
    if (strict) throw Error("Not a well-formed DXF drawing: " + text);
    audit.push_back(text);
  }

  // Index of the next group code 0 at or after `k`.
  std::size_t next_zero(std::size_t k) const {
    while (k < size() && at(k).code != 0)
      ++k;
    // Gives size() when there is none, so the result is always a valid end for tags().
    return k;
  }

  // Skips to the ENDSEC of the current section (or the next SECTION, or the end).
  void skip_section() {
    while (i < size() && !is_marker(at(i), "ENDSEC") && !is_marker(at(i), "SECTION") &&
           !is_marker(at(i), "EOF"))
      ++i;
    // ENDSEC is consumed, but SECTION and EOF are left for run to handle.
    if (i < size() && is_marker(at(i), "ENDSEC")) ++i;
  }

  void end_section(std::string_view name) {
    if (i < size() && is_marker(at(i), "ENDSEC")) {
      ++i;
      return;
    }
    problem(i < size() ? at(i).line : 0, std::string(name) + " section is not closed");
    skip_section();
  }

  void run() {
    while (i < size()) {
      const Tag& t = at(i);
      if (is_marker(t, "EOF")) {
        saw_eof = true;
        break;
      }
      if (!is_marker(t, "SECTION")) {
        problem(t.line, "SECTION expected");
        // Always moves on, because the tag at the cursor is neither SECTION nor EOF here.
        while (i < size() && !is_marker(at(i), "SECTION") && !is_marker(at(i), "EOF"))
          ++i;
        continue;
      }
      ++i;
      if (i >= size() || at(i).code != 2) {
        problem(t.line, "section without a name");
        skip_section();
        continue;
      }
      std::string name = upper_ascii(trimmed(at(i).value));
      ++i;
      // One named section is enough for read_any to accept the text as a drawing, even if all else
      // is damaged.
      found_anything = true;
      if (name == "HEADER") {
        header();
      } else if (name == "TABLES") {
        tables();
      } else if (name == "BLOCKS") {
        blocks();
      } else if (name == "ENTITIES") {
        entities(d.entities, "ENDSEC");
        end_section("ENTITIES");
      } else if (name == "OBJECTS") {
        objects();
      } else {
        skip_section();
      }
    }
    if (!saw_eof) problem(0, "the drawing ends without EOF");
  }

  void header() {
    while (i < size() && at(i).code != 0) {
      const Tag& t = at(i++);
      if (t.code != 9) {
        problem(t.line, "header variable name expected");
        continue;
      }
      detail::HeaderVar var{std::string(trimmed(t.value)), {}};
      while (i < size() && at(i).code != 0 && at(i).code != 9)
        var.values.push_back(at(i++));
      // A variable with an unreadable number is left out without a note, in strict mode too.
      if (has_bad_number(var.values)) continue;
      auto same = [&](const detail::HeaderVar& v) { return v.name == var.name; };
      auto it = std::find_if(d.header.begin(), d.header.end(), same);
      // When a name comes twice, the later values replace the earlier ones in the same place, so
      // names stay unique and in order of first appearance.
      if (it != d.header.end())
        *it = std::move(var);
      else
        d.header.push_back(std::move(var));
    }
    end_section("HEADER");
  }

  void tables() {
    while (i < size() && is_marker(at(i), "TABLE")) {
      std::size_t end = next_zero(i + 1);
      const Tag* name = detail::find_tag(tags(i + 1, end), 2);
      std::string table = name ? upper_ascii(trimmed(name->value)) : std::string();
      // The table's own tags end here; what follows are its entries, of which only those of the
      // LAYER table are kept.
      i = end;
      while (i < size() && !is_marker(at(i), "ENDTAB") && !is_marker(at(i), "ENDSEC")) {
        std::size_t entry_end = next_zero(i + 1);
        if (table == "LAYER" && upper_ascii(trimmed(at(i).value)) == "LAYER")
          layer(i + 1, entry_end);
        i = entry_end;
      }
      if (i < size() && is_marker(at(i), "ENDTAB"))
        i = next_zero(i + 1);
      else
        problem(i < size() ? at(i).line : 0, "table is not closed");
    }
    end_section("TABLES");
  }

  // A view, not a copy: it stays valid only while d.tags is neither changed nor moved. An empty
  // range is fine.
  std::span<const Tag> tags(std::size_t begin, std::size_t end) const {
    return std::span<const Tag>(d.tags.data() + begin, end - begin);
  }

  void layer(std::size_t begin, std::size_t end) {
    std::span<const Tag> entry = tags(begin, end);
    const Tag* name = detail::find_tag(entry, 2);
    if (!name || has_bad_number(entry)) return;
    Layer l;
    // Not trimmed, and neither is the layer name that entity() takes from group 8, so the two
    // still match.
    l.name = std::string(name->value);
    l.color = detail::tag_integer(entry, 62, 7);
    l.flags = detail::tag_integer(entry, 70, 0);
    d.layers.push_back(std::move(l));
  }

  void blocks() {
    while (i < size() && is_marker(at(i), "BLOCK")) {
      std::uint32_t line = at(i).line;
      std::size_t end = next_zero(i + 1);
      std::span<const Tag> head = tags(i + 1, end);
      i = end;
      Block block;
      const Tag* name = detail::find_tag(head, 2);
      // Group 3 stands in when the block has no group 2.
      if (!name) name = detail::find_tag(head, 3);
      block.name = name ? std::string(trimmed(name->value)) : std::string();
      block.base = {detail::tag_number(head, 10, 0), detail::tag_number(head, 20, 0),
                    detail::tag_number(head, 30, 0)};
      block.flags = detail::tag_integer(head, 70, 0);  // an unreadable flag value counts as 0
      entities(block.entities, "ENDBLK");
      // entities() also stops at ENDSEC, SECTION, EOF or the end of the text, so the marker has to
      // be checked. In recovery an unclosed block keeps the entities read so far and ends the
      // loop.
      bool closed = i < size() && is_marker(at(i), "ENDBLK");
      if (closed) i = next_zero(i + 1);
      if (!closed) problem(line, "block \"" + block.name + "\" is not closed");
      if (block.name.empty()) {
        problem(line, "block without a name");
      } else if (!finite(block.base)) {
        problem(line, "block \"" + block.name + "\" has an unreadable base point");
      } else {
        // The key is made before the block is moved from. Upper case makes names that differ only
        // in ASCII case the same block, and a later definition replaces an earlier one.
        std::string key = upper_ascii(block.name);
        d.blocks.insert_or_assign(key, std::move(block));
      }
      if (!closed) break;
    }
    end_section("BLOCKS");
  }

  void objects() {
    while (i < size() && at(i).code == 0 && !is_marker(at(i), "ENDSEC") &&
           !is_marker(at(i), "EOF")) {
      std::string type = upper_ascii(trimmed(at(i).value));
      std::size_t end = next_zero(i + 1);
      if (type == "MLINESTYLE") mline_style(tags(i + 1, end));
      i = end;
    }
    end_section("OBJECTS");
  }

  void mline_style(std::span<const Tag> obj) {
    if (has_bad_number(obj)) return;
    detail::MlineStyle style;
    const Tag* name = detail::find_tag(obj, 2);
    if (!name) return;
    style.name = std::string(trimmed(name->value));
    style.flags = detail::tag_integer(obj, 70, 0);
    for (const Tag& t : obj)
      if (t.code == 49) style.offsets.push_back(t.number);
    std::string key = upper_ascii(style.name);
    // Styles are stored by name; the handle leads to the name's key, so a style can be found
    // either way. A style without a handle is found by name only.
    if (const Tag* handle = detail::find_tag(obj, 5))
      d.mline_style_by_handle[upper_ascii(trimmed(handle->value))] = key;
    d.mline_styles.insert_or_assign(key, std::move(style));
  }

  // Reads one entity starting at the type tag at i; returns false when it was cut off by the
  // end of the text (then nothing is kept).
  bool entity(Record& rec) {
    const Tag& head = at(i);
    rec.type = upper_ascii(trimmed(head.value));
    std::size_t end = next_zero(i + 1);
    // With no EOF in the text, the last entity may lack some of its tags, so it counts as cut off.
    // The cursor stays where it was in that case.
    if (end >= size() && !saw_eof_in_stream) return false;
    rec.tags = tags(i + 1, end);
    if (const Tag* layer = detail::find_tag(rec.tags, 8)) rec.layer = std::string(layer->value);
    rec.paper_space = detail::tag_number(rec.tags, 67, 0) == 1;
    i = end;
    return true;
  }

  // Reads entities into `out` until the marker `stop` (or ENDSEC / EOF), which is left in place.
  void entities(std::vector<Record>& out, std::string_view stop) {
    while (i < size()) {
      const Tag& t = at(i);
      if (t.code != 0) {
        problem(t.line, "entity expected");
        i = next_zero(i);
        continue;
      }
      // SECTION and ENDSEC stop the loop even inside a block, so a missing ENDBLK can't swallow
      // the sections that follow.
      if (is_marker(t, stop) || is_marker(t, "ENDSEC") || is_marker(t, "EOF") ||
          is_marker(t, "SECTION"))
        return;
      std::uint32_t line = t.line;
      Record rec;
      if (!entity(rec)) {
        problem(line, "the drawing is cut off inside a " + rec.type);
        i = size();
        return;
      }
      // A POLYLINE always has a sequence after it, an INSERT only when its group 66 is 1.
      bool complete = true;
      if (rec.type == "POLYLINE" ||
          (rec.type == "INSERT" && detail::tag_number(rec.tags, 66, 0) == 1))
        complete = sequence(rec);
      if (!complete) {
        problem(line, "the drawing is cut off inside a " + rec.type);
        return;
      }
      bool bad = has_bad_number(rec.tags);
      // One unreadable number in a vertex or attribute drops the whole entity, since a contour
      // without that vertex would have another shape.
      for (const Record& child : rec.children)
        bad = bad || has_bad_number(child.tags);
      if (bad) {
        problem(line, rec.type + " with an unreadable number left out");
        continue;
      }
      found_anything = true;
      out.push_back(std::move(rec));
    }
  }

  // The VERTEX or ATTRIB entities after a POLYLINE or an INSERT, up to SEQEND.
  bool sequence(Record& owner) {
    std::string_view child_type = owner.type == "POLYLINE" ? "VERTEX" : "ATTRIB";
    // The cursor is on a group code 0 or at the end here, because entity() leaves it there, so
    // comparing the value is enough.
    while (i < size() && upper_ascii(trimmed(at(i).value)) == child_type) {
      Record child;
      if (!entity(child)) return false;
      owner.children.push_back(std::move(child));
    }
    if (i < size() && is_marker(at(i), "SEQEND")) {
      // SEQEND is read as an entity just to move past its tags; the record is thrown away.
      Record end;
      if (!entity(end)) return false;
      return true;
    }
    if (i >= size() && !saw_eof_in_stream) return false;
    // In recovery the owner is kept with the children found so far.
    problem(owner.tags.empty() ? 0 : owner.tags.front().line, owner.type + " without SEQEND");
    return true;
  }

  bool saw_eof_in_stream = false;
};

std::string codepage_of(const std::vector<Tag>& tags) {
  for (std::size_t k = 0; k + 1 < tags.size(); ++k) {
    if (tags[k].code == 9 && trimmed(tags[k].value) == "$DWGCODEPAGE")
      return upper_ascii(trimmed(tags[k + 1].value));
    // The variable belongs to the header, so the search ends with the first section. An empty
    // result means that no code page was named.
    if (is_marker(tags[k], "ENDSEC")) break;
  }
  return {};
}

// The code page is named inside the text, so the text is split into tags once to find it and again
// if the conversion changed anything.
Recovered read_any(std::string text, bool strict) {
  if (is_binary(text)) text = binary_to_text(text);
  auto data = std::make_shared<DocData>();
  data->text = std::move(text);
  TagStream stream = tokenize(data->text);
  // Older releases write text in a Windows code page; the rest of the program expects UTF-8.
  std::string utf8 = detail::to_utf8(data->text, codepage_of(stream.tags));
  if (utf8 != data->text) {
    data->text = std::move(utf8);
    stream = tokenize(data->text);
  }
  // From here on the tag list must stay as it is, because the records the Reader builds point into
  // it.
  data->tags = std::move(stream.tags);

  Reader reader{*data, strict, {}};
  // Set before anything is read, since entity() and sequence() use it to tell a complete last
  // entity from a cut-off one.
  reader.saw_eof_in_stream = stream.saw_eof;
  // Defects found while splitting go through problem() too, so in strict mode they stop the
  // reading before run starts.
  for (const std::string& defect : stream.defects)
    reader.problem(0, defect);
  reader.run();
  if (!reader.found_anything) throw Error("Not a DXF drawing, or damaged beyond repair");

  long long size = detail::expanded_size(*data);
  // Applies in recovery as well: a few nested block references can multiply into a huge number of
  // entities, so the size is worked out before the document is handed over.
  if (size > MAX_EXPANDED_ENTITIES)
    throw TooComplexError("The drawing is too complex: its blocks expand into more than " +
                          std::to_string(MAX_EXPANDED_ENTITIES) + " entities");
  Recovered out;
  out.doc = detail::Access::document(std::move(data));
  out.audit = std::move(reader.audit);
  return out;
}

}  // namespace

std::string file_bytes(const std::filesystem::path& path) {
  try {
    return common::read_file(path, MAX_FILE_BYTES);
  } catch (const std::system_error& e) {
    // Gets its own message with the limit; shifting by 20 turns bytes into MiB.
    if (e.code() == std::errc::file_too_large)
      throw Error("Cannot read " + path.string() + ": a drawing may hold at most " +
                  std::to_string(MAX_FILE_BYTES >> 20) + " MiB");
    throw Error("Cannot read " + path.string() + ": " + e.code().message());
  }
}

// The audit can be dropped because strict reading throws instead of adding to it.
Document read_text(std::string text) {
  return read_any(std::move(text), true).doc;
}
Document read_file(const std::filesystem::path& path) {
  return read_text(file_bytes(path));
}
Recovered recover_text(std::string text) {
  return read_any(std::move(text), false);
}
Recovered recover_file(const std::filesystem::path& path) {
  return recover_text(file_bytes(path));
}

}  // namespace dxf
