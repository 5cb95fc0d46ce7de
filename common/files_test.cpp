#include "common/files.hpp"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/test_support.hpp"

namespace common {
namespace {

namespace fs = std::filesystem;

// Names in the folder, to show that nothing was left behind.
std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(atomic_write, writes_and_replaces_leaving_only_the_target) {
  TempDir dir;
  fs::path target = dir / "nest_stock.json";
  std::string binary("a\0b\xff\n", 5);
  atomic_write(target, binary);
  EXPECT_EQ(binary, read_file(target));
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  std::string big(3 << 20, 'x');
  atomic_write(target, big);
  EXPECT_EQ(big, read_file(target));
  EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write,
            fs::status(target).permissions());  // the replaced file's permissions are kept
  atomic_write(target, "");
  EXPECT_EQ("", read_file(target));
  EXPECT_EQ(std::vector<std::string>{"nest_stock.json"}, entries(dir.path()));
}

TEST(atomic_write, failure_leaves_nothing_behind_and_names_the_path) {
  TempDir dir;
  fs::path missing = dir / "no_such_folder" / "out.json";
  try {
    atomic_write(missing, "data");
    FAIL() << "no exception";
  } catch (const std::system_error& e) {
    EXPECT_NE(std::string(e.what()).find(missing.string()), std::string::npos) << e.what();
  }
  EXPECT_TRUE(entries(dir.path()).empty());

  fs::path folder = dir / "taken";
  fs::create_directory(folder);
  fs::path inside = folder / "keep.txt";
  atomic_write(inside, "old");
  EXPECT_THROW(atomic_write(folder, "data"), std::system_error);  // a folder cannot be replaced
  EXPECT_EQ(std::vector<std::string>{"taken"}, entries(dir.path()));
  EXPECT_EQ("old", read_file(inside));
}

TEST(read_file, names_the_path_it_cannot_read) {
  TempDir dir;
  for (const fs::path& path : {dir / "absent.txt", dir.path()}) {
    try {
      read_file(path);
      FAIL() << "no exception for " << path;
    } catch (const std::system_error& e) {
      EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
    }
  }
}

TEST(read_file, reads_only_regular_files_within_the_limit) {
  TempDir dir;
  atomic_write(dir / "part.dxf", "0\nEOF\n");
  fs::create_symlink(dir / "part.dxf", dir / "link.dxf");
  EXPECT_EQ("0\nEOF\n", read_file(dir / "link.dxf"));
  EXPECT_EQ("0\nEOF\n", read_file(dir / "part.dxf", 6));
  ASSERT_EQ(::mkfifo((dir / "pipe.dxf").c_str(), 0600), 0);
  struct Case {
    fs::path path;
    std::uintmax_t limit;
    std::error_code code;
  };
  // A pipe without a writer would block a plain open; /dev/zero would never end.
  for (const Case& c : {Case{dir / "pipe.dxf", UINTMAX_MAX, file_errc::not_regular},
                        Case{"/dev/zero", UINTMAX_MAX, file_errc::not_regular},
                        Case{dir.path(), UINTMAX_MAX, file_errc::not_regular},
                        Case{dir / "part.dxf", 5, std::make_error_code(std::errc::file_too_large)}}) {
    SCOPED_TRACE(c.path);
    try {
      read_file(c.path, c.limit);
      FAIL() << "no exception";
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code(), c.code);
      EXPECT_EQ(std::string(e.what()), "cannot read " + c.path.string() + ": " + c.code.message());
    }
  }
}

// Sets or clears an environment variable for the scope of a test and restores it afterwards.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~EnvVar() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(user_root, prefers_appdata_then_home_then_the_password_database) {
  {
    EnvVar appdata("APPDATA", "/roaming/app");
    EnvVar home("HOME", "/home/someone");
    EXPECT_EQ(fs::path("/roaming/app"), user_root());
    EXPECT_EQ(fs::path("/roaming/app/Tarnwick"), user_dir());
  }
  {
    EnvVar appdata("APPDATA", "");  // empty counts as unset
    EnvVar home("HOME", "/home/someone");
    EXPECT_EQ(fs::path("/home/someone/Tarnwick"), user_dir());
  }
  EnvVar appdata("APPDATA", nullptr);
  EnvVar home("HOME", nullptr);
  fs::path root = user_root();
  EXPECT_TRUE(root.is_absolute()) << root;
  EXPECT_EQ(root / "Tarnwick", user_dir());
}

}  // namespace
}  // namespace common
