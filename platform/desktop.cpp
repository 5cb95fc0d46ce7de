/*
 * Starts programs without making the caller wait for them to end, and opens a folder by handing
 * its absolute path to xdg-open.
 */
#include "platform/desktop.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <system_error>
#include <thread>

extern char** environ;

namespace platform {

pid_t spawn_detached(const std::vector<std::string>& argv) {
  if (argv.empty()) throw std::system_error(EINVAL, std::generic_category(), "nothing to start");
  std::vector<char*> args;
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (int err = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ))
    throw std::system_error(err, std::generic_category(), "cannot start " + argv[0]);
  // waitpid blocks until the child ends, so a thread of its own collects the exit status and no
  // zombie is left; `pid` is copied because the thread outlives this call.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return pid;
}

void open_folder(const std::filesystem::path& folder) {
  spawn_detached({"xdg-open", std::filesystem::absolute(folder).string()});
}

}  // namespace platform
