#include "service/log.hpp"

#include <sys/utsname.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <vector>

#include "common/files.hpp"
#include "common/text.hpp"
#include "service/rotating_file.hpp"
#include "service/traceback.hpp"

namespace twk_service {

constinit Logger LOG;

namespace {

std::atomic<bool> setup_done{false};
std::terminate_handler previous_terminate = nullptr;

std::string vprint(const char* fmt, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (n < 0) return fmt;
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), fmt, args);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

const char* level_name(Level level) {
  switch (level) {
    case Level::Info: return "INFO";
    case Level::Warning: return "WARNING";
    case Level::Error: return "ERROR";
  }
  return "INFO";
}

// "2024-05-01 14:03:07,123" in local time.
std::string timestamp(std::chrono::system_clock::time_point when) {
  auto since = when.time_since_epoch();
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(since);
  auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since - secs).count();
  std::time_t t = static_cast<std::time_t>(secs.count());
  std::tm local{};
  localtime_r(&t, &local);
  char buf[64];
  std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  std::snprintf(buf + n, sizeof buf - n, ",%03d", static_cast<int>(millis));
  return buf;
}

std::string runtime_text() {
#if defined(__clang__)
  return "Clang " __clang_version__;
#elif defined(__GNUC__)
  return "GCC " __VERSION__;
#else
  return "C++ " + std::to_string(__cplusplus);
#endif
}

[[noreturn]] void on_terminate() {
  if (auto e = std::current_exception()) hook(e);
  else LOG.write(Level::Error, "unhandled error:\nstd::terminate called without an active exception\n");
  if (previous_terminate) previous_terminate();
  std::abort();
}

}  // namespace

const std::filesystem::path& DIR() {
  static const std::filesystem::path dir = common::user_dir();
  return dir;
}

const std::filesystem::path& LOG_FILE() {
  static const std::filesystem::path file = DIR() / "nest.log";
  return file;
}

void Logger::info(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vwrite(Level::Info, fmt, args);
  va_end(args);
}

void Logger::warning(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vwrite(Level::Warning, fmt, args);
  va_end(args);
}

void Logger::error(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vwrite(Level::Error, fmt, args);
  va_end(args);
}

void Logger::vwrite(Level level, const char* fmt, va_list args) { write(level, vprint(fmt, args)); }

void Logger::write(Level level, std::string_view message) {
  auto now = std::chrono::system_clock::now();
  try {
    std::lock_guard lock(mutex_);
    if (!file_) return;
    std::string record = timestamp(now);
    record += ' ';
    record += level_name(level);
    record += ' ';
    // A raw control character from a drawing or a file name would act on the terminal that
    // shows the log, or forge a record; line breaks and tabs are the records' own.
    record += common::escape_controls(message, "\n\t");
    record += '\n';
    file_->write(record);
  } catch (...) {
    // A lost record is better than a failing caller.
  }
}

void Logger::attach(RotatingFile* file) {
  std::lock_guard lock(mutex_);
  delete file_;
  file_ = file;
}

void Logger::detach() { attach(nullptr); }

void setup_log(std::string_view version) {
  if (setup_done.exchange(true)) return;
  std::filesystem::create_directories(DIR());
  LOG.attach(new RotatingFile(LOG_FILE(), LOG_MAX_BYTES, LOG_BACKUPS));
  std::string v(version);
  LOG.info("==== Tarnwick Nest %s start \u00b7 %s \u00b7 %s", v.c_str(), detail::system_text().c_str(),
           runtime_text().c_str());
  previous_terminate = std::set_terminate(on_terminate);
}

void log_error(std::string_view where) {
  std::string w(where);
  LOG.error("%s:\n%s", w.c_str(), traceback_text(std::current_exception()).c_str());
}

void hook(std::exception_ptr e) {
  LOG.error("unhandled error:\n%s", traceback_text(e).c_str());
}

std::string log_tail(std::size_t limit) {
  std::filesystem::path first = LOG_FILE();
  first += ".1";
  std::string joined;
  for (const auto& path : {first, LOG_FILE()}) {
    try {
      joined += common::read_file(path);
    } catch (const std::exception&) {
      // A missing or locked file just contributes nothing.
    }
  }
  std::string_view tail = joined;
  if (tail.size() > limit) tail.remove_prefix(tail.size() - limit);
  return common::utf8_repair(tail);
}

namespace detail {

void reset_log() {
  LOG.detach();
  setup_done = false;
  if (previous_terminate) {  // only when setup_log got as far as installing its handler
    std::set_terminate(previous_terminate);
    previous_terminate = nullptr;
  }
}

std::string system_text() {
  utsname u{};
  if (uname(&u) != 0) return "unknown system";
  return std::string(u.sysname) + " " + u.release;
}

}  // namespace detail

}  // namespace twk_service
