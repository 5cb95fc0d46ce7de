#include "cli/raster_output.hpp"

#include <exception>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "cli/svg_out.hpp"
#include "common/files.hpp"
#include "common/numbers.hpp"

namespace tw_raster {

Parts positioned(const Parts& parts, const PlacementRecord& placement, const Settings& settings) {
  Parts out;
  out.reserve(parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    auto entry = placement.find(i);
    if (entry == placement.end())
      throw std::runtime_error(common::strprintf("part %zu has no place in the layout", i));
    const Placement& pl = entry->second;
    Part rc = rot(parts[i], pl.ang);
    std::optional<geo::Bounds> box = geo::bounds_of(rc);
    if (!box) throw std::invalid_argument(common::strprintf("part %zu has no points", i));
    double yoff = pl.s * (settings.roll_width + settings.sheet_gap);
    double dx = pl.gx * settings.step - box->x0;
    double dy = pl.gy * settings.step - box->y0 + yoff;
    for (Contour& c : rc)
      for (Point& p : c)
        p = {p.x + dx, p.y + dy};
    out.push_back(std::move(rc));
  }
  return out;
}

double sheet_length(int maxfront, const Settings& settings) {
  if (settings.roll_len > 0) return settings.roll_len;
  return maxfront * settings.step;
}

std::string svg_text(const Parts& parts, const PlacementRecord& placement, int nsheets,
                     int maxfront, const Settings& settings) {
  double length = sheet_length(maxfront, settings);
  double total_h = nsheets * settings.roll_width + (nsheets - 1) * settings.sheet_gap;
  std::string text = svg_head(length, total_h);
  for (int s = 0; s < nsheets; ++s) {
    double y = s * (settings.roll_width + settings.sheet_gap);
    text += '\n' + frame_line(common::strprintf("%.2f", y), length, settings.roll_width);
  }
  for (const Part& part : positioned(parts, placement, settings))
    for (const Contour& c : part)
      text += '\n' + polygon_line(c);
  text += "\n</svg>";
  return text;
}

void write_svg(const Parts& parts, const PlacementRecord& placement, int nsheets, int maxfront,
               const std::filesystem::path& path, const Settings& settings) {
  common::atomic_write(path, svg_text(parts, placement, nsheets, maxfront, settings));
}

int main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    std::string input = args.size() > 0 ? args[0] : "parts.svg";
    std::string output = args.size() > 1 ? args[1] : "nested.svg";
    common::OutputFile file = open_output(input, output);
    std::size_t short_polygons = 0;
    Parts parts = parse_svg(input, &short_polygons);
    out << common::strprintf("Parts: %zu\n", parts.size()) << std::flush;
    err << short_polygons_note(short_polygons);

    NestResult result = nest(parts);
    double used_mm = sheet_length(result.maxfront);
    file.write(svg_text(parts, result.placement, result.nsheets, result.maxfront));
    file.commit();
    if (ROLL_LEN > 0)
      out << common::strprintf("Sheets: %d  (sheet %.0f x %.0f mm) -> %s\n", result.nsheets,
                               ROLL_LEN, ROLL_WIDTH, output.c_str());
    else
      out << common::strprintf("Roll: width %.0f mm, used length %.0f mm (%.2f m) -> %s\n",
                               ROLL_WIDTH, used_mm, used_mm / 1000.0, output.c_str());
    out << std::flush;

    for (std::size_t i : result.unfit)
      err << common::strprintf(
          "Part %zu fits the material at no angle: it lies unturned at the start of sheet %d "
          "and reaches outside it\n",
          i, result.placement.at(i).s);
    return result.unfit.empty() ? 0 : FAILURE_STATUS;
  } catch (const std::exception& e) {
    err << "tw_raster: " << e.what() << '\n';
    return FAILURE_STATUS;
  }
}

}  // namespace tw_raster
