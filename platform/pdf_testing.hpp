#pragma once

// Reading written PDFs back with poppler's command-line tools, for tests only: the document is
// checked by a reader that shares no code with the writer.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/numbers.hpp"

extern char** environ;

namespace platform::testing {

// Runs a program found on PATH with these arguments (no shell) and returns what it wrote to
// its standard output; throws when it cannot start or exits with a failure.
inline std::string run_program(const std::vector<std::string>& args) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> argv;
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; rc == 0 && (n = ::read(fds[0], buf, sizeof buf)) > 0;)
    out.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  if (rc != 0) throw std::runtime_error("cannot start " + args[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(args[0] + " failed on " + args.back());
  return out;
}

// The number of pages pdfinfo reports.
inline int pdf_pages(const std::filesystem::path& pdf) {
  std::string info = run_program({"pdfinfo", pdf.string()});
  std::smatch m;
  if (!std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")))
    throw std::runtime_error("pdfinfo gave no page count");
  return static_cast<int>(common::parse_int(m[1].str()));
}

// The text of one page (from 1), or of every page when page is 0.
inline std::string pdf_text(const std::filesystem::path& pdf, int page = 0) {
  std::vector<std::string> args{"pdftotext", "-enc", "UTF-8"};
  if (page > 0) args.insert(args.end(), {"-f", std::to_string(page), "-l", std::to_string(page)});
  args.insert(args.end(), {pdf.string(), "-"});
  return run_program(args);
}

// One word as pdftotext places it: its box in points from the top-left corner of the page.
struct PdfWord {
  int page = 0;  // from 1
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::string text;
};

// Every word of the document with its box.
inline std::vector<PdfWord> pdf_words(const std::filesystem::path& pdf) {
  std::string html = run_program({"pdftotext", "-bbox", "-enc", "UTF-8", pdf.string(), "-"});
  std::vector<PdfWord> words;
  std::regex tag(
      "<page |<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" "
      "yMax=\"([-0-9.]+)\">([^<]*)</word>");
  int page = 0;
  for (std::sregex_iterator it(html.begin(), html.end(), tag), end; it != end; ++it) {
    const std::smatch& m = *it;
    if (!m[1].matched) {
      ++page;
      continue;
    }
    words.push_back({page, common::parse_float(m[1].str()), common::parse_float(m[2].str()),
                     common::parse_float(m[3].str()), common::parse_float(m[4].str()), m[5].str()});
  }
  return words;
}

// Words of a table on page `page` that reach into the column after their own: `columns` holds
// where each column starts (points from the left) and, last, where the last one ends; a word
// must end `gap` points before the next column. A line counts as a table line when words of it
// start at each of the first three columns. The answer is empty for a table whose cells all fit.
inline std::vector<PdfWord> words_over_columns(const std::vector<PdfWord>& words, int page,
                                               const std::vector<double>& columns, double gap) {
  constexpr double SLACK = 0.5;  // pdftotext rounds its boxes
  auto same_line = [](const PdfWord& a, const PdfWord& b) {
    return a.page == b.page && std::abs(a.y1 - b.y1) < 1.0;
  };
  std::vector<PdfWord> over;
  for (const PdfWord& w : words) {
    if (w.page != page) continue;
    int starts = 0;
    for (std::size_t c = 0; c < 3; ++c)
      for (const PdfWord& v : words)
        if (same_line(v, w) && std::abs(v.x0 - columns[c]) < 1.0) {
          ++starts;
          break;
        }
    if (starts < 3) continue;
    std::size_t c = 0;
    while (c + 2 < columns.size() && columns[c + 1] <= w.x0 + SLACK) ++c;
    if (w.x1 > columns[c + 1] - gap + SLACK) over.push_back(w);
  }
  return over;
}

// One page drawn by pdftoppm at 72 dpi, one pixel per point, top row first.
struct PdfRaster {
  int width = 0;
  int height = 0;
  std::string rgb;  // three bytes per pixel

  // The colour at (x, y) in points from the lower-left corner, as the writer counts.
  std::array<int, 3> at(double x, double y) const {
    auto col = static_cast<std::size_t>(x);
    auto row = static_cast<std::size_t>(height - 1 - static_cast<int>(y));
    std::size_t k = 3 * (row * static_cast<std::size_t>(width) + col);
    return {static_cast<unsigned char>(rgb[k]), static_cast<unsigned char>(rgb[k + 1]),
            static_cast<unsigned char>(rgb[k + 2])};
  }
};

inline PdfRaster pdf_raster(const std::filesystem::path& pdf, int page) {
  std::string p = std::to_string(page);
  std::string ppm = run_program({"pdftoppm", "-r", "72", "-f", p, "-l", p, pdf.string()});
  std::string head = ppm.substr(0, 64);
  std::smatch m;
  if (!std::regex_search(head, m, std::regex("^P6\\s+(\\d+)\\s+(\\d+)\\s+255\\s")))
    throw std::runtime_error("pdftoppm gave no picture");
  PdfRaster r;
  r.width = static_cast<int>(common::parse_int(m[1].str()));
  r.height = static_cast<int>(common::parse_int(m[2].str()));
  r.rgb = ppm.substr(static_cast<std::size_t>(m.length(0)));
  return r;
}

}  // namespace platform::testing
