// Booking the sheets of the current layout out of stock, the offcut of the last sheet going back.
#include "app/constants.hpp"
#include "app/job_actions.hpp"
#include "common/numbers.hpp"
#include "service/log.hpp"

namespace twk_app {

void JobActions::book() {
  if (run.busy() || !job_.layout() || !result_sid_ || booked_ || !stock.usable()) return;
  // The layout asked about, kept whatever happens to the shown one while the question is open.
  const std::shared_ptr<twk_core::Result> layout = job_.layout();
  const long long sid = *result_sid_;
  const twk_stock::StockSheet* entry = stock.sheet(sid);
  if (!entry) {
    dialogs.error(APP, "This stock sheet no longer exists.");
    return;
  }

  std::string question =
      common::strprintf("Take %zu sheet(s) of %s %g mm from stock?", layout->sheets.size(),
                        entry->material.c_str(), entry->thickness);
  std::optional<twk_core::Offcut> off = layout->offcut();
  if (off && off->length >= twk_stock::MIN_OFFCUT)
    question += common::strprintf("\nThe offcut %.0f \u00d7 %.0f mm goes back to stock.",
                                  off->length, off->width);
  if (!dialogs.ask_yes_no(APP, question)) return;
  // The stock entry may have changed meanwhile too; the booking looks it up again.
  if (!job_._still_shown(layout, "nothing was booked")) return;

  // The booking is judged on the stock file as it is now, which another window may have changed.
  std::string message;
  try {
    message = stock.book(sid, *layout);
  } catch (const twk_stock::BookingRefused& e) {
    dialogs.error(APP, e.what());
    _stock_note();
    return;
  } catch (const twk_stock::StockUnavailable& e) {
    dialogs.error(APP, e.what());
    _stock_note();
    return;
  }
  _stock_note();
  // Any other failure (the stock file could not be written) leaves the stock as it was and goes
  // to the window's error handler: the button stays, and pressing it again books once.

  booked_ = true;
  twk_service::LOG.info("stock: %s", message.c_str());
  _output_buttons();
  settings.booked_from(sid);
  job_.status.set(message);
}

}  // namespace twk_app
