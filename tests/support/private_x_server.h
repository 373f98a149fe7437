#pragma once
// An Xvfb display of a test's own, for tests that shut the X server down while a program
// or the back end still uses it (the shared session's server must outlive every test).

#include <string>
#include <sys/types.h>

class PrivateXServer {
public:
    PrivateXServer() = default;
    PrivateXServer(const PrivateXServer &) = delete;
    PrivateXServer &operator=(const PrivateXServer &) = delete;
    ~PrivateXServer() { stop(); }

    // Starts the server and waits until it takes connections; false with `error()` otherwise.
    bool start();
    // Shuts the server down, as the end of a desktop session does, and waits until it ended.
    void stop();
    // Its name for $DISPLAY, ":N".
    const std::string &display() const { return display_; }
    const std::string &error() const { return error_; }

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string error_;
};
