// The quote dialog: prices the current layout from the material, the thickness and the machine
// rates, lists the price of every part type and writes the quote as a PDF. The rates typed here
// are the stock's own and are saved with it; price, density and thickness serve this quote only.
#include <array>
#include <cmath>
#include <memory>

#include "app/constants.hpp"
#include "app/job_actions.hpp"
#include "app/job_dialog.hpp"
#include "common/numbers.hpp"
#include "common/text.hpp"
#include "stock/quote.hpp"
#include "stock/quote_pdf.hpp"
#include "tk/encoding.hpp"

namespace twk_app {

namespace {

constexpr const char* NEST_FIRST =
    "Nest the parts first \u2014 the price is built from the layout.";

bool has_layout(const std::shared_ptr<twk_core::Result>& layout) {
  return layout && !layout->sheets.empty();
}

// The ten fields in their order: the first nine hold numbers, the last the currency.
constexpr std::array<const char*, 10> LABELS{"Material price per kg", "Density, g/cm\u00b3",
                                             "Thickness, mm",         "Cutting speed, mm/min",
                                             "Pierce time, s",        "Machine hour",
                                             "Markup on material, %", "Markup on cutting, %",
                                             "Setup per order",       "Currency"};

// The nine number fields take no negative number, nor an infinite one: a quote built on one
// would print a negative or endless price, and the rates would keep it for every later quote.
bool refused(double value) {
  return !(std::isfinite(value) && value >= 0);
}

class QuoteDialog : public DialogWindow, public std::enable_shared_from_this<QuoteDialog> {
 public:
  // Prices the layout `job` shows, of `material` (a name in the stock) `thickness` mm thick;
  // `stock_read` follows every reading and writing of the stock file.
  QuoteDialog(tk::Interpreter& root, tk::Dialogs& dialogs, const std::string& path,
              twk_stock::Stock& stock, ShownJob job, std::string material, std::string thickness,
              std::function<void()> stock_read)
      : DialogWindow(root, dialogs, path, "Quote", "840x620"),
        stock(stock),
        job(job),
        material(std::move(material)),
        thickness(std::move(thickness)),
        stock_read(std::move(stock_read)) {}

  void build();

 private:
  void fields_frame();
  void charge_row();
  void customer_row();
  void parts_table();
  std::optional<twk_stock::Quote> calc();
  void pdf();
  // "Save quote PDF…" is disabled while a number field holds a number the quote refuses; a
  // field that holds no number leaves it to "Check the numbers.".
  void follow_fields();

  twk_stock::Stock& stock;
  const ShownJob job;
  const std::string material, thickness;
  std::function<void()> stock_read;
  std::array<tk::StringVar, 10> fields;
  tk::StringVar charge, customer, result_text;
  tk::Widget tree, pdf_button;
};

void QuoteDialog::build() {
  // The rates and materials as the stock file holds them now: another window may have stored
  // others since, and the first calculation stores what the dialog shows.
  stock.load();
  stock_read();
  twk_stock::Rates& rates = stock.rates;
  // A material not in stock is priced as steel at 1 per kg; the stand-in is not added to it.
  twk_stock::Material priced{"", 7.85, 1.0};
  if (const twk_stock::Material* m = stock.material(material)) priced = *m;
  const std::array<std::string, 10> initial{
      fmt_g(priced.price_kg),  fmt_g(priced.density),   thickness,
      fmt_g(rates.speed),      fmt_g(rates.pierce_s),   fmt_g(rates.hour),
      fmt_g(rates.markup_mat), fmt_g(rates.markup_cut), fmt_g(rates.setup),
      rates.currency};
  for (std::size_t k = 0; k < fields.size(); ++k)
    fields[k] = tk::StringVar(root, "quote_field", initial[k]);
  charge = tk::StringVar(root, "quote_charge", rates.charge);
  customer = tk::StringVar(root, "quote_customer");
  result_text = tk::StringVar(root, "quote_result");

  fields_frame();
  charge_row();
  customer_row();
  parts_table();
  make("ttk::label", top.child("result"),
       {"-textvariable", result_text, "-justify", "left", "-padding", tk::list({8, 0}),
        "-wraplength", 800})
      .pack({"-fill", "x"});
  tk::Widget buttons = make("ttk::frame", top.child("buttons"), {"-padding", 8});
  buttons.pack({"-fill", "x"});
  button(buttons.child("calc"), "Calculate", [this] { calc(); }).pack({"-side", "left"});
  pdf_button = button(buttons.child("pdf"), "Save quote PDF\u2026", [this] { pdf(); });
  pdf_button.pack({"-side", "left", "-padx", 6});
  tk::Command follow = scope.command([this](const tk::Args&) { follow_fields(); });
  for (std::size_t k = 0; k + 1 < fields.size(); ++k)
    root.call({"trace", "add", "variable", fields[k], "write", follow});
  follow_fields();
  fit_contents();
  calc();
}

void QuoteDialog::follow_fields() {
  bool ok = true;
  for (std::size_t k = 0; k + 1 < fields.size(); ++k)
    if (std::optional<double> v = read_any_number(fields[k].get()); v && refused(*v)) ok = false;
  pdf_button.configure({"-state", ok ? "normal" : "disabled"});
}

void QuoteDialog::fields_frame() {
  tk::Widget frame = make("ttk::frame", top.child("fields"), {"-padding", 8});
  frame.pack({"-fill", "x"});
  for (std::size_t k = 0; k < fields.size(); ++k) {
    int row = static_cast<int>(k / 2), column = static_cast<int>(2 * (k % 2));
    std::string n = std::to_string(k);
    tk::Widget label = make("ttk::label", frame.child("l" + n), {"-text", LABELS[k]});
    root.call({"grid", label, "-row", row, "-column", column, "-sticky", "w", "-padx",
               tk::list({0, 6}), "-pady", 2});
    tk::Widget entry = make("ttk::entry", frame.child("e" + n),
                            {"-textvariable", fields[k], "-width", 10, "-justify", "right"});
    root.call({"grid", entry, "-row", row, "-column", column + 1, "-sticky", "w", "-padx",
               tk::list({0, 24})});
  }
}

void QuoteDialog::charge_row() {
  tk::Widget row = make("ttk::frame", top.child("charge"), {"-padding", tk::list({8, 0})});
  row.pack({"-fill", "x"});
  make("ttk::label", row.child("label"), {"-text", "Charge material:"}).pack({"-side", "left"});
  make("ttk::radiobutton", row.child("used"),
       {"-text", "used part (up to a straight cut)", "-value", "used", "-variable", charge})
      .pack({"-side", "left"});
  make("ttk::radiobutton", row.child("sheets"),
       {"-text", "whole sheets", "-value", "sheets", "-variable", charge})
      .pack({"-side", "left", "-padx", 8});
}

void QuoteDialog::customer_row() {
  tk::Widget row = make("ttk::frame", top.child("customer"), {"-padding", tk::list({8, 4})});
  row.pack({"-fill", "x"});
  make("ttk::label", row.child("label"), {"-text", "Customer / job:"}).pack({"-side", "left"});
  make("ttk::entry", row.child("entry"), {"-textvariable", customer, "-width", 40})
      .pack({"-side", "left", "-padx", 4});
}

void QuoteDialog::parts_table() {
  tree = table(top.child("tree"),
               {{"n", "#", 40, "e"},
                {"p", "Part", 260, "w"},
                {"q", "Qty", 60, "e"},
                {"u", "Unit price", 110, "e"},
                {"l", "Total", 110, "e"}},
               10);
  tree.pack({"-fill", "both", "-expand", 1, "-padx", 8, "-pady", 6});
}

std::optional<twk_stock::Quote> QuoteDialog::calc() {
  // The layout may have been dropped since the dialog opened (the parts list changed): then
  // there is nothing to price, and nothing is stored either.
  if (!has_layout(job.layout())) {
    info(NEST_FIRST);
    return std::nullopt;
  }
  std::array<double, 9> n{};
  for (std::size_t k = 0; k < n.size(); ++k) {
    std::optional<double> v = read_any_number(fields[k].get());
    if (!v) {
      error(common::strprintf("Check the numbers.\n\n%s: \u201c%s\u201d is not a number.",
                              LABELS[k], fields[k].get().c_str()));
      return std::nullopt;
    }
    n[k] = *v;
  }
  for (std::size_t k = 0; k < n.size(); ++k)
    if (refused(n[k])) {
      error(common::strprintf("\u201c%s\u201d must be a number of 0 or more.", LABELS[k]));
      return std::nullopt;
    }
  twk_stock::Rates rates = stock.rates;
  rates.speed = n[3];
  rates.pierce_s = n[4];
  rates.hour = n[5];
  rates.markup_mat = n[6];
  rates.markup_cut = n[7];
  rates.setup = n[8];
  std::string currency(common::strip_unicode(fields[9].get()));
  rates.currency = currency.empty() ? "\u20ac" : currency;
  rates.charge = charge.get();
  // Stored on the stock file as it is now, other windows' changes kept. A stock file that cannot
  // be read is not written; the rates then serve this run of the program only.
  if (stock.usable())
    stock.set_rates(rates);
  else
    stock.rates = rates;
  stock_read();

  twk_stock::Quote q = twk_stock::quote(*job.layout(), job.parts.items(), n[1], n[0], n[2], rates);
  clear_rows(tree);
  const char* cur = rates.currency.c_str();
  for (const twk_stock::QuoteRow& r : q.rows)
    tree.call(
        {"insert", "", "end", "-values",
         tk::list({r.number, r.name, r.pieces, common::strprintf("%.2f %s", r.unit_price, cur),
                   common::strprintf("%.2f %s", r.total, cur)})});
  std::string text = common::strprintf("TOTAL  %.2f %s\n", q.total, cur);
  for (std::size_t i = 0; i < q.lines.size(); ++i)
    text += (i ? "\n" : "") + q.lines[i];
  result_text.set(text);
  return q;
}

void QuoteDialog::pdf() {
  // The file dialog waits in an event loop of its own, in which this window may be closed and
  // a run may replace the layout; the dialog object stays until the command ends.
  std::shared_ptr<QuoteDialog> self = shared_from_this();
  const std::shared_ptr<twk_core::Result> priced = job.layout();  // what calc prices
  std::optional<twk_stock::Quote> q = calc();
  if (!q) return;
  std::string path = dialogs.save_file({.title = "Save quote",
                                        .filetypes = {{"PDF", {"*.pdf"}}},
                                        .initial_file = job._base() + "_quote.pdf",
                                        .default_extension = ".pdf",
                                        .parent = top.path()});
  if (path.empty() || !top.exists()) return;
  if (!job._still_shown(priced, "nothing was saved")) return;
  if (std::optional<std::string> refusal = job._overwrites_drawing({std::filesystem::path(path)})) {
    error(*refusal);
    return;
  }
  try {
    twk_stock::write_quote_pdf(*q, stock.rates, path, "Quote",
                               std::string(common::strip_unicode(customer.get())));
  } catch (const std::exception& e) {
    // Unlike the other boxes of the dialogs, a quote that could not be written is only shown:
    // it is the user's own file, held open by a viewer more often than not.
    dialogs.error(APP, common::strprintf("Could not save: %s (is the file open?)", e.what()),
                  top.path());
    return;
  }
  result_text.set(result_text.get() + "\nSaved: " + tk::from_native(path));
}

}  // namespace

void JobActions::quote_dialog() {
  if (!has_layout(job_.layout())) {
    show_info(dialogs, NEST_FIRST);
    return;
  }
  auto dialog = std::make_shared<QuoteDialog>(root, dialogs, _dialog_path("quote"), stock, job_,
                                              settings.material(), settings.thickness(),
                                              [this] { _stock_note(); });
  _keep_dialog(dialog->top, dialog);
  dialog->build();
}

}  // namespace twk_app
