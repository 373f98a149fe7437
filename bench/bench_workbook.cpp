// Times what the program does with the customer workbook: open it (panes frozen), look a
// name up that is not there and append it, look up the last row's name spelled in
// full-width letters, and save. Usage: bench_workbook IN OUT
// Make IN with make_bench_workbook.
#include "codes/records/contact_sheet.h"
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

    ContactSheet sheet(book.ws);
    const QString absent = QStringLiteral("nobody by this name");
    if (!sheet.findRow(absent))
        sheet.appendContact(absent);
    const double lookupMs = double(timer.nsecsElapsed()) / 1e6;

    // The last contact's name as a header in full-width letters shows it.
    const int last = book.getRow() - 1;
    QString wide;
    for (const QChar c : QString::fromStdString(book.ws.cell(last, 1).text))
        wide += c.unicode() > 0x20 && c.unicode() < 0x7F ? QChar(c.unicode() - 0x20 + 0xFF00) : c;
    timer.restart();
    const int looseRow = sheet.findRow(wide);
    const double looseMs = double(timer.nsecsElapsed()) / 1e6;
    if (looseRow != last)
        std::fprintf(stderr, "the full-width name found row %d, not %d\n", looseRow, last);
    timer.restart();

    if (const cn::Status saved = book.save(); !saved) {
        std::fprintf(stderr, "%s\n", saved.error.c_str());
        return 1;
    }
    const qint64 saveMs = timer.elapsed();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("load_ms %lld\nlookup_ms %.1f\nlookup_spelled_ms %.1f\nsave_ms %lld\n"
                "peak_rss_kb %ld\n",
                (long long)loadMs, lookupMs, looseMs, (long long)saveMs, usage.ru_maxrss);
    return 0;
}
