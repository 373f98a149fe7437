#include "console.h"

#include <cstdio>
#include <mutex>

namespace {
std::mutex printMutex;
std::function<void(const QString &)> printSink;
} // namespace

void printLine(const QString &line)
{
    std::lock_guard<std::mutex> lock(printMutex);
    if (printSink) {
        printSink(line);
        return;
    }
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void setPrintSink(std::function<void(const QString &)> sink)
{
    std::lock_guard<std::mutex> lock(printMutex);
    printSink = std::move(sink);
}
