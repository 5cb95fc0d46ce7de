#include "service/log.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <ctime>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "service/rotating_file.hpp"
#include "service/test_fixture.hpp"
#include "service/traceback.hpp"

namespace twk_service {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using test::backup;
using test::slurp;
using test::spit;

class LogTest : public test::ServiceTest {};

TEST_F(LogTest, RecordsHaveTimeLevelAndMessage) {
  LOG.info("%d part(s) from %s", 3, "a.dxf");
  LOG.warning("odd %s", "thing");
  LOG.error("two\nlines");
  std::string text = log_text();

  std::tm local{};
  std::time_t now = std::time(nullptr);
  localtime_r(&now, &local);
  char date[16];
  std::strftime(date, sizeof date, "%Y-%m-%d", &local);

  const std::string stamp = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} )";
  std::regex layout("^" + stamp + R"(INFO ==== Tarnwick Nest 9\.9 start · [^·\n]+ [^·\n]+ · [^·\n]+ [^\n]+\n)" +
                    stamp + "INFO 3 part\\(s\\) from a\\.dxf\n" + stamp + "WARNING odd thing\n" + stamp +
                    "ERROR two\nlines\n$");
  EXPECT_TRUE(std::regex_match(text, layout)) << text;
  EXPECT_THAT(text, StartsWith(date));
  EXPECT_THAT(text, HasSubstr(" start · " + detail::system_text() + " · "));
}

TEST_F(LogTest, SecondSetupWritesNothingMore) {
  std::string before = log_text();
  EXPECT_NO_THROW(setup_log("other"));
  EXPECT_EQ(log_text(), before);
}

TEST_F(LogTest, FailedSetupRaisesOnceThenRunsWithoutLog) {
  detail::reset_log();
  std::filesystem::remove_all(DIR());
  std::filesystem::create_directories(DIR().parent_path());
  spit(DIR(), "a file where the folder should be");
  EXPECT_THROW(setup_log("9.9"), std::filesystem::filesystem_error);
  EXPECT_NO_THROW(setup_log("9.9"));
  LOG.error("lost");
  EXPECT_TRUE(std::filesystem::is_regular_file(DIR()));
  std::filesystem::remove(DIR());
}

TEST_F(LogTest, RotatesBeforeTheRecordThatWouldReachTheLimit) {
  // A log pre-filled to just under the limit: the start line no longer fits.
  detail::reset_log();
  std::filesystem::remove_all(DIR());
  std::filesystem::create_directories(DIR());
  const std::string prefill(LOG_MAX_BYTES - 10, 'a');
  spit(LOG_FILE(), prefill);
  setup_log("9.9");
  EXPECT_TRUE(slurp(backup(1)) == prefill);
  EXPECT_THAT(log_text(), HasSubstr("INFO ==== Tarnwick Nest 9.9 start"));
  EXPECT_FALSE(std::filesystem::exists(backup(2)));

  // One record that fills the file to one byte below the limit stays; the next one rotates.
  const std::size_t room = LOG_MAX_BYTES - std::filesystem::file_size(LOG_FILE()) - 1;
  const std::size_t overhead = std::string("2024-05-01 14:03:07,123 INFO \n").size();
  LOG.info("%s", std::string(room - overhead, 'b').c_str());
  EXPECT_EQ(std::filesystem::file_size(LOG_FILE()), LOG_MAX_BYTES - 1);
  std::string full = log_text();
  LOG.info("c");
  EXPECT_TRUE(slurp(backup(2)) == prefill);
  EXPECT_TRUE(slurp(backup(1)) == full);
  EXPECT_THAT(log_text(), EndsWith(" INFO c\n"));

  // A third rotation drops the oldest content; three files remain.
  LOG.info("%s", std::string(LOG_MAX_BYTES - 40, 'd').c_str());
  EXPECT_TRUE(slurp(backup(2)) == full);
  EXPECT_THAT(slurp(backup(1)), EndsWith(" INFO c\n"));
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(DIR())) ++files;
  EXPECT_EQ(files, 3);
}

TEST(RotatingFile, NeverSplitsARecordAndKeepsAppendingAfterReopen) {
  auto dir = std::filesystem::temp_directory_path() / ("twk_rot_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto path = dir / "x.log";
  {
    RotatingFile f(path, 20, 2);
    f.write("0123456789\n");  // 11 bytes
    f.write("abcdefgh\n");    // 20 in all would reach the limit: goes to a fresh file
    f.write(std::string(30, 'z') + "\n");  // larger than a file: alone in its own file
  }
  EXPECT_EQ(slurp(dir / "x.log.2"), "0123456789\n");
  EXPECT_EQ(slurp(dir / "x.log.1"), "abcdefgh\n");
  EXPECT_EQ(slurp(path), std::string(30, 'z') + "\n");
  {
    RotatingFile f(path, 1000, 2);
    f.write("more\n");
  }
  EXPECT_EQ(slurp(path), std::string(30, 'z') + "\nmore\n");
  std::filesystem::remove_all(dir);
}

// Eight threads log at once into a file that rotates every 2 kB: every file holds whole records
// and stays under the limit, a two-line record never straddles two files, and no record is lost.
TEST(Logger, RecordsOfManyThreadsStayWholeAcrossRotations) {
  auto dir = std::filesystem::temp_directory_path() / ("twk_threads_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  constexpr int THREADS = 8;
  constexpr int RECORDS = 150;
  constexpr std::uintmax_t LIMIT = 2048;
  Logger log;
  log.attach(new RotatingFile(dir / "x.log", LIMIT, 1000));  // enough backups to lose nothing
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t)
    threads.emplace_back([&log, t] {
      for (int k = 0; k < RECORDS; ++k) {
        if (k % 7 == 0) log.error("t%d r%d first\nt%d r%d second", t, k, t, k);
        else log.info("t%d r%d %s", t, k, std::string(static_cast<std::size_t>(k % 40), '.').c_str());
      }
    });
  for (std::thread& th : threads) th.join();
  log.detach();

  const std::regex head(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} (INFO|ERROR) t(\d) r(\d+) (.*))");
  std::set<std::pair<int, int>> seen;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    ++files;
    std::string text = slurp(entry.path());
    EXPECT_LT(text.size(), LIMIT) << entry.path();
    ASSERT_THAT(text, EndsWith("\n")) << entry.path();
    std::istringstream lines(text);
    std::optional<std::pair<int, int>> open;  // a two-line record waiting for its second line
    for (std::string line; std::getline(lines, line);) {
      std::smatch m;
      if (open) {
        EXPECT_EQ(line, "t" + std::to_string(open->first) + " r" + std::to_string(open->second) +
                            " second")
            << entry.path();
        open.reset();
        continue;
      }
      ASSERT_TRUE(std::regex_match(line, m, head)) << entry.path() << ": " << line;
      std::pair<int, int> id{std::stoi(m[2]), std::stoi(m[3])};
      EXPECT_TRUE(seen.insert(id).second) << line;
      if (m[1] == "ERROR") {
        EXPECT_EQ(m[4], "first") << line;
        open = id;
      } else {
        EXPECT_EQ(m[4], std::string(static_cast<std::size_t>(id.second % 40), '.')) << line;
      }
    }
    EXPECT_FALSE(open) << "a record split at the end of " << entry.path();
  }
  EXPECT_GT(files, 10);
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(THREADS * RECORDS));
  std::filesystem::remove_all(dir);
}

TEST_F(LogTest, TailJoinsFirstBackupAndLogAndReplacesBadBytes) {
  detail::reset_log();  // the tail reads plain files; no writer in the way
  struct Case {
    const char* name;
    std::optional<std::string> first_backup;
    std::optional<std::string> log;
    std::size_t limit;
    std::string expected;
  };
  const Case cases[] = {
      {"no files", std::nullopt, std::nullopt, 100, ""},
      {"log alone", std::nullopt, "abc\n", 100, "abc\n"},
      {"backup alone", "old\n", std::nullopt, 100, "old\n"},
      {"starts inside the backup", "0123456789", "abcdef", 8, "89abcdef"},
      {"log longer than the limit", "0123456789", "abcdef", 4, "cdef"},
      {"two-byte character cut", "x\xC3\xA4y", "", 2, "\xEF\xBF\xBDy"},
      {"three-byte character cut after its lead", "\xE2\x82\xAC!", "", 3, "\xEF\xBF\xBD\xEF\xBF\xBD!"},
      {"bad byte in the middle", "", "a\xFF" "b", 100, "a\xEF\xBF\xBD" "b"},
      {"truncated at the end", "", "a\xE2\x82", 100, "a\xEF\xBF\xBD"},
      {"surrogate", "", "\xED\xA0\x80", 100, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"overlong", "", "\xC0\xAF", 100, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"valid four-byte", "", "\xF0\x9F\x98\x80", 100, "\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(DIR());
    std::filesystem::create_directories(DIR());
    if (c.first_backup) spit(backup(1), *c.first_backup);
    if (c.log) spit(LOG_FILE(), *c.log);
    spit(backup(2), "never read");
    EXPECT_EQ(log_tail(c.limit), c.expected);
  }
  std::filesystem::remove_all(DIR());
  std::filesystem::create_directories(DIR());
  spit(LOG_FILE(), std::string(500000, 'q'));
  EXPECT_EQ(log_tail().size(), 409600u);
}

TEST_F(LogTest, LogErrorWritesWhereAndTheException) {
  try {
    throw std::runtime_error("bad file");
  } catch (...) {
    log_error("cannot read a.dxf");
  }
  EXPECT_THAT(log_text(), EndsWith(" ERROR cannot read a.dxf:\nstd::runtime_error: bad file\n\n"));
}

TEST_F(LogTest, ExceptionEscapingAWrappedThreadIsLoggedAndTheProgramGoesOn) {
  start_thread([] { throw std::out_of_range("index 7"); }).join();
  // std::jthread hands its stop token through the wrapper.
  std::jthread(guarded([](std::stop_token) { throw std::runtime_error("worker failed"); })).join();
  std::string text = log_text();
  EXPECT_THAT(text, HasSubstr(" ERROR unhandled error:\nstd::out_of_range: index 7\n\n"));
  EXPECT_THAT(text, HasSubstr(" ERROR unhandled error:\nstd::runtime_error: worker failed\n\n"));
}

TEST_F(LogTest, TerminateIsLoggedBeforeTheProgramEnds) {
  EXPECT_DEATH(
      {
        try {
          throw std::logic_error("escaped main");
        } catch (...) {
          std::terminate();
        }
      },
      "escaped main");
  EXPECT_THAT(log_text(), HasSubstr(" ERROR unhandled error:\nstd::logic_error: escaped main\n\n"));
}

struct Odd {};
class Custom : public std::runtime_error {
 public:
  Custom() : std::runtime_error("custom text") {}
};

TEST(Traceback, NamesTypeAndMessage) {
  auto text_of = [](auto thrower) {
    try {
      thrower();
    } catch (...) {
      return traceback_text(std::current_exception());
    }
    return std::string("nothing thrown");
  };
  EXPECT_EQ(text_of([] { throw std::invalid_argument("x < 0"); }), "std::invalid_argument: x < 0\n");
  EXPECT_EQ(text_of([] { throw Custom(); }), "twk_service::(anonymous namespace)::Custom: custom text\n");
  EXPECT_EQ(text_of([] { throw std::system_error(std::make_error_code(std::errc::permission_denied), "open"); }),
            "std::system_error: open: Permission denied\n");
  EXPECT_EQ(text_of([] { throw 42; }), "int\n");
  EXPECT_EQ(text_of([] { throw Odd{}; }), "twk_service::(anonymous namespace)::Odd\n");
  EXPECT_EQ(text_of([] { throw "plain text"; }), "const char*: plain text\n");
  EXPECT_EQ(text_of([] {
              try {
                try {
                  throw std::runtime_error("disk full");
                } catch (...) {
                  std::throw_with_nested(std::runtime_error("cannot save"));
                }
              } catch (...) {
                std::throw_with_nested(std::logic_error("export failed"));
              }
            }),
            "cause: std::runtime_error: disk full\ncause: std::runtime_error: cannot save\n"
            "std::logic_error: export failed\n");
  EXPECT_EQ(traceback_text(nullptr), "no exception\n");
}

}  // namespace
}  // namespace twk_service
