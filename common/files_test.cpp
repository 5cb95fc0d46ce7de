/*
 * Exercises whole-file saving, reading, copying, locking and the per-user folder against the real
 * file system, with real pipes, threads and killed child processes instead of mocks. The file
 * tests work in a TempDir and judge a call by three things: the bytes read back, the names left in
 * the folder, and the code and text of the error thrown. entries() supplies the names in sorted
 * order and code_of() turns a thrown system_error into a value, so both can be compared in one
 * line. Most tests prepare their files with atomic_write itself, so a fault there shows up in the
 * others too. The environment and the working folder are shared by the whole process, so tests
 * that change them put them back.
 */
#include "common/files.hpp"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/test_support.hpp"

namespace common {
namespace {

namespace fs = std::filesystem;

// Everything a FIFO gives until its writer closes it, read from a descriptor opened beforehand.
std::string read_pipe(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // With O_NONBLOCK cleared above, read waits for data and returns 0 only when the last writer has
  // closed. Left non-blocking, an empty pipe would give -1 and end the loop early.
  std::string data;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
    data.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  return data;
}

// Names in the folder, to show that nothing was left behind.
std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // directory_iterator gives names in no particular order, so they are sorted to be compared with
  // a fixed list. It leaves out "." and "..", but not other names that start with a dot, so
  // temporary files are seen.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(atomic_write, writes_and_replaces_leaving_only_the_target) {
  TempDir dir;
  fs::path target = dir / "nest_stock.json";
  // The length is given because the text holds a zero byte, at which a plain literal would be cut
  // to "a". The five bytes are a, 0, b, 0xff and a newline.
  std::string binary("a\0b\xff\n", 5);
  atomic_write(target, binary);
  EXPECT_EQ(binary, read_file(target));
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  // 3 << 20 is 3145728 bytes, so the save is far larger than the five bytes it replaces.
  std::string big(3 << 20, 'x');
  atomic_write(target, big);
  EXPECT_EQ(big, read_file(target));
  EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write,
            fs::status(target).permissions());  // the replaced file's permissions are kept
  // Empty data must still replace the 3 MiB file, not count as nothing to do.
  atomic_write(target, "");
  EXPECT_EQ("", read_file(target));
  EXPECT_EQ(std::vector<std::string>{"nest_stock.json"}, entries(dir.path()));
}

TEST(atomic_write, failure_leaves_nothing_behind_and_names_the_path) {
  TempDir dir;
  // The parent folder does not exist, so there is no place for a temporary file beside the target.
  // The save has to fail without making the folder.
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

// The error code of what `f` throws; success when it throws nothing.
template <class F>
std::error_code code_of(F f) {
  // Only system_error is turned into a code; an exception of another type passes through and fails
  // the calling test.
  try {
    f();
  } catch (const std::system_error& e) {
    return e.code();
  }
  // A default error_code has the value 0, which is what callers compare with to mean that nothing
  // was thrown.
  return {};
}

TEST(atomic_write, writes_through_links_and_keeps_them) {
  TempDir dir;
  fs::create_directory(dir / "work");
  fs::create_directory(dir / "store");
  atomic_write(dir / "store" / "real.dxf", "old");
  // A relative link is resolved from the folder that holds it, not from the working folder:
  // "../store/real.dxf" seen from work leads to store/real.dxf. The temporary file and the rename
  // therefore belong in store.
  fs::create_symlink("../store/real.dxf", dir / "work" / "relative.dxf");
  // Two steps to the file: chain.dxf leads to relative.dxf, which leads to store/real.dxf.
  // Replacing after the first step would turn relative.dxf into a regular file.
  fs::create_symlink(dir / "work" / "relative.dxf", dir / "work" / "chain.dxf");
  fs::create_symlink("../store/new.dxf", dir / "work" / "dangling.dxf");

  atomic_write(dir / "work" / "relative.dxf", "one");
  EXPECT_EQ("one", read_file(dir / "store" / "real.dxf"));
  atomic_write(dir / "work" / "chain.dxf", "two");
  EXPECT_EQ("two", read_file(dir / "store" / "real.dxf"));
  atomic_write(dir / "work" / "dangling.dxf", "three");  // the missing target is made
  EXPECT_EQ("three", read_file(dir / "store" / "new.dxf"));
  for (const char* link : {"relative.dxf", "chain.dxf", "dangling.dxf"})
    EXPECT_TRUE(fs::is_symlink(dir / "work" / link)) << link;
  EXPECT_EQ((std::vector<std::string>{"chain.dxf", "dangling.dxf", "relative.dxf"}),
            entries(dir / "work"));
  EXPECT_EQ((std::vector<std::string>{"new.dxf", "real.dxf"}), entries(dir / "store"));

  // Links that go round lead nowhere.
  fs::create_symlink("b", dir / "work" / "a");
  fs::create_symlink("a", dir / "work" / "b");
  EXPECT_EQ(std::errc::too_many_symbolic_link_levels,
            code_of([&] { atomic_write(dir / "work" / "a", "x"); }));
  // The three links from before plus a and b: the refused save added nothing.
  EXPECT_EQ(5u, entries(dir / "work").size());
}

TEST(atomic_write, refuses_a_read_only_file_and_a_folder_and_leaves_them) {
  TempDir dir;
  fs::path locked = dir / "locked.pdf";
  atomic_write(locked, "keep me");
  // Mode 0440 has no write bit for anyone. A rename needs write permission on the folder only, so
  // it would replace this file without complaint; the refusal has to come from a check of the file
  // itself.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read);
  try {
    atomic_write(locked, "new");
    FAIL() << "no exception";
  } catch (const std::system_error& e) {
    EXPECT_EQ(std::errc::permission_denied, e.code());
    // system_error joins its own text and the code's message with ": ", so the prefix thrown is
    // "cannot write " and the path.
    EXPECT_EQ("cannot write " + locked.string() + ": Permission denied", std::string(e.what()));
  }
  // Through a link too.
  fs::create_symlink(locked, dir / "link.pdf");
  EXPECT_EQ(std::errc::permission_denied, code_of([&] { atomic_write(dir / "link.pdf", "x"); }));
  EXPECT_EQ("keep me", read_file(locked));
  EXPECT_EQ(fs::perms::owner_read | fs::perms::group_read, fs::status(locked).permissions());

  fs::create_directory(dir / "folder");
  EXPECT_EQ(std::errc::is_a_directory, code_of([&] { atomic_write(dir / "folder", "x"); }));
  EXPECT_EQ((std::vector<std::string>{"folder", "link.pdf", "locked.pdf"}), entries(dir.path()));
}

TEST(atomic_write, writes_devices_and_pipes_directly) {
  TempDir dir;
  atomic_write("/dev/null", "into nothing");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  fs::path fifo = dir / "pipe";
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
  // With O_NONBLOCK, opening for reading returns at once though no writer exists yet. It must come
  // before the writers' opens, since a non-blocking open for writing fails while nobody reads.
  int reader_fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader_fd, 0);
  // A second writer, so that the reader waits for data instead of seeing the end of the pipe
  // before atomic_write has opened it.
  int holder_fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(holder_fd, 0);
  std::string got;
  std::thread reader([&] { got = read_pipe(reader_fd); });
  std::string big(200000, 'p');  // more than a pipe holds at once
  // An error is collected as a value, not left to escape: leaving the test here would destroy a
  // thread that is still joinable, which ends the program.
  EXPECT_EQ(std::error_code(), code_of([&] { atomic_write(fifo, big); }));
  ::close(holder_fd);
  // The reader sees the end of the pipe only when every write end is closed, so holder_fd has to
  // be closed before this join or both would wait for ever. `got` may be read only after it.
  reader.join();
  EXPECT_EQ(big, got);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(std::vector<std::string>{"pipe"}, entries(dir.path()));
}

// A FIFO nobody reads would hold a plain open for ever; a reader that goes away would end the
// program with SIGPIPE. Both come back as errors instead.
TEST(atomic_write, refuses_a_pipe_nobody_reads_and_survives_a_reader_that_leaves) {
  TempDir dir;
  fs::path fifo = dir / "out.svg";
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
  try {
    atomic_write(fifo, "data");
    FAIL() << "no exception";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code(), file_errc::no_reader);
    EXPECT_EQ("cannot write " + fifo.string() + ": it is a pipe that no program is reading",
              std::string(e.what()));
  }

  int reader_fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader_fd, 0);
  // The constructor accepts the pipe because a reader is there at this moment. That reader is then
  // closed, so the failure has to come from the writing.
  OutputFile out(fifo);
  ::close(reader_fd);
  // write() and commit() share one call, so the test holds whichever of them reports the broken
  // pipe.
  EXPECT_EQ(std::errc::broken_pipe, code_of([&] {
              out.write(std::string(1 << 17, 'x'));
              out.commit();
            }));
  EXPECT_EQ(std::vector<std::string>{"out.svg"}, entries(dir.path()));
}

TEST(atomic_write, removes_leftovers_of_killed_saves_and_nothing_else) {
  TempDir dir;
  atomic_write(dir / "out.svg", "old");
  // Names close to a leftover of out.svg that each break the pattern in one way: another target,
  // 10 digits instead of 16, capital digits, no leading dot.
  const std::vector<std::string> kept{
      ".other.svg.tmp-0123456789abcdef",  // another file's
      ".out.svg.tmp-0123456789",          // not our naming
      ".out.svg.tmp-0123456789ABCDEF",
      "out.svg.tmp-0123456789abcdef",
  };
  for (const std::string& name : kept)
    atomic_write(dir / name, "x");
  // A finished file under a name that fits the pattern, with nobody holding its lock, looks just
  // like what a killed save leaves.
  atomic_write(dir / ".out.svg.tmp-00000000000000aa", std::string(1 << 20, 'k'));  // killed
  fs::create_symlink(dir / "out.svg", dir / ".out.svg.tmp-00000000000000bb");
  {
    OutputFile running(dir / "out.svg");  // a save still under way
    running.write("running");
    // A second save of the same target runs its own clean-up while `running` holds its temporary
    // file; the lock on that file is what keeps it from being removed.
    atomic_write(dir / "out.svg", "new");
    std::vector<std::string> want = kept;
    want.push_back(".out.svg.tmp-00000000000000bb");  // a link is no file of ours
    want.push_back("out.svg");
    std::sort(want.begin(), want.end());
    std::vector<std::string> left = entries(dir.path());
    // The running save's temporary file is still there, beside the others.
    ASSERT_EQ(want.size() + 1, left.size());
    // The running save's digits are not known beforehand, so its name is taken out by pattern.
    // This would hide a surviving leftover ending in aa as well, but the count above catches that:
    // 6 wanted names plus 1 makes 7, and a leftover would make 8.
    std::erase_if(left, [](const std::string& name) {
      return name.starts_with(".out.svg.tmp-") && name != ".out.svg.tmp-0123456789" &&
             name != ".out.svg.tmp-0123456789ABCDEF" && name != ".out.svg.tmp-00000000000000bb";
    });
    EXPECT_EQ(want, left);
    EXPECT_EQ("new", read_file(dir / "out.svg"));
    // The save that commits last wins: this rename puts "running" over the "new" written
    // meanwhile.
    running.commit();
  }
  EXPECT_EQ("running", read_file(dir / "out.svg"));
}

// The program killed at any moment of a save leaves the old file or the new one, whole; what the
// killed save left behind goes with the next save.
TEST(atomic_write, a_save_killed_at_any_moment_leaves_the_file_whole) {
  TempDir dir;
  const fs::path target = dir / "nest_stock.json";
  // The two contents differ in both digit and length, 1048576 bytes against 1572864, so a cut or
  // mixed file equals neither.
  const std::string one(1 << 20, '1'), two(3 << 19, '2');
  atomic_write(target, one);
  // A fixed seed, so the generator gives the same sequence on each run.
  std::mt19937 gen(7);
  for (int round = 0; round < 20; ++round) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child saves without end and so cannot return into the test runner. It begins with
      // `two` (k = 0), as the file already holds `one`, and then alternates.
      for (int k = 0;; ++k)
        atomic_write(target, k % 2 ? one : two);
    }
    // A wait of 0 to 30 ms, so that the kill falls at varying points of a save, or before the
    // first.
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(gen)));
    ::kill(child, SIGKILL);
    // waitpid returns once the child is gone, so no rename can happen between here and the read
    // below. It also collects the child, which would otherwise stay as a zombie.
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::string now = read_file(target);
    ASSERT_TRUE(now == one || now == two) << "round " << round << ": " << now.size() << " bytes";
  }
  // A process's locks go with it when it is killed, so this save can tell that the leftovers of
  // the rounds are held by nobody and remove them.
  atomic_write(target, "done");
  EXPECT_EQ(std::vector<std::string>{"nest_stock.json"}, entries(dir.path()));
}

TEST(atomic_write, a_file_dropped_before_commit_leaves_the_old_one) {
  TempDir dir;
  atomic_write(dir / "out.svg", "old");
  {
    OutputFile out(dir / "out.svg");
    out.write(std::string(100000, 'n'));
    EXPECT_EQ(2u, entries(dir.path()).size());  // the temporary file beside it
  }
  EXPECT_EQ("old", read_file(dir / "out.svg"));
  EXPECT_EQ(std::vector<std::string>{"out.svg"}, entries(dir.path()));
}

TEST(same_file, compares_identity_not_spelling) {
  TempDir dir;
  atomic_write(dir / "parts.svg", "<svg/>");
  atomic_write(dir / "copy.svg", "<svg/>");
  fs::create_symlink("parts.svg", dir / "link.svg");
  fs::create_hard_link(dir / "parts.svg", dir / "hard.svg");
  // Needed by the "sub/.." spelling below: the system looks up each part of a path, so the folder
  // has to exist.
  fs::create_directory(dir / "sub");
  const fs::path parts = dir / "parts.svg";
  struct Case {
    fs::path a, b;
    bool same;
  };
  const Case cases[] = {
      {parts, parts, true},
      {parts, dir / "." / "sub" / ".." / "parts.svg", true},
      {parts, dir / "link.svg", true},
      {dir / "hard.svg", dir / "link.svg", true},
      {parts, dir / "copy.svg", false},  // equal bytes are not the same file
      {parts, dir / "absent.svg", false},
      {dir / "absent.svg", dir / "absent.svg", false},
      {dir / "sub", dir / "sub" / ".", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.same, same_file(c.a, c.b)) << c.a << " " << c.b;
  // A relative spelling from the working folder.
  const fs::path here = fs::current_path();
  // The working folder belongs to the whole process. It is set back before `dir` goes, and the
  // check between uses EXPECT, which carries on after a mismatch, so the way back is still
  // reached.
  fs::current_path(dir.path());
  EXPECT_TRUE(same_file("./parts.svg", parts));
  fs::current_path(here);
}

TEST(keep_copy, never_writes_over_an_earlier_copy_nor_copies_twice) {
  TempDir dir;
  const fs::path file = dir / "nest.json";
  atomic_write(file, "first");
  EXPECT_EQ(dir / "nest.json.bad", keep_copy(file));
  EXPECT_EQ(dir / "nest.json.bad", keep_copy(file));  // the same bytes are kept once
  atomic_write(file, "second");
  // ".bad" is taken and holds "first", which differs from "second", so the search moves on to
  // ".bad.1".
  EXPECT_EQ(dir / "nest.json.bad.1", keep_copy(file));
  atomic_write(file, "first");
  // The content is "first" again, which ".bad" already holds. The search compares bytes with the
  // copies in order and stops there, although ".bad.1" is the newer one.
  EXPECT_EQ(dir / "nest.json.bad", keep_copy(file));
  atomic_write(file, std::string(200000, 'z'));
  EXPECT_EQ(dir / "nest.json.bad.2", keep_copy(file));
  EXPECT_EQ("first", read_file(dir / "nest.json.bad"));
  EXPECT_EQ("second", read_file(dir / "nest.json.bad.1"));
  EXPECT_EQ(std::string(200000, 'z'), read_file(dir / "nest.json.bad.2"));
  EXPECT_EQ((std::vector<std::string>{"nest.json", "nest.json.bad", "nest.json.bad.1",
                                      "nest.json.bad.2"}),
            entries(dir.path()));

  EXPECT_EQ(std::errc::no_such_file_or_directory, code_of([&] { keep_copy(dir / "absent.json"); }));
  // The pipe has no writer, so a copy that simply opened it for reading would hang instead of
  // failing.
  ASSERT_EQ(0, ::mkfifo((dir / "pipe.json").c_str(), 0600));
  EXPECT_EQ(file_errc::not_regular, code_of([&] { keep_copy(dir / "pipe.json"); }));
}

TEST(FileLock, one_holder_at_a_time) {
  TempDir dir;
  const fs::path lock = dir / "nest_stock.json.lock";
  // FileLock can be neither copied nor moved, so it is built in place; the optional allows it to
  // be released at a chosen moment by reset().
  std::optional<FileLock> first(std::in_place, lock);
  try {
    // flock ties a lock to the open file and not to the process, so two objects in one program
    // stand against each other as two programs would.
    FileLock second(lock, std::chrono::milliseconds(50));
    FAIL() << "two holders";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code(), file_errc::locked);
    EXPECT_EQ("cannot lock " + lock.string() + ": another program holds its lock",
              std::string(e.what()));
  }
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    first.reset();
  });
  FileLock waited(lock, std::chrono::seconds(10));  // waits for the first to go
  // The thread uses `first` by reference, so it has to end before that variable goes out of scope.
  release.join();
  EXPECT_TRUE(fs::exists(lock));
}

TEST(FileLock, one_that_gave_up_does_not_keep_the_lock) {
  // The second stops waiting at its bound; when the first goes, the lock must come free again
  // instead of staying with the wait that was given up.
  TempDir dir;
  const fs::path lock = dir / "nest_stock.json.lock";
  std::optional<FileLock> first(std::in_place, lock);
  EXPECT_THROW(FileLock(lock, std::chrono::milliseconds(20)), std::system_error);
  first.reset();
  // The bound is long so that a slow machine does not fail the test; a free lock is taken without
  // waiting for it.
  FileLock third(lock, std::chrono::seconds(10));
  // Shows that `third` really holds the lock, and did not merely come through its constructor.
  EXPECT_THROW(FileLock(lock, std::chrono::milliseconds(20)), std::system_error);
}

TEST(read_file, names_the_path_it_cannot_read) {
  TempDir dir;
  // Two ways to fail, a missing file and a folder; both messages must name the path.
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
  // "0\nEOF\n" is 6 bytes, so a limit of 6 still lets it through, while the limit of 5 below
  // refuses it: the limit itself is allowed.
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
  // A null `value` clears the variable, whereas "" sets it to an empty text. `name` is kept as a
  // pointer, not copied, so it must outlive the object; the tests pass literals.
  EnvVar(const char* name, const char* value) : name_(name) {
    // The old value is copied into a string, because the pointer from getenv may no longer be
    // valid after setenv or unsetenv.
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
  // A copy would restore the variable a second time, perhaps after it had been changed again.
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  const char* name_;
  // Empty when the variable was not set, which differs from set to an empty text: the first is
  // restored with unsetenv, the second with setenv.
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
  // The blocks above have ended and restored both variables, so these two start from the real
  // environment. With both cleared, only the password database is left to give a home folder; its
  // value depends on the machine, so just its form is checked.
  EnvVar appdata("APPDATA", nullptr);
  EnvVar home("HOME", nullptr);
  fs::path root = user_root();
  EXPECT_TRUE(root.is_absolute()) << root;
  EXPECT_EQ(root / "Tarnwick", user_dir());
}

}  // namespace
}  // namespace common
