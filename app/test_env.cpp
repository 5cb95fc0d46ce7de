#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

// Points APPDATA at a private temporary folder before any test asks for the per-user folder,
// which the log fixes on first use, and makes sure no test reaches a support server. Death
// tests run in a fresh copy of this program: the copy finds the folder in TWK_APP_TEST_DIR and
// uses it too, so the test can read what its copy wrote.
class AppDataEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (const char* dir = std::getenv("TWK_APP_TEST_DIR")) {
      root_ = dir;
    } else {
      std::string pattern = (std::filesystem::temp_directory_path() / "twk_app_XXXXXX").string();
      if (!::mkdtemp(pattern.data())) FAIL() << "cannot make a temporary folder";
      root_ = pattern;
      owner_ = true;
      ::setenv("TWK_APP_TEST_DIR", root_.c_str(), 1);
    }
    ::setenv("APPDATA", root_.c_str(), 1);
    ::unsetenv("TARNWICK_SUPPORT_URL");
  }
  void TearDown() override {
    if (!owner_) return;
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

 private:
  std::filesystem::path root_;
  bool owner_ = false;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new AppDataEnvironment);

}  // namespace
