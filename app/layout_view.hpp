#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/cut_label.hpp"
#include "app/parts_list.hpp"
#include "app/view.hpp"
#include "engine/records.hpp"
#include "geometry/geometry.hpp"
#include "tk/interp.hpp"
#include "tk/scope.hpp"
#include "tk/vars.hpp"
#include "tk/widget.hpp"

namespace twk_app {

// A hand edit of the layout view that can be taken back.
struct UndoRecord {
  int sheet = 0;
  int placed = 0;
  geo::Geometry geom;  // the placed geometry before the edit
  double rotation = 0.0;
  // The sheet's used length before the edit. Undo gives it back rather than measuring again: a
  // run measures a sheet its own way, and an edit taken back must show the run's figures.
  double used_length = 0.0;
};

// A pointer drag in progress: the last pointer position, the move so far in mm, and the placed
// part it started on (sheet index, placed index), the only part its release may move.
struct Drag {
  double x = 0.0, y = 0.0;
  double dx = 0.0, dy = 0.0;
  int sheet = 0, placed = 0;
};

// What a sheet drawing needs of the parts on a sheet, in sheet mm, read once from their
// geometries: only an edit of the sheet changes it, and zoom and pan steps redraw the sheet many
// times a second.
struct SheetOutlines {
  struct Ring {
    std::vector<double> xy;  // x1 y1 x2 y2 ..., closing vertex included
    bool hole = false;
  };
  struct Piece {
    std::vector<Ring> rings;  // of each polygon its outline, then its holes
    std::optional<geo::Point> label;   // where its number goes; none for an empty geometry
    double area = 0.0;                 // holes not counted
  };
  std::vector<Piece> pieces;  // in the order of the sheet's placed parts

  static Piece piece_of(const twk_core::Placed& p);
  // Of all placed parts, summed in their order.
  double area() const;
};
SheetOutlines outlines_of(const twk_core::Sheet& sheet);

// The canvas in the middle of the window: one sheet of the shown layout fitted to it, zoomed
// about the pointer and shifted by a pan, or the parts overview; the selection, the hand edits of
// the shown layout with their undo, and the job summary in the status line after each edit.
// Every handler ends in draw(), which repaints the canvas from scratch. UI thread only.
class LayoutView {
 public:
  // Makes the canvas `canvas` (a window path) and binds its pointer and key events, and the undo
  // keys on the whole window. The sheet header goes to `sheet_label`, the job summary and the
  // overview's full labels to `status`.
  LayoutView(tk::Interpreter& root, const PartsList& parts, tk::StringVar& status,
             CutLabel& sheet_label, std::string canvas);
  LayoutView(const LayoutView&) = delete;
  LayoutView& operator=(const LayoutView&) = delete;

  // Shows `result` from its first sheet at the fitted scale, with nothing selected and no edits
  // to undo. None drops the shown layout for the parts overview; the sheet, zoom and pan then
  // stay as they were until the next result.
  void show(std::shared_ptr<twk_core::Result> result);
  // The shown layout. Shared, so that a job action keeps the layout it started on while a
  // question is open, even when a run replaces it meanwhile.
  const std::shared_ptr<twk_core::Result>& result() const { return result_; }

  // Drawing, and the handlers that change what is shown.
  void draw();
  void _show_parts();
  void _show_layout();
  void _sheet(int d);
  void _wheel(const tk::Event& e);
  void _pan_start(const tk::Event& e);
  void _pan_move(const tk::Event& e);
  void _fit();
  // Canvas pixels to sheet mm through the transform of the last sheet drawing.
  geo::Point _to_mm(double sx, double sy) const;
  void _draw_parts();

  // Selection, dragging and the hand edits.
  void _down(const tk::Event& e);
  void _motion(const tk::Event& e);
  void _up(const tk::Event& e);
  void _key(const tk::Event& e);
  void _rotate(double deg);
  void _undo();
  // The placed part of the shown sheet under a canvas point, the topmost first.
  std::optional<int> _hit(double sx, double sy) const;
  // The one way a hand edit changes the result: the selected part's geometry becomes
  // fn(geometry) and its rotation turns by drot degrees, with an undo record of both.
  void _edit(const std::function<geo::Geometry(const geo::Geometry&)>& fn, double drot);
  // The status line: the job summary of the shown result.
  void _summary();

  // The placed parts of sheet `si` of the shown result that are too close to another or reach
  // outside the sheet's margins; measured once per result and again after an edit of the sheet.
  const std::set<std::size_t>& conflicts(int si) const;

  // Selects placed part (sheet, placed) of the shown result, or nothing; drawn at the next draw.
  void select(std::optional<std::pair<int, int>> sel) { sel_ = sel; }
  // Magnifies the fitted view by `zoom` and shifts it by `pan` pixels, and draws.
  void zoom_to(double zoom, std::pair<double, double> pan);

  // The view's state as the handlers leave it.
  int sheet_i() const { return sheet_i_; }
  const std::optional<std::pair<int, int>>& sel() const { return sel_; }  // (sheet, placed)
  const std::vector<UndoRecord>& undo() const { return undo_; }
  // Whether the shown result has been edited by hand; an undo leaves it so.
  bool edited() const { return edited_; }
  double zoom() const { return zoom_; }
  std::pair<double, double> pan() const { return pan_; }
  // The transform of the last sheet drawing; none while the parts overview is shown.
  const std::optional<Transform>& transform() const { return xf_; }
  bool dragging() const { return drag_.has_value(); }
  const tk::Widget& canvas() const { return cv_; }
  const tk::Widget& sheet_label() const { return l_sheet_.widget(); }
  // The sheet label's whole text, however much of it its row has room for.
  const std::string& header() const { return l_sheet_.text(); }

  // A hand edit or an undo changed the shown result.
  std::function<void()> edits;
  // The part types that the parts overview marks as chosen.
  std::function<std::set<std::size_t>()> chosen;

 private:
  void _bind();
  void _draw_sheet();
  // The canvas's width and height in pixels, as Tk has laid it out.
  std::pair<double, double> _canvas_size() const;
  // After an edit or an undo of placed part `n` of sheet `si`: the sheet's conflicts and the
  // part's outline are measured again, the view redrawn, the job summary shown and the edit
  // signalled.
  void _edited(int si, int n);

  tk::Interpreter& root;
  const PartsList& parts_;
  tk::StringVar& v_status;
  CutLabel& l_sheet_;
  tk::Widget cv_;
  // The parts overview's scroll bar, over the canvas's right edge while the overview is taller
  // than the canvas.
  tk::Widget sb_;
  // The height of the overview's grid while it is taller than the canvas, else 0; and how far
  // down it was scrolled when last left, in pixels.
  double overview_height_ = 0.0;
  double overview_top_ = 0.0;
  double overview_step_ = 0.0;  // of one wheel step
  // Lets the canvas scroll over `height` pixels in steps of `step`, or not at all when `height`
  // is 0, from the top of the overview when last left.
  void _scroll_region(double height, double step);

  std::shared_ptr<twk_core::Result> result_;
  int sheet_i_ = 0;
  std::optional<std::pair<int, int>> sel_;
  std::vector<UndoRecord> undo_;
  bool edited_ = false;
  std::optional<Drag> drag_;
  std::optional<Transform> xf_;
  double zoom_ = 1.0;
  std::pair<double, double> pan_{0.0, 0.0};
  std::optional<std::pair<int, int>> pan_from_;  // the last pointer position of a pan
  bool view_parts_ = false;
  // The conflicts of each sheet of the shown result, measured when first drawn or asked for.
  mutable std::vector<std::optional<std::set<std::size_t>>> conflicts_;
  // What the canvas shows of the last sheet drawing, so that a zoom, a pan or a new selection
  // changes its items in place: drawing thousands of parts again takes a quarter of a second.
  struct Drawn {
    const twk_core::Result* result = nullptr;
    int sheet = 0;
    std::pair<double, double> canvas;  // its size
    std::optional<std::size_t> selected;
    std::vector<std::vector<long long>> outlines, holes;  // item ids of each placed part
    std::vector<std::optional<long long>> labels;         // of each placed part
    std::vector<long long> offcut;             // its rectangle and text
    // A placed part whose items a drag has moved away from where the layout has it.
    std::optional<std::size_t> displaced;
  };
  std::optional<Drawn> drawn_;
  // Brings the canvas to the view's state: in place when it shows the sheet drawing of this
  // state but for the transform and the selection, else drawn afresh.
  void _refresh();
  struct PieceWords;
  // The placed parts of the shown sheet, their items recorded in `drawn`.
  void _draw_pieces(const Transform& xf, Drawn& drawn);
  void _draw_piece(std::size_t n, const Transform& xf, Drawn& drawn, PieceWords& words);
  void _draw_offcut(const Transform& xf, double L, double W, Drawn& drawn);
  // The sheet label: the shown sheet's number, parts, usage and conflicts.
  void _header(double L, double W);
  const tk::Font& _label_font_of_sheet();
  // After an edit of placed part `n` of sheet `si`, whose conflicts were `before`: its items
  // are drawn again in their place in the drawing order, the parts whose colours changed are
  // recoloured, the offcut and the header follow. False, with nothing done, when the canvas
  // does not show that sheet as it was drawn, or on a roll; the caller then draws afresh.
  bool _redraw_piece(int si, int n, const std::set<std::size_t>& before);
  // Whether the canvas shows sheet `si` as last drawn: the shown result and sheet, on a canvas
  // of the size it was drawn for.
  bool _drawn_current(int si) const;
  void _colour(std::size_t n, bool selected);
  std::unique_ptr<tk::Font> _sheet_font;
  // The placed index of the selection when it lies on the shown sheet.
  std::optional<std::size_t> _selected() const;
  // The outlines of each sheet of the shown result, read when first drawn.
  std::vector<std::optional<SheetOutlines>> outlines_;
  const SheetOutlines& _outlines(int si);
  // Forgets what was measured of sheet `si` after an edit of its placed part `n`.
  void _forget(int si, int n);

  // What the parts overview keeps between its drawing and the pointer's visits: the full label
  // of each part type and the label font.
  std::vector<std::string> _hover_labels;
  std::optional<tk::Command> _hover, _unhover;
  // The status line from before the pointer came to a thumbnail, and the label put up there.
  std::optional<std::string> _before_hover;
  std::string _shown_hover;
  std::unique_ptr<tk::Font> _label_font;

  tk::Scope ui;  // last, so its commands go first
};

}  // namespace twk_app
