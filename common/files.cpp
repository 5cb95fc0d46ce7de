#include "common/files.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace common {

namespace {

namespace fs = std::filesystem;

std::system_error errno_error(int err, const std::string& what, const fs::path& path) {
  return std::system_error(err, std::generic_category(), what + " " + path.string());
}

// A closed-on-scope-exit file descriptor.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now and reports the error close gives (a delayed write error on some file systems).
  int close() {
    int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// The temporary file sits beside the target, so the rename stays within one file system.
fs::path temp_path_for(const fs::path& path) {
  static thread_local std::mt19937_64 gen{std::random_device{}()};
  char suffix[20];
  std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(gen()));
  std::string name = ".";
  name += path.filename().string();
  name += ".tmp-";
  name += suffix;
  return path.parent_path() / name;
}

// Writes all of `data`, resuming after interrupted and partial writes. Returns 0 or an errno.
int write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// Fills the temporary file and renames it over the target. Returns 0 or an errno; the caller
// removes the temporary file on failure.
int write_and_replace(Fd& fd, const fs::path& temp, const fs::path& path, std::string_view data) {
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
    ::fchmod(fd.get(), old.st_mode & 07777);  // keep the permissions of the file we replace
  if (int err = write_all(fd.get(), data)) return err;
  if (::fsync(fd.get()) != 0) return errno;
  if (int err = fd.close()) return err;
  std::error_code ec;
  fs::rename(temp, path, ec);
  return ec.value();
}

void sync_folder(const fs::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // the data is in place; only durability of the name is at stake
  ::fsync(fd);
  ::close(fd);
}

std::string home_from_passwd() {
  long size_hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size_hint > 0 ? static_cast<std::size_t>(size_hint) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  while (::getpwuid_r(::getuid(), &entry, buf.data(), buf.size(), &found) == ERANGE)
    buf.resize(buf.size() * 2);
  if (!found || !found->pw_dir || !*found->pw_dir)
    throw std::runtime_error("cannot find the home folder: HOME is not set");
  return found->pw_dir;
}

}  // namespace

void atomic_write(const std::filesystem::path& path, std::string_view data) {
  fs::path temp;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temp = temp_path_for(path);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) throw errno_error(errno, "cannot write", path);
  Fd file(fd);
  if (int err = write_and_replace(file, temp, path, data)) {
    ::unlink(temp.c_str());
    throw errno_error(err, "cannot write", path);
  }
  sync_folder(path.parent_path());
}

std::filesystem::path user_root() {
  const char* appdata = std::getenv("APPDATA");
  if (appdata && *appdata) return appdata;
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  return home_from_passwd();
}

std::filesystem::path user_dir() {
  return user_root() / "Tarnwick";
}

const std::error_category& file_category() {
  class Category : public std::error_category {
   public:
    const char* name() const noexcept override { return "file"; }
    std::string message(int code) const override {
      return code == static_cast<int>(file_errc::not_regular) ? "not a regular file"
                                                               : "unknown file error";
    }
  };
  static const Category category;
  return category;
}

std::error_code make_error_code(file_errc e) {
  return {static_cast<int>(e), file_category()};
}

std::string read_file(const std::filesystem::path& path, std::uintmax_t max_bytes) {
  auto refuse = [&](std::error_code code) {
    return std::system_error(code, "cannot read " + path.string());
  };
  // Checked before opening, since opening some devices already does something, and again on
  // the open descriptor, in case the name was pointed elsewhere in between. O_NONBLOCK keeps the
  // open of a pipe from waiting for a writer.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw errno_error(errno, "cannot read", path);
  if (!S_ISREG(st.st_mode)) throw refuse(file_errc::not_regular);
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw errno_error(errno, "cannot read", path);
  Fd file(fd);
  if (::fstat(fd, &st) != 0) throw errno_error(errno, "cannot read", path);
  if (!S_ISREG(st.st_mode)) throw refuse(file_errc::not_regular);
  if (static_cast<std::uintmax_t>(st.st_size) > max_bytes)
    throw refuse(std::make_error_code(std::errc::file_too_large));
  std::string data;
  data.reserve(static_cast<std::size_t>(std::min<std::uintmax_t>(st.st_size, 1u << 26)));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw errno_error(errno, "cannot read", path);
    }
    if (n == 0) break;
    // The file may have grown since it was measured.
    if (static_cast<std::uintmax_t>(n) > max_bytes - data.size())
      throw refuse(std::make_error_code(std::errc::file_too_large));
    data.append(buf, static_cast<std::size_t>(n));
  }
  return data;
}

}  // namespace common
