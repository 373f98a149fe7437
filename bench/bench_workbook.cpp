// Times what the program does with the customer workbook: open it (panes frozen), look a
// name up that is not there, append it and save. Usage: bench_workbook IN OUT
// Make IN with make_bench_workbook.
#include "codes/records/xlsxCaoZuo.h"

#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <sys/resource.h>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s IN OUT\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    QFile::remove(out);
    if (!QFile::copy(QString::fromLocal8Bit(argv[1]), out)) {
        std::fprintf(stderr, "cannot copy %s to %s\n", argv[1], argv[2]);
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    KeHuGuanLi book(out);
    const qint64 loadMs = timer.restart();

    const std::string name = "nobody by this name";
    int found = 0;
    for (int row = 2; row <= book.getRow() && !found; ++row) {
        const auto key = book.ws.cell(row, 1);
        if (key.isText() && key.text == name)
            found = row;
    }
    if (!found)
        book.ws.appendRow({name});
    const qint64 lookupMs = timer.restart();

    try {
        book.save();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    const qint64 saveMs = timer.elapsed();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("load_ms %lld\nlookup_ms %lld\nsave_ms %lld\npeak_rss_kb %ld\n", (long long)loadMs,
                (long long)lookupMs, (long long)saveMs, usage.ru_maxrss);
    return 0;
}
