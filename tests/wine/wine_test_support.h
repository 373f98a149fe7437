#pragma once
// Helpers for the tests that run under Wine: child processes, bounded waits, temporary
// folders and the fake chat program.

#include "platform/desktop.h"

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace winetest {

inline platform::Desktop &desktop()
{
    return platform::systemDesktop();
}

inline platform::InputExecutor &input()
{
    return platform::systemDesktop().input();
}

inline HWND hwnd(platform::WindowHandle window)
{
    return reinterpret_cast<HWND>(window);
}

// Polls `condition` every 20 ms until it holds or `timeout` passes; true when it held.
bool waitUntil(const std::function<bool()> &condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Asks for `window` to come to the front and waits until it is there.
inline bool cameToFront(platform::WindowHandle window)
{
    return desktop().bringToFront(window).ok &&
           waitUntil([&] { return desktop().foregroundWindow() == window; });
}

// Puts the cursor at (x, y) and waits until it has stayed there a moment. Under Wine an X
// pointer event queued before the move (a window mapped under the X pointer reports where
// that pointer stood, which is where the last move left it) can put the cursor back, and a
// click then lands on whatever stood at the old place; the move is made again until it holds.
bool placeCursor(int x, int y, std::chrono::milliseconds timeout = std::chrono::seconds(5));

// A left click at (x, y) as a user makes it; empty when it was made there, else what went
// wrong (the cursor would not stay, or it moved away between press and release).
std::string clickAt(int x, int y);

// The folder of the running test program (where the build puts every program).
std::wstring programFolder();

std::wstring widen(const std::string &utf8);
std::string narrow(const std::wstring &wide);

// A fresh folder under the system's temporary folder, removed with its contents.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder &) = delete;
    TemporaryFolder &operator=(const TemporaryFolder &) = delete;
    const std::wstring &path() const { return path_; }
    std::wstring file(const std::wstring &name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

// Lays out a copy of the folder `from` at `to`: each file a hard link where the file system
// allows it (a program folder of 50 MB in no time), else a copy. False when a file failed.
bool copyTree(const std::wstring &from, const std::wstring &to);

// The whole file, empty when it cannot be read.
std::string readFile(const std::wstring &path);
void writeFile(const std::wstring &path, const std::string &bytes);

// A started program, ended when this object goes unless it has exited by then.
class ChildProcess {
public:
    // `arguments` are quoted one by one where they need it; `workingFolder` empty keeps the
    // current one.
    ChildProcess(const std::wstring &program, const std::vector<std::wstring> &arguments,
                 const std::wstring &workingFolder = {}, const std::wstring &outputFile = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;
    bool started() const { return process_ != nullptr; }
    unsigned long id() const { return id_; }
    // The exit code once it ended within `timeout`, -1 otherwise.
    long waitForExit(std::chrono::milliseconds timeout);

private:
    void *process_ = nullptr;
    unsigned long id_ = 0;
};

// The first visible top-level window of a process, 0 when it has none yet.
platform::WindowHandle topLevelWindowOf(unsigned long processId, const std::string &title);

// The fake chat program in its own process, recording to a file in its own folder.
class FakeChat {
public:
    FakeChat(const std::string &profile, const std::vector<std::string> &extraArguments = {});
    platform::WindowHandle window() const { return window_; }
    std::vector<std::string> records() const;
    std::string recordText() const;
    // Waits until a record line equals `line`.
    bool waitForRecord(const std::string &line,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    TemporaryFolder folder_;
    std::wstring recordPath_;
    ChildProcess process_;
    platform::WindowHandle window_ = 0;
};

} // namespace winetest
