#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

// Handing things over to the desktop: other programs started without a shell, a folder shown in
// the file manager.
namespace platform {

// Starts the program `argv[0]`, looked up on PATH, with exactly these arguments (no shell reads
// them) and returns its process id without waiting for it. A thread of its own waits for the
// child, so it never lingers as a zombie. Throws std::system_error when the program cannot be
// started.
pid_t spawn_detached(const std::vector<std::string>& argv);

// Shows `folder` in the desktop's file manager through xdg-open. The folder is passed as one
// argument and made absolute first, so that a name beginning with "-" cannot pass for an option.
void open_folder(const std::filesystem::path& folder);

}  // namespace platform
