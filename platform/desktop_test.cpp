#include "platform/desktop.hpp"

#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "common/test_support.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Puts a stand-in for xdg-open first on PATH for the test's life: it writes the number of its
// arguments and each argument on a line of `out`.
class FakeOpener : public ::testing::Test {
 protected:
  FakeOpener() {
    fs::path script = dir / "xdg-open";
    std::ofstream(script)
        << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"" << out.string()
        << ".tmp\"\nmv \"" << out.string() << ".tmp\" \"" << out.string() << "\"\n";
    fs::permissions(script, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    old_path_ = path ? path : "";
    ::setenv("PATH", (dir.path().string() + ":" + old_path_).c_str(), 1);
  }
  ~FakeOpener() override { ::setenv("PATH", old_path_.c_str(), 1); }

  // What the stand-in was called with, once it has written it.
  std::string seen() {
    for (int i = 0; i < 500 && !fs::exists(out); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  common::TempDir dir;
  fs::path out = dir / "called";

 private:
  std::string old_path_;
};

TEST_F(FakeOpener, TheFolderArrivesAsOneArgumentWhateverItsCharacters) {
  fs::path folder = dir / "log folder; rm -rf $HOME `id` \"quoted\" *";
  fs::create_directory(folder);
  open_folder(folder);
  EXPECT_EQ(seen(), "1\n" + folder.string() + "\n");
}

TEST_F(FakeOpener, ARelativeFolderGoesAbsoluteSoItIsNoOption) {
  open_folder("-n");
  EXPECT_EQ(seen(), "1\n" + (fs::current_path() / "-n").string() + "\n");
}

TEST_F(FakeOpener, TheChildIsWaitedForAndLeavesNoZombie) {
  pid_t pid = spawn_detached({"xdg-open", "x"});
  seen();
  // A zombie still answers kill(pid, 0); a reaped child does not.
  bool gone = false;
  for (int i = 0; i < 500 && !gone; ++i) {
    gone = ::kill(pid, 0) != 0;
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(gone);
}

TEST(SpawnDetached, AMissingProgramIsAnError) {
  try {
    spawn_detached({"twk-no-such-program"});
    FAIL() << "no exception";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
    EXPECT_THAT(e.what(), ::testing::HasSubstr("cannot start twk-no-such-program"));
  }
}

}  // namespace
}  // namespace platform
