/*
 * Draws PDF pages through cairo and streams the result into an output file that is committed only
 * when the document is closed without error. Callers open a page, draw on it, end it and finally
 * close; drawing outside a page or after closing throws std::logic_error. Shapes build a cairo
 * path from y values measured up from the page's bottom, then share one routine that fills,
 * strokes and clears it. Failures are collected from both cairo and the file and thrown after each
 * operation. The table helpers at the end work only through the document's own measuring and text
 * calls.
 */
#include "platform/pdf.hpp"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "common/files.hpp"
#include "common/text.hpp"

namespace platform {

namespace {

namespace fs = std::filesystem;

// The face of every text. Fontconfig finds it by family name; it carries the signs the program
// prints, which the PDF's standard fonts do not.
constexpr const char* FONT_FAMILY = "DejaVu Sans";

// Gives -1 for anything that is not a hex digit, which hex_colour turns into an exception.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// cairo puts itself into a lasting error state on invalid UTF-8, which would lose the whole
// document over one bad name, so such bytes (and NUL, which would end the text early) become
// U+FFFD.
std::string valid_utf8(std::string_view text) {
  std::string repaired = common::utf8_repair(text);
  std::string out;
  out.reserve(repaired.size());
  // Going byte by byte is enough: in UTF-8 a zero byte occurs only as NUL itself, never inside a
  // longer sequence.
  for (char c : repaired) {
    if (c == '\0') common::utf8_append(out, U'\uFFFD');
    else out += c;
  }
  return out;
}

void check_finite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) throw std::invalid_argument("PDF drawing: coordinate is not finite");
}

}  // namespace

Colour hex_colour(std::string_view text) {
  if (!text.starts_with('#') || (text.size() != 4 && text.size() != 7))
    throw std::invalid_argument("not a colour: " + std::string(text));
  // With a step of 1 both indices below name the same character, so each short digit counts twice:
  // the 8 in "#f80" gives 8 · 16 + 8 = 136, as "88" would.
  std::size_t step = text.size() == 4 ? 1 : 2;
  double channel[3];
  for (std::size_t k = 0; k < 3; ++k) {
    int hi = hex_digit(text[1 + k * step]);
    int lo = hex_digit(text[1 + k * step + step - 1]);
    if (hi < 0 || lo < 0) throw std::invalid_argument("not a colour: " + std::string(text));
    channel[k] = (hi * 16 + lo) / 255.0;
  }
  return {channel[0], channel[1], channel[2]};
}

// A null cr marks the document as closed or released. The address of this object is handed to
// cairo as the stream's closure, so it must outlive the surface.
struct PdfDocument::Impl {
  std::optional<common::OutputFile> file;  // none once closed or discarded
  std::optional<std::system_error> write_error;  // the first failed write
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  PageSize page = A4_PORTRAIT;
  bool page_open = false;

  static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length) {
    auto* self = static_cast<Impl*>(closure);
    // After the first failure nothing more reaches the file, and write_error keeps the original
    // cause.
    if (self->write_error || !self->file) return CAIRO_STATUS_WRITE_ERROR;
    try {
      self->file->write({reinterpret_cast<const char*>(data), length});
    } catch (const std::system_error& e) {
      // An exception must not travel through cairo's C frames, so it is kept here and check()
      // throws it later.
      self->write_error = e;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
  }

  // Throws for the first failure of the writer or of the file under it.
  void check() const {
    // The file's own error comes first because it names the cause, where cairo would report just a
    // general write error.
    if (write_error) throw *write_error;
    cairo_status_t status = cr ? cairo_status(cr) : CAIRO_STATUS_SUCCESS;
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    if (status != CAIRO_STATUS_SUCCESS)
      throw std::runtime_error(std::string("PDF writer: ") + cairo_status_to_string(status));
  }

  void need_open() const {
    if (!cr) throw std::logic_error("PDF document already closed");
  }

  void need_page() const {
    if (!page_open || !cr) throw std::logic_error("PDF drawing outside a page");
  }

  // Callers count y up from the bottom edge, cairo down from the top: on a page 800 high, 100
  // becomes 700.
  double flip(double y) const { return page.height - y; }

  void font(const TextStyle& style) {
    cairo_select_font_face(cr, FONT_FAMILY, CAIRO_FONT_SLANT_NORMAL,
                           style.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, style.size);
  }

  // Fills and strokes the current path as asked, then clears it.
  void paint(std::optional<Colour> fill, std::optional<Stroke> edge) {
    if (edge && !std::isfinite(edge->width)) {
      // Without this the rejected shape would stay in the path and be painted along with the next
      // one.
      cairo_new_path(cr);
      throw std::invalid_argument("PDF drawing: line width is not finite");
    }
    if (fill) {
      cairo_set_source_rgb(cr, fill->r, fill->g, fill->b);
      // Under the even-odd rule a ring inside another cuts a hole, whichever way either runs.
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      cairo_fill_preserve(cr);
    }
    if (edge) {
      cairo_set_source_rgb(cr, edge->colour.r, edge->colour.g, edge->colour.b);
      cairo_set_line_width(cr, edge->width);
      cairo_stroke_preserve(cr);
    }
    cairo_new_path(cr);
    check();
  }

  // Lets go of cairo and of the file, which keeps what stood at the path before.
  void release() {
    if (cr) cairo_destroy(cr);
    cr = nullptr;
    if (surface) {
      // Finishing may still call write(), so the file is let go only afterwards.
      cairo_surface_finish(surface);
      cairo_surface_destroy(surface);
    }
    surface = nullptr;
    file.reset();
  }
};

PdfDocument::PdfDocument(const fs::path& path) : impl_(std::make_unique<Impl>()) {
  impl_->file.emplace(path);
  impl_->surface = cairo_pdf_surface_create_for_stream(&Impl::write, impl_.get(), A4_PORTRAIT.width,
                                                       A4_PORTRAIT.height);
  impl_->cr = cairo_create(impl_->surface);
  // The destructor does not run when a constructor throws, so cairo has to be released here.
  try {
    impl_->check();
  } catch (...) {
    impl_->release();
    throw;
  }
}

PdfDocument::~PdfDocument() {
  // Without a successful close() this discards the output; after one there is nothing left to
  // release.
  impl_->release();
}

void PdfDocument::begin_page(PageSize size) {
  impl_->need_open();
  check_finite({size.width, size.height});
  if (!(size.width > 0 && size.height > 0))
    throw std::invalid_argument("PDF page: width and height must be above 0");
  // The old page has to be emitted before the size changes, since cairo applies a new size to the
  // current page.
  if (impl_->page_open) end_page();
  cairo_pdf_surface_set_size(impl_->surface, size.width, size.height);
  impl_->page = size;
  impl_->page_open = true;
  impl_->check();
}

void PdfDocument::end_page() {
  impl_->need_page();
  cairo_show_page(impl_->cr);
  impl_->page_open = false;
  impl_->check();
}

void PdfDocument::close() {
  Impl& d = *impl_;
  if (!d.file) throw std::logic_error("PDF document already closed");
  try {
    if (d.page_open) end_page();
    // Finishing the surface writes the rest of the PDF, so errors can appear as late as that;
    // check() therefore stands between it and commit(). The context is nulled first so that
    // check() asks the surface alone.
    cairo_destroy(d.cr);
    d.cr = nullptr;
    cairo_surface_finish(d.surface);
    d.check();
    cairo_surface_destroy(d.surface);
    d.surface = nullptr;
    d.file->commit();
    d.file.reset();
  } catch (...) {
    // A failed close also leaves the document closed, and a second attempt throws
    // std::logic_error.
    d.release();
    d.page_open = false;
    throw;
  }
}

// A4 portrait before the first page; after a page ends, its size stays until the next one begins.
PageSize PdfDocument::page_size() const {
  return impl_->page;
}

void PdfDocument::text(PdfPoint at, std::string_view utf8, const TextStyle& style, Anchor anchor) {
  Impl& d = *impl_;
  d.need_page();
  check_finite({at.x, at.y, style.size});
  std::string text = valid_utf8(utf8);
  d.font(style);
  double x = at.x, y = d.flip(at.y);
  if (anchor == Anchor::centre) {
    cairo_text_extents_t e;
    cairo_text_extents(d.cr, text.c_str(), &e);
    // Centres the advance width across and the ink box vertically. With a y_bearing of -8 and a
    // height of 10 the baseline moves down by 3, leaving ink 5 above and 5 below the point.
    x -= e.x_advance / 2;
    y -= e.y_bearing + e.height / 2;
  }
  cairo_set_source_rgb(d.cr, style.colour.r, style.colour.g, style.colour.b);
  cairo_move_to(d.cr, x, y);
  cairo_show_text(d.cr, text.c_str());
  // Showing text leaves a current point behind, which is cleared here like any other path.
  cairo_new_path(d.cr);
  d.check();
}

// Needs an open document but no page, so layout can be worked out before begin_page().
TextExtent PdfDocument::measure(std::string_view utf8, const TextStyle& style) {
  Impl& d = *impl_;
  d.need_open();
  check_finite({style.size});
  d.font(style);
  cairo_text_extents_t e;
  cairo_text_extents(d.cr, valid_utf8(utf8).c_str(), &e);
  d.check();
  // y_bearing is negative for ink above the baseline: -8 with a height of 10 gives 8 above and 2
  // below.
  return {e.x_advance, -e.y_bearing, e.height + e.y_bearing};
}

void PdfDocument::line(PdfPoint from, PdfPoint to, const Stroke& stroke) {
  Impl& d = *impl_;
  d.need_page();
  check_finite({from.x, from.y, to.x, to.y});
  cairo_move_to(d.cr, from.x, d.flip(from.y));
  cairo_line_to(d.cr, to.x, d.flip(to.y));
  d.paint(std::nullopt, stroke);
}

void PdfDocument::rectangle(PdfPoint corner, double width, double height,
                            std::optional<Colour> fill, std::optional<Stroke> edge) {
  Impl& d = *impl_;
  d.need_page();
  check_finite({corner.x, corner.y, width, height});
  // The corner is the lower left one, while cairo starts at the top: on a page 800 high, y 100 and
  // height 50 span 650 to 700 in cairo's terms.
  cairo_rectangle(d.cr, corner.x, d.flip(corner.y) - height, width, height);
  d.paint(fill, edge);
}

void PdfDocument::polygon(const std::vector<std::vector<PdfPoint>>& rings,
                          std::optional<Colour> fill, std::optional<Stroke> edge) {
  Impl& d = *impl_;
  d.need_page();
  // All points are checked before the first enters the path, so a throw leaves no half-built shape
  // behind.
  for (const auto& ring : rings)
    for (PdfPoint p : ring)
      check_finite({p.x, p.y});
  // The rings go into one path, as holes depend on their being filled together.
  for (const auto& ring : rings) {
    for (std::size_t k = 0; k < ring.size(); ++k) {
      (k == 0 ? cairo_move_to : cairo_line_to)(d.cr, ring[k].x, d.flip(ring[k].y));
    }
    if (!ring.empty()) cairo_close_path(d.cr);
  }
  d.paint(fill, edge);
}

void table_name(PdfDocument& doc, Column column, double y, std::string_view utf8,
                const TextStyle& style, std::size_t max_chars) {
  const double room = column.right - column.left - CELL_GAP;
  auto fits = [&](std::size_t chars) {
    return doc.measure(common::utf8_truncate(utf8, chars), style).width <= room;
  };
  // The widest start that fits, by halving: every code point adds a width of 0 or more.
  std::size_t lo = 0;
  std::size_t hi = std::min(max_chars, common::utf8_length(utf8));
  if (fits(hi)) {
    lo = hi;
  } else {
    // Here hi never fits, and lo is 0 or a length that does. With 10 code points of which 6 fit,
    // mid runs 5, 7, 6 and lo ends at 6.
    while (hi - lo > 1) {
      std::size_t mid = lo + (hi - lo) / 2;
      (fits(mid) ? lo : hi) = mid;
    }
  }
  doc.text({column.left, y}, common::utf8_truncate(utf8, lo), style);
}

// Shrinks the text instead of cutting it, since a figure missing digits would read as another
// number. The style is a copy, so the caller's size stays as it was.
void table_figure(PdfDocument& doc, Column column, double y, std::string_view utf8,
                  TextStyle style) {
  const double room = column.right - column.left - CELL_GAP;
  // Widths scale with the size; a few steps absorb the font's rounding.
  for (int step = 0; step < 8; ++step) {
    double width = doc.measure(utf8, style).width;
    // With no room at all, scaling would give a size of 0 or less, so the text keeps its size.
    if (width <= room || !(room > 0.0)) break;
    // A width of 120 in a room of 90 takes size 10 to 7.5; if that still measures 91, the next
    // step goes 2 % below the plain ratio, to about 7.27.
    style.size *= room / width * (step == 0 ? 1.0 : 0.98);
  }
  doc.text({column.left, y}, utf8, style);
}

}  // namespace platform
