#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "service/log.hpp"
#include "service/ping.hpp"
#include "service/support.hpp"

namespace twk_service::test {

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void spit(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The member names of a JSON object, in order.
inline std::vector<std::string> keys_of(const common::Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.members()) keys.push_back(key);
  return keys;
}

inline std::filesystem::path backup(int n) {
  std::filesystem::path p = LOG_FILE();
  p += "." + std::to_string(n);
  return p;
}

// Every test starts with a fresh log (only its start line) and no ping state, in the temporary
// per-user folder that main's environment set up.
class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    detail::reset_log();
    std::filesystem::remove_all(DIR());
    setup_log("9.9");
  }
  void TearDown() override {
    ::unsetenv("TARNWICK_SUPPORT_URL");
    detail::reset_log();
  }
  static std::string log_text() { return slurp(LOG_FILE()); }
  static void point_at(const std::string& url) { ::setenv("TARNWICK_SUPPORT_URL", url.c_str(), 1); }
};

}  // namespace twk_service::test
