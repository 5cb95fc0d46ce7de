#include "common/files.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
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

// Temporary files sit beside their target, so the rename stays within one file system, and are
// named "." + the target's name + ".tmp-" + 16 hexadecimal digits.
constexpr std::size_t TEMP_DIGITS = 16;

std::string temp_prefix(const fs::path& target) {
  return "." + target.filename().string() + ".tmp-";
}

fs::path temp_path_for(const fs::path& path) {
  static thread_local std::mt19937_64 gen{std::random_device{}()};
  char suffix[TEMP_DIGITS + 1];
  std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(gen()));
  return path.parent_path() / (temp_prefix(path) + suffix);
}

bool is_temp_name(const std::string& name, const std::string& prefix) {
  return name.size() == prefix.size() + TEMP_DIGITS && name.starts_with(prefix) &&
         std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

int flock_retrying(int fd, int op) {
  int rc;
  while ((rc = ::flock(fd, op)) != 0 && errno == EINTR) {
  }
  return rc;
}

// A temporary file being written: created exclusively and locked for as long as its descriptor
// is open, so that a lock nobody holds marks the leftover of a save that was killed.
struct Temp {
  int fd = -1;
  fs::path path;
};

// Creates a temporary file for `target`. Returns the errno of the last failure in `err` and a
// Temp without descriptor when none could be made.
Temp make_temp(const fs::path& target, int& err) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path path = temp_path_for(target);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      err = errno;
      if (err == EEXIST) continue;
      return {};
    }
    // Another save may have taken the new file for a leftover between its creation and the lock
    // and removed it; the file is then nameless and another is made.
    struct stat st {};
    if (flock_retrying(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0)
      return {fd, path};
    err = EEXIST;
    ::close(fd);
  }
  return {};
}

// Removes the temporary files of earlier saves of `target` that were killed: those of our naming
// whose lock nobody holds. A file being written by a save still running is locked and stays.
// Nothing here may stop the save, so every failure just leaves the file in question.
void remove_stale_temps(const fs::path& target) {
  const std::string prefix = temp_prefix(target);
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::vector<fs::path> found;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (is_temp_name(it->path().filename().string(), prefix)) found.push_back(it->path());
  for (const fs::path& temp : found) {
    int fd = ::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    Fd file(fd);
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) continue;
    if (flock_retrying(fd, LOCK_EX | LOCK_NB) != 0) continue;  // a save is writing it
    // The name must still be this file when it is removed.
    if (::lstat(temp.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino)
      ::unlink(temp.c_str());
  }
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

// write_all for a pipe or a device. A pipe whose reader has gone raises SIGPIPE, which would end
// the program; the signal is held back for the write, so that the failure comes back as EPIPE.
int write_all_direct(int fd, std::string_view data) {
  sigset_t pipe_signal, old;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipe_signal, &old);
  sigset_t pending;
  sigpending(&pending);
  const bool pending_before = sigismember(&pending, SIGPIPE) == 1;
  int err = write_all(fd, data);
  if (err == EPIPE && !pending_before) {
    // Take back the signal this write raised, so it is not delivered once unblocked.
    timespec now{};
    while (::sigtimedwait(&pipe_signal, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return err;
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

// Opens a regular file for reading. Anything else is refused before it is opened, as opening
// some devices already does something, and again once open, in case the name was pointed
// elsewhere in between. O_NONBLOCK keeps the open of a pipe from waiting for a writer.
int open_regular(const fs::path& path, struct stat& st) {
  if (::stat(path.c_str(), &st) != 0) throw errno_error(errno, "cannot read", path);
  if (!S_ISREG(st.st_mode))
    throw std::system_error(file_errc::not_regular, "cannot read " + path.string());
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw errno_error(errno, "cannot read", path);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw std::system_error(file_errc::not_regular, "cannot read " + path.string());
  }
  return fd;
}

// Reads up to `size` bytes, fewer only at the end of the file; -1 with errno on failure.
ssize_t read_full(int fd, char* buf, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    ssize_t n = ::read(fd, buf + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

// Whether the file `other` holds exactly the bytes of the open file `fd`, read from its start.
bool same_bytes(int fd, const fs::path& other) {
  struct stat mine {};
  struct stat theirs {};
  if (::fstat(fd, &mine) != 0 || ::stat(other.c_str(), &theirs) != 0 || !S_ISREG(theirs.st_mode) ||
      mine.st_size != theirs.st_size)
    return false;
  int ofd = ::open(other.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (ofd < 0) return false;
  Fd theirs_file(ofd);
  std::vector<char> a(1 << 16), b(1 << 16);
  for (off_t at = 0;;) {
    ssize_t n = ::pread(fd, a.data(), a.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || read_full(ofd, b.data(), static_cast<std::size_t>(n)) != n) return false;
    if (n == 0) return read_full(ofd, b.data(), 1) == 0;
    if (std::memcmp(a.data(), b.data(), static_cast<std::size_t>(n)) != 0) return false;
    at += n;
  }
}

}  // namespace

OutputFile::OutputFile(const fs::path& path) : path_(path), target_(path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) throw errno_error(EISDIR, "cannot write", path);
    if (!S_ISREG(st.st_mode)) {
      // A device or a FIFO: there is nothing to replace, only something to write to. Opened
      // without waiting: a FIFO nobody reads would otherwise hold the program for ever.
      fd_ = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd_ < 0 && errno == ENXIO && S_ISFIFO(st.st_mode))
        throw std::system_error(file_errc::no_reader, "cannot write " + path.string());
      if (fd_ < 0) throw errno_error(errno, "cannot write", path);
      // From here on a full pipe waits for its reader, as a plain write would.
      ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
      direct_ = true;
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
  remove_stale_temps(target_);
  int err = 0;
  Temp temp = make_temp(target_, err);
  if (temp.fd < 0) throw errno_error(err, "cannot write", path);
  fd_ = temp.fd;
  temp_ = temp.path;
  if (mode_ >= 0) ::fchmod(fd_, static_cast<mode_t>(mode_));  // keep the old file's permissions
}

OutputFile::~OutputFile() {
  discard();
}

void OutputFile::discard() {
  // Removed before it is closed: while the descriptor is open, the lock keeps other saves off it.
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void OutputFile::fail(int err) {
  discard();
  throw errno_error(err, "cannot write", path_);
}

void OutputFile::flush() {
  if (int err = direct_ ? write_all_direct(fd_, buffer_) : write_all(fd_, buffer_)) fail(err);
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
  if (int err = direct_ ? write_all_direct(fd_, data) : write_all(fd_, data)) fail(err);
}

void OutputFile::commit() {
  if (fd_ < 0) throw std::logic_error("OutputFile: already committed or failed");
  flush();
  if (direct_) {
    int rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0) throw errno_error(errno, "cannot write", path_);
    return;
  }
  if (::fsync(fd_) != 0) fail(errno);
  // Renamed while still open and locked, so no other save takes it for a leftover in between.
  if (::rename(temp_.c_str(), target_.c_str()) != 0) fail(errno);
  temp_.clear();
  ::close(fd_);  // the data is on disk and in place; closing has nothing left to report
  fd_ = -1;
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
      switch (static_cast<file_errc>(code)) {
        case file_errc::not_regular:
          return "not a regular file";
        case file_errc::no_reader:
          return "it is a pipe that no program is reading";
        case file_errc::locked:
          return "another program holds its lock";
      }
      return "unknown file error";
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
  struct stat st {};
  Fd file(open_regular(path, st));
  int fd = file.get();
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

bool same_file(const fs::path& a, const fs::path& b) {
  struct stat sa {};
  struct stat sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

fs::path keep_copy(const fs::path& file, const std::string& suffix) {
  constexpr int MAX_COPIES = 1000;
  struct stat st {};
  Fd source(open_regular(file, st));
  int err = 0;
  // Named after the file itself, so that a copy killed half-way goes with the file's next save.
  Temp temp = make_temp(file, err);
  if (temp.fd < 0) throw errno_error(err, "cannot keep a copy of", file);
  Fd copy(temp.fd);
  auto fail = [&](int e) {
    ::unlink(temp.path.c_str());
    return errno_error(e, "cannot keep a copy of", file);
  };
  std::vector<char> buf(1 << 16);
  for (;;) {
    ssize_t n = read_full(source.get(), buf.data(), buf.size());
    if (n < 0) throw fail(errno);
    if (n == 0) break;
    if (int e = write_all(copy.get(), {buf.data(), static_cast<std::size_t>(n)})) throw fail(e);
  }
  ::fchmod(copy.get(), st.st_mode & 0777);
  if (::fsync(copy.get()) != 0) throw fail(errno);
  for (int k = 0; k < MAX_COPIES; ++k) {
    fs::path name = file;
    name += suffix;
    if (k > 0) name += "." + std::to_string(k);
    // A hard link gives the copy its name only when the name is free: nothing is written over.
    if (::link(temp.path.c_str(), name.c_str()) == 0) {
      ::unlink(temp.path.c_str());
      sync_folder(name.parent_path());
      return name;
    }
    if (errno != EEXIST) throw fail(errno);
    if (same_bytes(copy.get(), name)) {
      ::unlink(temp.path.c_str());
      return name;
    }
  }
  throw fail(EEXIST);
}

FileLock::FileLock(const fs::path& path, std::chrono::milliseconds wait) {
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd_ < 0) throw errno_error(errno, "cannot lock", path);
  if (flock_retrying(fd_, LOCK_EX | LOCK_NB) == 0) return;
  int err = errno;
  if (err != EWOULDBLOCK) {
    ::close(fd_);
    throw errno_error(err, "cannot lock", path);
  }
  // Wait in the kernel's queue instead of trying again now and then: a holder that takes the
  // lock again right after each change would win every round against a poller and starve it
  // past its bound. The wait runs on a thread of its own, on a second descriptor of the same
  // open file (the lock belongs to the open file, so once granted it is ours), so that giving up
  // at the bound needs no cancelling: the thread closes its descriptor when the lock comes, and
  // if ours is closed by then, that releases it again.
  const int waiter_fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (waiter_fd < 0) {
    err = errno;
    ::close(fd_);
    throw errno_error(err, "cannot lock", path);
  }
  struct Granted {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    int err = 0;
  };
  auto granted = std::make_shared<Granted>();
  try {
    std::thread([granted, waiter_fd] {
      const int e = flock_retrying(waiter_fd, LOCK_EX) == 0 ? 0 : errno;
      ::close(waiter_fd);
      std::lock_guard hold(granted->m);
      granted->done = true;
      granted->err = e;
      granted->cv.notify_all();
    }).detach();
  } catch (...) {
    ::close(waiter_fd);
    ::close(fd_);
    throw;
  }
  std::unique_lock hold(granted->m);
  const bool done = granted->cv.wait_for(hold, wait, [&] { return granted->done; });
  err = granted->err;
  hold.unlock();
  if (!done || err != 0) {
    ::close(fd_);
    if (!done) throw std::system_error(file_errc::locked, "cannot lock " + path.string());
    throw errno_error(err, "cannot lock", path);
  }
}

FileLock::~FileLock() {
  ::close(fd_);
}

}  // namespace common
