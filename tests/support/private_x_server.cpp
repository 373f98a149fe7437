#include "private_x_server.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

bool PrivateXServer::start()
{
    int ready[2];
    if (pipe(ready) != 0) {
        error_ = "no pipe";
        return false;
    }
    pid_ = fork();
    if (pid_ == 0) {
        // The server writes its display number to the descriptor once it takes connections.
        close(ready[0]);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDERR_FILENO);
        const std::string fd = std::to_string(ready[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten",
               "tcp", "-noreset", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    std::string number;
    pollfd p{ready[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 10000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ready[0]);
    if (pid_ < 0 || number.empty()) {
        error_ = "Xvfb did not start";
        stop();
        return false;
    }
    display_ = ':' + number;
    return true;
}

void PrivateXServer::stop()
{
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}
