#include "codes/common/whole_file.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace wholefile {

namespace {

namespace fs = std::filesystem;

// How long a refused rename is tried again: long enough to outlast a scanner's or a test's
// look at the file, short enough that a file held open for good (Excel) is reported soon.
constexpr auto kReplaceRetry = std::chrono::milliseconds(1000);
constexpr auto kReplacePause = std::chrono::milliseconds(20);

// errno on POSIX, GetLastError() on Windows; 0 is no error.
using SystemError = unsigned long;

#ifdef _WIN32

SystemError lastError()
{
    return GetLastError();
}

bool isDiskFull(SystemError code)
{
    return code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL;
}

bool isMissing(SystemError code)
{
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

// Another program has the target open without sharing deletion.
bool isBusy(SystemError code)
{
    return code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION ||
           code == ERROR_LOCK_VIOLATION;
}

// Windows tells a locked file from a busy one by no code of its own.
bool isLocked(SystemError)
{
    return false;
}

std::string reasonOf(SystemError code)
{
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(code), 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::wstring wide(text ? text : L"", length);
    LocalFree(text);
    while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' '))
        wide.pop_back();
    if (wide.empty())
        return "Windows error " + std::to_string(code);
    std::string utf8(std::size_t(WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()),
                                                     nullptr, 0, nullptr, nullptr)),
                     '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), utf8.data(), int(utf8.size()),
                        nullptr, nullptr);
    return utf8;
}

// An open file handle, closed on destruction unless close() was called and checked.
class NativeFile {
public:
    NativeFile() = default;
    NativeFile(const NativeFile &) = delete;
    NativeFile &operator=(const NativeFile &) = delete;
    ~NativeFile()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }

    // A new file; fails when anything (a file, a link) already has the name.
    bool createNew(const fs::path &path)
    {
        handle_ = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        return handle_ != INVALID_HANDLE_VALUE;
    }

    bool openForReading(const fs::path &path)
    {
        handle_ = CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        return handle_ != INVALID_HANDLE_VALUE;
    }

    bool write(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const DWORD chunk = DWORD(std::min<std::size_t>(bytes.size(), 1u << 30));
            DWORD written = 0;
            if (!WriteFile(handle_, bytes.data(), chunk, &written, nullptr))
                return false;
            if (written == 0) {
                SetLastError(ERROR_DISK_FULL);
                return false;
            }
            bytes.remove_prefix(written);
        }
        return true;
    }

    // Appends up to `count` bytes; false on an error, `*got` 0 at the end of the file.
    bool readSome(char *into, std::size_t count, std::size_t *got)
    {
        DWORD read = 0;
        const bool ok = ReadFile(handle_, into, DWORD(std::min<std::size_t>(count, 1u << 30)),
                                 &read, nullptr) != 0;
        *got = read;
        return ok;
    }

    bool sync() { return FlushFileBuffers(handle_) != 0; }

    bool size(std::uint64_t *bytes)
    {
        LARGE_INTEGER size;
        if (!GetFileSizeEx(handle_, &size))
            return false;
        *bytes = std::uint64_t(size.QuadPart);
        return true;
    }

    bool close()
    {
        if (handle_ == INVALID_HANDLE_VALUE)
            return true;
        const bool ok = CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return ok;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

bool isReadOnly(const fs::path &path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

// Nothing to carry over: a new file takes its folder's default access rights.
void takeModeOf(const fs::path &, NativeFile &) {}

bool renameOver(const fs::path &from, const fs::path &to, Sync sync)
{
    const DWORD flags =
        MOVEFILE_REPLACE_EXISTING | (sync == Sync::ToDisk ? MOVEFILE_WRITE_THROUGH : 0);
    return MoveFileExW(from.c_str(), to.c_str(), flags) != 0;
}

void removeFile(const fs::path &path)
{
    DeleteFileW(path.c_str());
}

// MOVEFILE_WRITE_THROUGH already waited for the rename to reach the disk.
void syncFolderOf(const fs::path &) {}

#else

SystemError lastError()
{
    return SystemError(errno);
}

bool isDiskFull(SystemError code)
{
    return code == ENOSPC || code == EDQUOT;
}

bool isMissing(SystemError code)
{
    return code == ENOENT;
}

bool isBusy(SystemError code)
{
    return code == EBUSY || code == ETXTBSY;
}

// The file itself refuses every change: the immutable or append-only attribute (chattr +i).
bool isLocked(SystemError code)
{
    return code == EPERM;
}

std::string reasonOf(SystemError code)
{
    return std::generic_category().message(int(code));
}

class NativeFile {
public:
    NativeFile() = default;
    NativeFile(const NativeFile &) = delete;
    NativeFile &operator=(const NativeFile &) = delete;
    ~NativeFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    // A new file; fails when anything (a file, a link) already has the name.
    bool createNew(const fs::path &path)
    {
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        return fd_ >= 0;
    }

    bool openForReading(const fs::path &path)
    {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        return fd_ >= 0;
    }

    bool write(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t written =
                ::write(fd_, bytes.data(), std::min<std::size_t>(bytes.size(), 1u << 30));
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                return false;
            if (written == 0) {
                errno = ENOSPC;
                return false;
            }
            bytes.remove_prefix(std::size_t(written));
        }
        return true;
    }

    bool readSome(char *into, std::size_t count, std::size_t *got)
    {
        for (;;) {
            const ssize_t read = ::read(fd_, into, std::min<std::size_t>(count, 1u << 30));
            if (read < 0 && errno == EINTR)
                continue;
            *got = read > 0 ? std::size_t(read) : 0;
            return read >= 0;
        }
    }

    // Delayed allocation (ext4, XFS) reports a full disk here, not at write().
    bool sync() { return ::fsync(fd_) == 0; }

    bool size(std::uint64_t *bytes)
    {
        struct stat info {};
        if (::fstat(fd_, &info) != 0)
            return false;
        *bytes = std::uint64_t(info.st_size);
        return true;
    }

    bool close()
    {
        if (fd_ < 0)
            return true;
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

bool isReadOnly(const fs::path &path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !(info.st_mode & S_IWUSR);
}

// The replacement keeps the access rights the user gave the file.
void takeModeOf(const fs::path &target, NativeFile &file)
{
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0)
        ::fchmod(file.fd(), info.st_mode & 07777);
}

bool renameOver(const fs::path &from, const fs::path &to, Sync)
{
    return ::rename(from.c_str(), to.c_str()) == 0;
}

void removeFile(const fs::path &path)
{
    ::unlink(path.c_str());
}

// The rename itself reaches the disk only with its folder.
void syncFolderOf(const fs::path &path)
{
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

#endif

cn::Status failure(const std::string &what, const char *failureCode = "")
{
    return cn::Status::failure(what, failureCode).told(what);
}

// `what` failed for the system's reason `code`; a full disk says so first of all.
cn::Status failure(const std::string &what, SystemError code)
{
    const std::string reason = "（" + reasonOf(code) + "）";
    if (isDiskFull(code))
        return failure("磁盘已满" + reason, kDiskFull);
    return failure(what + reason);
}

// A name beside `target` that no other writer picks: the target's name, hidden, with a
// random part (never a fixed name another program could have planted a link under).
fs::path temporaryBeside(const fs::path &target)
{
    static std::atomic<std::uint64_t> counter{0};
    thread_local std::mt19937_64 random(
        std::random_device{}() ^
        std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    const std::uint64_t part = random() ^ (++counter << 48);
    static const char digits[] = "0123456789abcdef";
    std::string suffix = ".";
    for (int shift = 60; shift >= 0; shift -= 4)
        suffix += digits[(part >> shift) & 0xf];
    fs::path name = fs::path(".");
    name += target.filename();
    name += suffix + ".tmp";
    return target.has_parent_path() ? target.parent_path() / name : name;
}

// Writes the temporary file whole and checks it; the caller renames it.
cn::Status writeTemporary(NativeFile &file, const fs::path &target, std::string_view bytes,
                          Sync sync)
{
    takeModeOf(target, file);
    if (!file.write(bytes))
        return failure("写入失败", lastError());
    if (sync == Sync::ToDisk && !file.sync())
        return failure("写入磁盘失败", lastError());
    std::uint64_t written = 0;
    if (!file.size(&written))
        return failure("无法确认写入的大小", lastError());
    if (written != bytes.size())
        return failure("写入不完整（应为 " + std::to_string(bytes.size()) + " 字节，实为 " +
                       std::to_string(written) + " 字节）");
    if (!file.close())
        return failure("写入失败", lastError());
    return {};
}

cn::Status renameWithRetry(const fs::path &from, const fs::path &to, Sync sync)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (renameOver(from, to, sync))
            return {};
        const SystemError code = lastError();
        if (isLocked(code))
            return failure("原文件被锁定，不能更改（设了不可更改属性，lsattr 可查看，chattr -i "
                           "可解除）",
                           code);
        if (!isBusy(code) || std::chrono::steady_clock::now() - start >= kReplaceRetry)
            return failure(isBusy(code) ? "无法替换原文件，它可能正被其他程序（如 Excel）打开"
                                        : "无法替换原文件",
                           code);
        std::this_thread::sleep_for(kReplacePause);
    }
}

// A link is followed to the file it names, so the link stays and its file is replaced.
fs::path finalTarget(const fs::path &path)
{
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(path, error))) {
        const fs::path resolved = fs::weakly_canonical(path, error);
        if (!error)
            return resolved;
    }
    return path;
}

} // namespace

cn::Result<std::string> read(const fs::path &path, std::uint64_t maxBytes)
{
    NativeFile file;
    if (!file.openForReading(path)) {
        const SystemError code = lastError();
        if (isMissing(code))
            return failure("文件不存在", kMissing);
        return failure("无法打开", code);
    }
    const auto tooBig = [&] {
        return failure("文件太大（超过 " + std::to_string(maxBytes) + " 字节）");
    };
    std::uint64_t size = 0;
    if (file.size(&size) && size > maxBytes)
        return tooBig();
    // The size is a hint only: the file may grow or shrink while it is read.
    std::string bytes(std::size_t(std::min(size, maxBytes)) + 1, '\0');
    std::size_t have = 0;
    for (;;) {
        if (have == bytes.size()) {
            if (have > maxBytes)
                return tooBig();
            bytes.resize(std::min<std::uint64_t>(std::uint64_t(bytes.size()) * 2, maxBytes + 1));
        }
        std::size_t got = 0;
        if (!file.readSome(bytes.data() + have, bytes.size() - have, &got))
            return failure("读取失败", lastError());
        if (got == 0)
            break;
        have += got;
    }
    if (have > maxBytes)
        return tooBig();
    bytes.resize(have);
    return bytes;
}

cn::Status replace(const fs::path &path, std::string_view bytes, Sync sync, MissingFolder folder)
{
    const fs::path target = finalTarget(path);
    // Renaming replaces even a file marked read-only; honour the mark.
    if (isReadOnly(target))
        return failure("文件是只读的");
    std::error_code ignored;
    if (folder == MissingFolder::Create && target.has_parent_path())
        fs::create_directories(target.parent_path(), ignored); // a failure shows at the create
    fs::path temporary;
    NativeFile file;
    for (int attempt = 0;; ++attempt) {
        temporary = temporaryBeside(target);
        if (file.createNew(temporary))
            break;
        const SystemError code = lastError();
        // Only a name already taken is worth another try.
        if (attempt >= 16 || !fs::exists(fs::symlink_status(temporary, ignored)))
            return failure("无法在文件所在的文件夹创建文件", code);
    }
    cn::Status outcome = writeTemporary(file, target, bytes, sync);
    if (outcome.ok)
        outcome = renameWithRetry(temporary, target, sync);
    if (!outcome.ok) {
        file.close();
        removeFile(temporary);
        return outcome;
    }
    if (sync == Sync::ToDisk)
        syncFolderOf(target);
    return outcome;
}

} // namespace wholefile
