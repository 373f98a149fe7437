#include "platform/x11/open_file.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char **environ;

namespace platform::x11 {

Status openWith(const std::string &opener, const std::string &path)
{
    if (path.empty())
        return Status::failure("no file to open");
    // A relative path starting with '-' would be read as an option.
    const std::string argument = path[0] == '-' ? "./" + path : path;
    std::string program = opener;
    char *argv[] = {program.data(), const_cast<char *>(argument.c_str()), nullptr};
    pid_t child = 0;
    const int rc = posix_spawnp(&child, opener.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0)
        return Status::failure("cannot start " + opener + ": " + std::strerror(rc));
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return Status::success();
}

} // namespace platform::x11
