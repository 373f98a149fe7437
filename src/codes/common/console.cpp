#include "codes/common/console.h"

#include <cstdio>
#include <mutex>

#ifdef _WIN32
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#endif

namespace {
std::mutex printMutex;
std::function<void(const QString &)> printSink;

#ifdef _WIN32
// The Windows program is a GUI program and starts without a console of its own. Its lines
// go to the file or pipe it was given; started from a console with nothing redirected,
// they go to that console. Lines end in "\n" alone, as on Linux.
class WindowsOutput {
public:
    WindowsOutput()
    {
        const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
        const DWORD type =
            (out && out != INVALID_HANDLE_VALUE) ? GetFileType(out) : DWORD(FILE_TYPE_UNKNOWN);
        DWORD mode = 0;
        if (type == FILE_TYPE_CHAR && GetConsoleMode(out, &mode)) {
            console_ = out;
        } else if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR) {
            _setmode(_fileno(stdout), _O_BINARY);
        } else if (AttachConsole(ATTACH_PARENT_PROCESS)) {
            const HANDLE attached =
                CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
            if (attached != INVALID_HANDLE_VALUE)
                console_ = attached;
        }
    }

    // False when there is no console, so the line goes to standard output.
    bool writeToConsole(const QString &line)
    {
        if (!console_)
            return false;
        const QString text = line + QLatin1Char('\n');
        DWORD written = 0;
        WriteConsoleW(console_, reinterpret_cast<const wchar_t *>(text.utf16()), DWORD(text.size()),
                      &written, nullptr);
        return true;
    }

private:
    HANDLE console_ = nullptr;
};
#endif
} // namespace

void printLine(const QString &line)
{
    std::lock_guard<std::mutex> lock(printMutex);
    if (printSink) {
        printSink(line);
        return;
    }
#ifdef _WIN32
    static WindowsOutput windowsOutput;
    if (windowsOutput.writeToConsole(line))
        return;
#endif
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void setPrintSink(std::function<void(const QString &)> sink)
{
    std::lock_guard<std::mutex> lock(printMutex);
    printSink = std::move(sink);
}
