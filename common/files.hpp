#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace common {

// A file being written in place of whatever stands under `path`. How depends on what is there:
// - nothing, or a regular file: the data goes to a temporary file in the same folder, which
//   commit() flushes to disk and renames over `path`, keeping the old file's permissions; a
//   reader sees the old file or the new one, never a part, even when the program is killed;
// - a symbolic link (or a chain of them): the same for the file it leads to, the temporary file
//   beside that file, so the link stays a link;
// - a regular file nobody may write (read-only): refused with "Permission denied" before
//   anything is written, and left as it is;
// - a folder: refused with "Is a directory";
// - a FIFO: written directly, but only while a program reads from it: one that nobody has open
//   for reading is refused at once (file_errc::no_reader) instead of waiting for a reader that
//   may never come, and a reader that goes away half-way fails the write with "Broken pipe";
// - anything else (a device such as /dev/null): it cannot be replaced, so it is opened and
//   written directly.
// The temporary file is "." + the target's name + ".tmp-" + 16 hexadecimal digits, and locked
// while it is written. One that nobody holds is left over from a save that was killed; each new
// save of the same target removes such files first.
// Dropping the object without commit() removes the temporary file and leaves `path` as it was.
// Failures throw std::system_error with the system's message, naming `path`.
class OutputFile {
 public:
  explicit OutputFile(const std::filesystem::path& path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(std::string_view data);
  // Puts the data in place; the object is then spent.
  void commit();

 private:
  void flush();
  [[noreturn]] void fail(int err);
  void discard();

  std::filesystem::path path_;    // as the caller named it, for messages
  std::filesystem::path target_;  // the file replaced: `path_` or where its links lead
  std::filesystem::path temp_;    // empty when written directly
  int fd_ = -1;
  bool direct_ = false;  // a device or a FIFO, written as it is
  int mode_ = -1;        // permissions to give the new file; -1 for the default
  std::string buffer_;
};

// Writes `data` in place of `path` through an OutputFile.
void atomic_write(const std::filesystem::path& path, std::string_view data);

// The folder per-user files live under: $APPDATA when it is set and not empty, otherwise the
// home folder ($HOME when set and not empty, else the password database's entry). Throws
// std::runtime_error when there is no home folder at all.
std::filesystem::path user_root();

// The program's own per-user folder: user_root() / "Tarnwick". Not created here.
std::filesystem::path user_dir();

// Reads a whole file as bytes. Only regular files (or links to them) are read: a pipe, a device,
// a socket or a folder is refused before anything is read from it, so a FIFO cannot block the
// program and /dev/zero cannot fill its memory. A file of more than `max_bytes` is refused too.
// Throws std::system_error naming the path; its code is file_errc::not_regular for a file that is
// no regular one and std::errc::file_too_large for one above the limit.
std::string read_file(const std::filesystem::path& path,
                      std::uintmax_t max_bytes = UINTMAX_MAX);

// Whether `a` and `b` name one and the same file: the same device and inode once links are
// followed, so "parts.svg", "./parts.svg", a link to it and a second hard link all name one file.
// A path that does not exist names no file, not even the same one twice.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

// Keeps a copy of `file` as it is now beside it, under the first of "<file><suffix>",
// "<file><suffix>.1", "<file><suffix>.2" and so on that is free, or that already holds the very
// same bytes (a file kept once is not kept again). An earlier copy is never written over. Returns
// the copy's path. Throws std::system_error when the file cannot be read (only regular files are
// copied) or the copy cannot be written.
std::filesystem::path keep_copy(const std::filesystem::path& file,
                                const std::string& suffix = ".bad");

// An exclusive advisory lock (flock) on the file `path`, which is made when it is missing and
// left in place afterwards. Held for the object's life, released when it ends or the process
// dies. Waits up to `wait` while another holder has it, then throws std::system_error
// (file_errc::locked) naming `path`; other failures throw with the system's message.
class FileLock {
 public:
  explicit FileLock(const std::filesystem::path& path,
                    std::chrono::milliseconds wait = std::chrono::seconds(10));
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

enum class file_errc { not_regular = 1, no_reader, locked };
const std::error_category& file_category();
std::error_code make_error_code(file_errc e);

}  // namespace common

template <>
struct std::is_error_code_enum<common::file_errc> : std::true_type {};
