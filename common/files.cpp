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

void sync_folder(const fs::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // the data is in place; only durability of the name is at stake
  ::fsync(fd);
  ::close(fd);
}

// Where a chain of symbolic links starting at `path` ends: the first name that is no link,
// whether it exists or not (a dangling link is written through, as a shell would). Returns
// `path` itself when it is no link. Throws ELOOP for a chain that goes round.
fs::path end_of_links(const fs::path& path) {
  constexpr int MAX_LINKS = 40;  // the system's own bound on links followed in one name
  fs::path at = path;
  for (int hops = 0; hops <= MAX_LINKS; ++hops) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    std::error_code ec;
    fs::path to = fs::read_symlink(at, ec);
    if (ec) throw std::system_error(ec, "cannot write " + path.string());
    at = to.is_absolute() ? to : at.parent_path() / to;
  }
  throw errno_error(ELOOP, "cannot write", path);
}

// Whether this process may write the regular file: the system's answer, and for a user who
// may write anything (root), whether anyone at all was meant to. Returns 0 or an errno.
int writable(const fs::path& file, const struct stat& st) {
  if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0) return errno;
  return (st.st_mode & 0222) == 0 ? EACCES : 0;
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

OutputFile::OutputFile(const fs::path& path) : path_(path), target_(path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) throw errno_error(EISDIR, "cannot write", path);
    if (!S_ISREG(st.st_mode)) {
      // A device or a pipe: there is nothing to replace, only something to write to.
      fd_ = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (fd_ < 0) throw errno_error(errno, "cannot write", path);
      return;
    }
    target_ = end_of_links(path);
    if (int err = writable(target_, st)) throw errno_error(err, "cannot write", path);
    mode_ = static_cast<int>(st.st_mode & 07777);
  } else if (errno == ENOENT) {
    target_ = end_of_links(path);
  } else {
    throw errno_error(errno, "cannot write", path);
  }
  for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
    temp_ = temp_path_for(target_);
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    int err = errno;
    temp_.clear();
    throw errno_error(err, "cannot write", path);
  }
  if (mode_ >= 0) ::fchmod(fd_, static_cast<mode_t>(mode_));  // keep the old file's permissions
}

OutputFile::~OutputFile() {
  discard();
}

void OutputFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

void OutputFile::fail(int err) {
  discard();
  throw errno_error(err, "cannot write", path_);
}

void OutputFile::flush() {
  if (int err = write_all(fd_, buffer_)) fail(err);
  buffer_.clear();
}

void OutputFile::write(std::string_view data) {
  constexpr std::size_t CHUNK = 1 << 16;
  if (fd_ < 0) throw std::logic_error("OutputFile: already committed or failed");
  if (buffer_.size() + data.size() < CHUNK) {
    buffer_.append(data);
    return;
  }
  flush();
  if (int err = write_all(fd_, data)) fail(err);
}

void OutputFile::commit() {
  if (fd_ < 0) throw std::logic_error("OutputFile: already committed or failed");
  flush();
  if (temp_.empty()) {  // written directly
    int rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0) throw errno_error(errno, "cannot write", path_);
    return;
  }
  if (::fsync(fd_) != 0) fail(errno);
  int rc = ::close(fd_);
  fd_ = -1;
  if (rc != 0) fail(errno);
  if (::rename(temp_.c_str(), target_.c_str()) != 0) fail(errno);
  temp_.clear();
  sync_folder(target_.parent_path());
}

void atomic_write(const std::filesystem::path& path, std::string_view data) {
  OutputFile out(path);
  out.write(data);
  out.commit();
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
