// The stock file: whatever a file holds, loading keeps to the defaults or what is valid, and
// what it kept is saved and loads back the same.

#include <exception>

#include "fuzz/fuzz_support.hpp"
#include "stock/stock.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::input_file(data, size, "nest_stock.json");
  twk_stock::Stock first(path);
  // A file the load leaves something out of is kept aside beside it; here each input would add
  // a copy of its own.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(fuzz::own_dir(), ec))
    if (entry.path().filename().string().starts_with("nest_stock.json.bad"))
      std::filesystem::remove(entry.path(), ec);
  first.path = fuzz::own_dir() / "saved" / "nest_stock.json";
  try {
    first.save();
  } catch (const std::exception& e) {
    fuzz::fail(std::string("a loaded stock that cannot be saved: ") + e.what());
  }
  twk_stock::Stock second(first.path);
  if (second.materials != first.materials || second.sheets != first.sheets ||
      second.rates != first.rates || second.next_id != first.next_id)
    fuzz::fail("a saved stock that loads back different");
  return 0;
}
