#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace common {

// A file being written in place of whatever stands under `path`. How depends on what is there:
// - nothing, or a regular file: the data goes to a temporary file in the same folder, which
//   commit() flushes to disk and renames over `path`, keeping the old file's permissions; a
//   reader sees the old file or the new one, never a part;
// - a symbolic link (or a chain of them): the same for the file it leads to, the temporary file
//   beside that file, so the link stays a link;
// - a regular file nobody may write (read-only): refused with "Permission denied" before
//   anything is written, and left as it is;
// - a folder: refused with "Is a directory";
// - anything else (a device such as /dev/null, a FIFO): it cannot be replaced, so it is opened
//   and written directly.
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
  int mode_ = -1;  // permissions to give the new file; -1 for the default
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

enum class file_errc { not_regular = 1 };
const std::error_category& file_category();
std::error_code make_error_code(file_errc e);

}  // namespace common

template <>
struct std::is_error_code_enum<common::file_errc> : std::true_type {};
