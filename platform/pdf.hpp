#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// PDF documents over cairo: pages of any size, text in one sans-serif face that has the signs
// the program prints (× · — ³ €), text measuring, lines, rectangles and filled polygons.
//
// Positions and sizes are PDF points (1/72 inch) measured from the lower-left corner of the page
// with y up, as PDF itself counts; callers that think in fractions of the page multiply by the
// page size.
namespace platform {

struct PageSize {
  double width = 0.0;
  double height = 0.0;
};

inline constexpr PageSize A4_PORTRAIT{8.27 * 72, 11.69 * 72};
inline constexpr PageSize A4_LANDSCAPE{11.69 * 72, 8.27 * 72};

struct Colour {
  double r = 0.0;  // 0 to 1
  double g = 0.0;
  double b = 0.0;
  friend bool operator==(const Colour&, const Colour&) = default;
};

// "#rgb" or "#rrggbb" ("#555" is 85, 85, 85 of 255). Throws std::invalid_argument otherwise.
Colour hex_colour(std::string_view text);

struct PdfPoint {
  double x = 0.0;
  double y = 0.0;
};

struct TextStyle {
  double size = 10.0;  // points
  bool bold = false;
  Colour colour{};
};

// Where a text's anchor point lies on the text.
enum class Anchor {
  baseline_left,  // the start of the baseline
  centre,         // the middle of the advance width and of the ink's height
};

// Size of a text as the font sets it.
struct TextExtent {
  double width = 0.0;    // advance: where the next text would start
  double ascent = 0.0;   // ink above the baseline
  double descent = 0.0;  // ink below the baseline
};

struct Stroke {
  Colour colour{};
  double width = 1.0;  // points
};

// One PDF file being written. The file at `path` is written only by close(): the document goes
// to a temporary file beside it that then replaces it, so a failure never leaves a half-written
// document in its place. Dropping the document without close() discards it.
//
// Failures throw: std::system_error carrying the file system's message for file errors,
// std::runtime_error with cairo's text for errors of the writer, std::invalid_argument for
// numbers that are not finite, std::logic_error for drawing outside a page.
class PdfDocument {
 public:
  explicit PdfDocument(const std::filesystem::path& path);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // Starts a page of the given size; a page still open is finished first.
  void begin_page(PageSize size);
  // Finishes the open page; it is added to the document.
  void end_page();
  // Finishes the open page, completes the document and puts it at `path`.
  void close();

  // Size of the page being drawn.
  PageSize page_size() const;

  void text(PdfPoint at, std::string_view utf8, const TextStyle& style,
            Anchor anchor = Anchor::baseline_left);
  TextExtent measure(std::string_view utf8, const TextStyle& style);

  void line(PdfPoint from, PdfPoint to, const Stroke& stroke);
  // An axis-parallel rectangle from its lower-left corner; fill, edge or both.
  void rectangle(PdfPoint corner, double width, double height, std::optional<Colour> fill,
                 std::optional<Stroke> edge);
  // Closed rings filled even-odd, so rings inside others are holes; fill, edge or both.
  void polygon(const std::vector<std::vector<PdfPoint>>& rings, std::optional<Colour> fill,
               std::optional<Stroke> edge);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The span of a table column on the page, in points from the left edge: from where its text
// starts to where the next column starts (or the page's right edge, for the last column).
struct Column {
  double left = 0.0;
  double right = 0.0;
};

// Room kept between a cell's text and the next column, in points (about 2 mm).
inline constexpr double CELL_GAP = 6.0;

// Writes a table cell on the baseline `y` so that it ends at least CELL_GAP before the column's
// right end, as the font measures it; nothing it writes reaches the next column.
// - table_name: a name too wide is cut to its longest start that fits, and never to more than
//   `max_chars` code points.
// - table_figure: a number, which cannot be cut without changing it, is written in a smaller size
//   instead.
void table_name(PdfDocument& doc, Column column, double y, std::string_view utf8,
                const TextStyle& style, std::size_t max_chars);
void table_figure(PdfDocument& doc, Column column, double y, std::string_view utf8,
                  TextStyle style);

}  // namespace platform
