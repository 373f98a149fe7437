#include "wine_test_support.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace winetest {

bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

namespace {

bool cursorAt(int x, int y)
{
    POINT p{};
    return GetCursorPos(&p) && p.x == x && p.y == y;
}

} // namespace

bool placeCursor(int x, int y, std::chrono::milliseconds timeout)
{
    using clock = std::chrono::steady_clock;
    // Long enough for the events of a window just mapped or raised to have been read.
    constexpr auto held = std::chrono::milliseconds(100);
    auto since = clock::now();
    if (!input().moveCursor(x, y))
        return false;
    return waitUntil(
        [&] {
            if (!cursorAt(x, y)) {
                input().moveCursor(x, y);
                since = clock::now();
                return false;
            }
            return clock::now() - since >= held;
        },
        timeout);
}

std::string clickAt(int x, int y)
{
    const std::string where = std::to_string(x) + "," + std::to_string(y);
    if (!placeCursor(x, y))
        return "the cursor would not stay at " + where;
    if (!input().mouseButton(platform::MouseButton::Left, true))
        return "the button press failed";
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // held as a press
    const bool stayed = cursorAt(x, y);
    if (!input().mouseButton(platform::MouseButton::Left, false))
        return "the button release failed";
    return stayed ? std::string() : "the cursor left " + where + " between press and release";
}

std::wstring programFolder()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L"\\/"));
}

std::wstring widen(const std::string &utf8)
{
    return platform::win32::toWide(utf8);
}

std::string narrow(const std::wstring &wide)
{
    return platform::win32::toUtf8(wide);
}

TemporaryFolder::TemporaryFolder()
{
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    static int counter = 0;
    path_ = std::wstring(base) + L"cn-wine-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++counter);
    CreateDirectoryW(path_.c_str(), nullptr);
}

TemporaryFolder::~TemporaryFolder()
{
    // Removes the folder with everything in it.
    std::function<void(const std::wstring &)> removeTree = [&](const std::wstring &folder) {
        WIN32_FIND_DATAW entry;
        HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = entry.cFileName;
                if (name == L"." || name == L"..")
                    continue;
                const std::wstring full = folder + L"\\" + name;
                if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    removeTree(full);
                else
                    DeleteFileW(full.c_str());
            } while (FindNextFileW(find, &entry));
            FindClose(find);
        }
        RemoveDirectoryW(folder.c_str());
    };
    removeTree(path_);
}

bool copyTree(const std::wstring &from, const std::wstring &to)
{
    CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((from + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..")
            continue;
        const std::wstring source = from + L"\\" + name, target = to + L"\\" + name;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ok = copyTree(source, target) && ok;
        else
            ok = (CreateHardLinkW(target.c_str(), source.c_str(), nullptr) ||
                  CopyFileW(source.c_str(), target.c_str(), FALSE)) &&
                 ok;
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return ok;
}

std::string readFile(const std::wstring &path)
{
    // Shared for deletion too, so that on Windows a test looking at a file never keeps the
    // program from replacing it. Wine 8 refuses a rename over a file open in any share mode;
    // the program's saves try the rename again while such a look lasts.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

void writeFile(const std::wstring &path, const std::string &bytes)
{
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

namespace {

// Quoted only where it must be: some programs (NSIS installers' "/S") read their switches
// from the raw command line and do not know a quoted one.
std::wstring quoted(const std::wstring &argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
        return argument;
    std::wstring out = L"\"";
    for (wchar_t c : argument) {
        if (c == L'"')
            out += L'\\';
        out += c;
    }
    return out + L"\"";
}

} // namespace

ChildProcess::ChildProcess(const std::wstring &program, const std::vector<std::wstring> &arguments,
                           const std::wstring &workingFolder, const std::wstring &outputFile)
{
    std::wstring commandLine = quoted(program);
    for (const std::wstring &argument : arguments)
        commandLine += L" " + quoted(argument);

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    HANDLE output = INVALID_HANDLE_VALUE;
    if (!outputFile.empty()) {
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        output = CreateFileW(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = output;
        startup.hStdError = output;
    }
    PROCESS_INFORMATION info{};
    if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr,
                       output != INVALID_HANDLE_VALUE, 0, nullptr,
                       workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &info)) {
        CloseHandle(info.hThread);
        process_ = info.hProcess;
        id_ = info.dwProcessId;
    }
    if (output != INVALID_HANDLE_VALUE)
        CloseHandle(output);
}

ChildProcess::~ChildProcess()
{
    if (!process_)
        return;
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, 5000);
    }
    CloseHandle(process_);
}

long ChildProcess::waitForExit(std::chrono::milliseconds timeout)
{
    if (!process_ || WaitForSingleObject(process_, DWORD(timeout.count())) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return long(code);
}

platform::WindowHandle topLevelWindowOf(unsigned long processId, const std::string &title)
{
    struct Search {
        DWORD processId;
        std::wstring title;
        HWND found;
    } search{processId, widen(title), nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto *s = reinterpret_cast<Search *>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t text[256] = {};
            GetWindowTextW(window, text, 256);
            if (owner == s->processId && IsWindowVisible(window) && s->title == text) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return reinterpret_cast<platform::WindowHandle>(search.found);
}

namespace {

std::vector<std::wstring> fakeChatArguments(const std::string &profile,
                                            const std::vector<std::string> &extra,
                                            const std::wstring &recordPath)
{
    std::vector<std::wstring> arguments{L"--profile", widen(profile), L"--record", recordPath};
    for (const std::string &argument : extra)
        arguments.push_back(widen(argument));
    return arguments;
}

} // namespace

FakeChat::FakeChat(const std::string &profile, const std::vector<std::string> &extraArguments)
    : recordPath_(folder_.file(L"record.txt")),
      process_(programFolder() + L"\\fake-chat-win32.exe",
               fakeChatArguments(profile, extraArguments, recordPath_))
{
    waitUntil([&] {
        for (const std::string &line : records()) {
            if (line.rfind("ready ", 0) == 0) {
                window_ = std::stoull(line.substr(6));
                return true;
            }
        }
        return false;
    });
}

std::string FakeChat::recordText() const
{
    return readFile(recordPath_);
}

std::vector<std::string> FakeChat::records() const
{
    std::istringstream in(recordText());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool FakeChat::waitForRecord(const std::string &line, std::chrono::milliseconds timeout) const
{
    return waitUntil(
        [&] {
            for (const std::string &record : records())
                if (record == line)
                    return true;
            return false;
        },
        timeout);
}

} // namespace winetest
