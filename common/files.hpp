#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace common {

// Writes `data` to a temporary file in the folder of `path`, flushes it to disk and renames it
// over `path`, so a reader sees the old file or the new one, never a part. On failure the
// temporary file is removed, `path` is left as it was and std::system_error (or
// std::runtime_error) is thrown with a message naming the path.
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
